#include "json/value.h"

#include <charconv>
#include <cstdint>
#include <system_error>

namespace morv::json {
namespace {

bool isHighSurrogate(char32_t u) {
  return u >= 0xD800 && u <= 0xDBFF;
}
bool isLowSurrogate(char32_t u) {
  return u >= 0xDC00 && u <= 0xDFFF;
}

// Any code point up to U+10FFFF, surrogates included, as (generalised) UTF-8.
void appendWtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes the code point at `i` and moves past it; malformed bytes give U+FFFD, one byte at a time.
char32_t nextCodePoint(std::string_view bytes, std::size_t& i) {
  const auto byteAt = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned char lead = byteAt(i);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  int length = 0;
  char32_t cp = 0;
  char32_t min = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, cp = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, cp = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, cp = lead & 0x07, min = 0x10000;
  } else {
    ++i;
    return 0xFFFD;
  }
  if (i + static_cast<std::size_t>(length) > bytes.size()) {
    ++i;
    return 0xFFFD;
  }
  for (int k = 1; k < length; ++k) {
    const unsigned char b = byteAt(i + static_cast<std::size_t>(k));
    if ((b & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF) {
    ++i;
    return 0xFFFD;
  }
  i += static_cast<std::size_t>(length);
  return cp;
}

void appendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
    out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
  }
}

template <class Json>
Json numberValue(const Number& number) {
  if (number.integral) {
    const std::string ascii(number.text.utf16(), number.text.utf16() + number.text.size());
    const char* first = ascii.data();
    const char* last = first + ascii.size();
    if (ascii.front() == '-') {
      std::int64_t value = 0;
      if (const auto r = std::from_chars(first, last, value); r.ec == std::errc()) {
        return value;
      }
    } else {
      std::uint64_t value = 0;
      if (const auto r = std::from_chars(first, last, value); r.ec == std::errc()) {
        return value;
      }
    }
  }
  return number.value;
}

}  // namespace

template <class Json>
Json readValue(Reader& reader) {
  switch (reader.peek()) {
    case Kind::object: {
      Json object = Json::object();
      reader.beginObject();
      while (const std::optional<QStringView> name = reader.nextMember()) {
        std::string key = toWtf8(*name);  // before the value is read, which may reuse the name
        object[key] = readValue<Json>(reader);
      }
      return object;
    }
    case Kind::array: {
      Json array = Json::array();
      reader.beginArray();
      while (reader.nextElement()) {
        array.push_back(readValue<Json>(reader));
      }
      return array;
    }
    case Kind::string:
      return toWtf8(reader.readString());
    case Kind::number:
      return numberValue<Json>(reader.readNumber());
    case Kind::boolean:
      return reader.readBoolean();
    case Kind::null:
      reader.readNull();
      return nullptr;
  }
  return nullptr;
}

nlohmann::ordered_json parse(QStringView text) {
  Reader reader(text);
  nlohmann::ordered_json value = readValue<nlohmann::ordered_json>(reader);
  reader.finish();
  return value;
}

template <class Json, class Out>
void writeValue(BasicWriter<Out>& writer, const Json& value) {
  using Type = typename Json::value_t;
  switch (value.type()) {
    case Type::null:
      writer.null();
      return;
    case Type::boolean:
      writer.boolean(value.template get<bool>());
      return;
    case Type::number_integer:
      writer.integer(value.template get<std::int64_t>());
      return;
    case Type::number_unsigned:
      writer.unsignedInteger(value.template get<std::uint64_t>());
      return;
    case Type::number_float:
      writer.number(value.template get<double>());
      return;
    case Type::string:
      writer.string(fromWtf8(value.template get_ref<const std::string&>()));
      return;
    case Type::array:
      writer.beginArray();
      for (const Json& element : value) {
        writeValue(writer, element);
      }
      writer.endArray();
      return;
    case Type::object:
      writer.beginObject();
      for (const auto& [name, member] : value.items()) {
        writer.name(fromWtf8(name));
        writeValue(writer, member);
      }
      writer.endObject();
      return;
    case Type::binary:
    case Type::discarded:
      break;
  }
  throw UnwritableError(std::string("a ") + value.type_name() + " value can't be written as JSON");
}

QString write(const nlohmann::ordered_json& value) {
  QString text;
  Utf16Writer writer(text);
  writeValue(writer, value);
  return text;
}

std::string toWtf8(QStringView text) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()));
  const qsizetype size = text.size();
  for (qsizetype i = 0; i < size; ++i) {
    char32_t cp = text[i].unicode();
    if (isHighSurrogate(cp) && i + 1 < size && isLowSurrogate(text[i + 1].unicode())) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1].unicode() - 0xDC00);
      ++i;
    }
    appendWtf8(bytes, cp);
  }
  return bytes;
}

QString fromWtf8(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    appendUtf16(text, nextCodePoint(bytes, i));
  }
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

template nlohmann::json readValue<nlohmann::json>(Reader&);
template nlohmann::ordered_json readValue<nlohmann::ordered_json>(Reader&);
template void writeValue(Utf16Writer&, const nlohmann::json&);
template void writeValue(Utf16Writer&, const nlohmann::ordered_json&);
template void writeValue(Utf8Writer&, const nlohmann::json&);
template void writeValue(Utf8Writer&, const nlohmann::ordered_json&);

}  // namespace morv::json

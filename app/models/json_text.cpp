#include "models/json_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

namespace morv::json_text {
namespace {

constexpr int kMaxDepth = 512;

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

const char kHex[] = "0123456789abcdef";

void put(std::u16string& out, std::string_view ascii) {
  const std::size_t start = out.size();
  out.resize(start + ascii.size());
  std::copy(ascii.begin(), ascii.end(), out.begin() + static_cast<std::ptrdiff_t>(start));
}

void appendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
    out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
  }
}

// Appends the escape for a character that can't be written as itself; false for any other.
bool appendEscape(std::u16string& out, char32_t cp) {
  switch (cp) {
    case '"':
      put(out, "\\\"");
      return true;
    case '\\':
      put(out, "\\\\");
      return true;
    case '\b':
      put(out, "\\b");
      return true;
    case '\t':
      put(out, "\\t");
      return true;
    case '\n':
      put(out, "\\n");
      return true;
    case '\f':
      put(out, "\\f");
      return true;
    case '\r':
      put(out, "\\r");
      return true;
    default:
      if (cp < 0x20 || isHighSurrogate(cp) || isLowSurrogate(cp)) {
        const char escape[] = {'\\',
                               'u',
                               kHex[(cp >> 12) & 0xF],
                               kHex[(cp >> 8) & 0xF],
                               kHex[(cp >> 4) & 0xF],
                               kHex[cp & 0xF]};
        put(out, std::string_view(escape, sizeof escape));
        return true;
      }
      return false;
  }
}

void appendQuotedWtf8(std::u16string& out, std::string_view bytes) {
  out += u'"';
  std::size_t i = 0;
  while (i < bytes.size()) {
    const char32_t cp = nextCodePoint(bytes, i);
    if (!appendEscape(out, cp)) {
      appendUtf16(out, cp);
    }
  }
  out += u'"';
}

class Reader {
 public:
  explicit Reader(QStringView text) : text_(text) {}

  nlohmann::ordered_json document() {
    skipWhiteSpace();
    nlohmann::ordered_json value = readValue(0);
    skipWhiteSpace();
    if (pos_ != text_.size()) {
      fail("unexpected text after the value");
    }
    return value;
  }

 private:
  [[noreturn]] void fail(const char* what) const {
    throw SyntaxError(std::string(what) + " at offset " + std::to_string(pos_));
  }

  bool atEnd() const { return pos_ >= text_.size(); }
  char16_t peek() const { return atEnd() ? u'\0' : text_[pos_].unicode(); }

  void skipWhiteSpace() {
    while (!atEnd()) {
      const char16_t c = peek();
      if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') {
        return;
      }
      ++pos_;
    }
  }

  void expect(char16_t c, const char* what) {
    if (peek() != c || atEnd()) {
      fail(what);
    }
    ++pos_;
  }

  void expectWord(const char* word) {
    for (const char* p = word; *p != '\0'; ++p) {
      if (atEnd() || peek() != static_cast<char16_t>(*p)) {
        fail("unexpected character");
      }
      ++pos_;
    }
  }

  nlohmann::ordered_json readValue(int depth) {
    if (atEnd()) {
      fail("unexpected end of text");
    }
    switch (peek()) {
      case u'{':
        return readObject(depth + 1);
      case u'[':
        return readArray(depth + 1);
      case u'"':
        return readString();
      case u't':
        expectWord("true");
        return true;
      case u'f':
        expectWord("false");
        return false;
      case u'n':
        expectWord("null");
        return nullptr;
      default:
        return readNumber();
    }
  }

  nlohmann::ordered_json readArray(int depth) {
    if (depth > kMaxDepth) {
      fail("nested too deeply");
    }
    ++pos_;  // [
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    skipWhiteSpace();
    if (peek() == u']' && !atEnd()) {
      ++pos_;
      return array;
    }
    while (true) {
      skipWhiteSpace();
      array.push_back(readValue(depth));
      skipWhiteSpace();
      if (peek() == u',' && !atEnd()) {
        ++pos_;
        continue;
      }
      expect(u']', "expected ',' or ']'");
      return array;
    }
  }

  nlohmann::ordered_json readObject(int depth) {
    if (depth > kMaxDepth) {
      fail("nested too deeply");
    }
    ++pos_;  // {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    skipWhiteSpace();
    if (peek() == u'}' && !atEnd()) {
      ++pos_;
      return object;
    }
    while (true) {
      skipWhiteSpace();
      if (peek() != u'"' || atEnd()) {
        fail("expected a member name");
      }
      std::string name = readStringBytes();
      skipWhiteSpace();
      expect(u':', "expected ':'");
      skipWhiteSpace();
      object[name] = readValue(depth);
      skipWhiteSpace();
      if (peek() == u',' && !atEnd()) {
        ++pos_;
        continue;
      }
      expect(u'}', "expected ',' or '}'");
      return object;
    }
  }

  nlohmann::ordered_json readString() { return readStringBytes(); }

  int hexDigit(char16_t c) const {
    if (c >= u'0' && c <= u'9')
      return c - u'0';
    if (c >= u'a' && c <= u'f')
      return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
      return c - u'A' + 10;
    return -1;
  }

  // Reads the four hex digits after "\u".
  char32_t readHex4() {
    char32_t unit = 0;
    for (int k = 0; k < 4; ++k) {
      const int digit = atEnd() ? -1 : hexDigit(peek());
      if (digit < 0) {
        fail("bad \\u escape");
      }
      unit = unit * 16 + static_cast<char32_t>(digit);
      ++pos_;
    }
    return unit;
  }

  std::string readStringBytes() {
    ++pos_;  // opening quote
    std::string bytes;
    while (true) {
      if (atEnd()) {
        fail("unterminated string");
      }
      const char16_t c = peek();
      if (c == u'"') {
        ++pos_;
        return bytes;
      }
      if (c < 0x20) {
        fail("control character in string");
      }
      if (c != u'\\') {
        char32_t cp = c;
        ++pos_;
        if (isHighSurrogate(cp) && !atEnd() && isLowSurrogate(peek())) {
          cp = 0x10000 + ((cp - 0xD800) << 10) + (peek() - 0xDC00);
          ++pos_;
        }
        appendWtf8(bytes, cp);
        continue;
      }
      ++pos_;  // backslash
      if (atEnd()) {
        fail("unterminated string");
      }
      const char16_t escaped = peek();
      ++pos_;
      switch (escaped) {
        case u'"':
          bytes += '"';
          break;
        case u'\\':
          bytes += '\\';
          break;
        case u'/':
          bytes += '/';
          break;
        case u'b':
          bytes += '\b';
          break;
        case u'f':
          bytes += '\f';
          break;
        case u'n':
          bytes += '\n';
          break;
        case u'r':
          bytes += '\r';
          break;
        case u't':
          bytes += '\t';
          break;
        case u'u': {
          char32_t cp = readHex4();
          // A high surrogate escape followed by a low one is one character.
          if (isHighSurrogate(cp) && pos_ + 6 <= text_.size() && text_[pos_] == u'\\' &&
              text_[pos_ + 1] == u'u') {
            const qsizetype mark = pos_;
            pos_ += 2;
            const char32_t low = readHex4();
            if (isLowSurrogate(low)) {
              cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            } else {
              pos_ = mark;
            }
          }
          appendWtf8(bytes, cp);
          break;
        }
        default:
          --pos_;
          fail("bad escape");
      }
    }
  }

  nlohmann::ordered_json readNumber() {
    const qsizetype start = pos_;
    const auto isDigit = [this] { return !atEnd() && peek() >= u'0' && peek() <= u'9'; };
    const auto digits = [&] {
      if (!isDigit()) {
        fail("expected a digit");
      }
      while (isDigit()) {
        ++pos_;
      }
    };
    bool negative = false;
    if (peek() == u'-' && !atEnd()) {
      negative = true;
      ++pos_;
    }
    if (!isDigit()) {
      fail("unexpected character");
    }
    if (peek() == u'0') {
      ++pos_;
    } else {
      digits();
    }
    bool whole = true;
    if (!atEnd() && peek() == u'.') {
      whole = false;
      ++pos_;
      digits();
    }
    if (!atEnd() && (peek() == u'e' || peek() == u'E')) {
      whole = false;
      ++pos_;
      if (!atEnd() && (peek() == u'+' || peek() == u'-')) {
        ++pos_;
      }
      digits();
    }

    std::string ascii;
    ascii.reserve(static_cast<std::size_t>(pos_ - start));
    for (qsizetype k = start; k < pos_; ++k) {
      ascii += static_cast<char>(text_[k].unicode());
    }
    const char* first = ascii.data();
    const char* last = first + ascii.size();
    if (whole) {
      if (negative) {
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
    double value = 0;
    const auto r = std::from_chars(first, last, value);
    if (r.ec != std::errc() || !std::isfinite(value)) {
      pos_ = start;
      fail("number out of range");
    }
    return value;
  }

  QStringView text_;
  qsizetype pos_ = 0;
};

}  // namespace

nlohmann::ordered_json parse(QStringView text) {
  return Reader(text).document();
}

void appendQuoted(QStringView text, std::u16string& out) {
  out += u'"';
  const char16_t* p = text.utf16();
  const char16_t* const end = p + text.size();
  while (p != end) {
    // Copy runs of characters that need no escape in one go.
    const char16_t* run = p;
    while (p != end) {
      const char16_t c = *p;
      if (c < 0x20 || c == u'"' || c == u'\\') {
        break;
      }
      if ((c & 0xF800) == 0xD800) {
        if (c < 0xDC00 && p + 1 != end && isLowSurrogate(p[1])) {
          p += 2;  // a pair is written as itself
          continue;
        }
        break;
      }
      ++p;
    }
    out.append(run, p);
    if (p == end) {
      break;
    }
    appendEscape(out, *p++);
  }
  out += u'"';
}

void appendNumber(double value, std::u16string& out) {
  if (!std::isfinite(value)) {
    throw UnwritableError("a number that isn't finite can't be written as JSON");
  }
  if (value == 0) {
    put(out, std::signbit(value) ? "-0.0" : "0.0");
    return;
  }
  // Whole numbers below 2^53 (every score the application makes) need no digit search.
  if (value >= 0 && value <= 9 && std::trunc(value) == value) {
    const char16_t digit[] = {static_cast<char16_t>(u'0' + static_cast<int>(value)), u'.', u'0'};
    out.append(digit, 3);
    return;
  }
  if (std::abs(value) < 9007199254740992.0 && std::trunc(value) == value) {
    char digits[24];
    const auto end =
        std::to_chars(digits, digits + sizeof digits, static_cast<std::int64_t>(value));
    put(out, std::string_view(digits, static_cast<std::size_t>(end.ptr - digits)));
    put(out, ".0");
    return;
  }
  // Shortest round-trip digits, as d.ddde±x; then laid out positionally where that reads well.
  char buffer[40];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const std::size_t ePos = scientific.find('e');
  std::string_view mantissa = scientific.substr(0, ePos);
  int exponent = 0;
  std::string_view exponentText = scientific.substr(ePos + 1);
  if (!exponentText.empty() && exponentText.front() == '+') {
    exponentText.remove_prefix(1);
  }
  std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
  std::string text;
  if (!mantissa.empty() && mantissa.front() == '-') {
    text += '-';
    mantissa.remove_prefix(1);
  }
  std::string digits;
  for (const char c : mantissa) {
    if (c != '.') {
      digits += c;
    }
  }
  const int k = static_cast<int>(digits.size());
  const int n = exponent + 1;  // the decimal point sits after n digits
  if (k <= n && n <= 21) {
    text += digits;
    text.append(static_cast<std::size_t>(n - k), '0');
    text += ".0";
  } else if (0 < n && n <= 21) {
    text += digits.substr(0, static_cast<std::size_t>(n));
    text += '.';
    text += digits.substr(static_cast<std::size_t>(n));
  } else if (-6 < n && n <= 0) {
    text += "0.";
    text.append(static_cast<std::size_t>(-n), '0');
    text += digits;
  } else {
    text += digits[0];
    if (k > 1) {
      text += '.';
      text += digits.substr(1);
    }
    text += 'e';
    text += n - 1 >= 0 ? '+' : '-';
    text += std::to_string(std::abs(n - 1));
  }
  put(out, text);
}

void write(const nlohmann::ordered_json& value, std::u16string& out) {
  using Type = nlohmann::ordered_json::value_t;
  switch (value.type()) {
    case Type::null:
      put(out, "null");
      return;
    case Type::boolean:
      put(out, value.get<bool>() ? "true" : "false");
      return;
    case Type::number_integer:
      put(out, std::to_string(value.get<std::int64_t>()));
      return;
    case Type::number_unsigned:
      put(out, std::to_string(value.get<std::uint64_t>()));
      return;
    case Type::number_float:
      appendNumber(value.get<double>(), out);
      return;
    case Type::string:
      appendQuotedWtf8(out, value.get_ref<const std::string&>());
      return;
    case Type::array: {
      out += u'[';
      bool first = true;
      for (const auto& element : value) {
        if (!first) {
          out += u',';
        }
        first = false;
        write(element, out);
      }
      out += u']';
      return;
    }
    case Type::object: {
      out += u'{';
      bool first = true;
      for (const auto& [name, member] : value.items()) {
        if (!first) {
          out += u',';
        }
        first = false;
        appendQuotedWtf8(out, name);
        out += u':';
        write(member, out);
      }
      out += u'}';
      return;
    }
    case Type::binary:
    case Type::discarded:
      break;
  }
  throw UnwritableError(std::string("a ") + value.type_name() + " value can't be written as JSON");
}

QString write(const nlohmann::ordered_json& value) {
  std::u16string out;
  write(value, out);
  return QString::fromUtf16(out.data(), static_cast<qsizetype>(out.size()));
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

}  // namespace morv::json_text

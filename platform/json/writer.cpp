#include "json/writer.h"

#include "escapes.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace morv::json {
namespace {

const char kHex[] = "0123456789abcdef";

// ASCII characters written as themselves: all but control characters, '"' and '\\'.
constexpr std::array<bool, 128> kPlainAscii = [] {
  std::array<bool, 128> plain{};
  for (int c = 0x20; c < 0x80; ++c) {
    plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
  }
  return plain;
}();

// How each output encoding stores what the writer puts: code units, and the characters that
// aren't ASCII.
template <class Out>
struct Encoding;

template <>
struct Encoding<QString> {
  using Unit = char16_t;
  static Unit* data(QString& out) { return reinterpret_cast<Unit*>(out.data()); }
  static Unit* putBmp(Unit* o, char16_t c) {
    *o++ = c;
    return o;
  }
  static Unit* putPair(Unit* o, char16_t high, char16_t low) {
    *o++ = high;
    *o++ = low;
    return o;
  }
};

template <>
struct Encoding<QByteArray> {
  using Unit = char;
  static Unit* data(QByteArray& out) { return out.data(); }
  static Unit* putBmp(Unit* o, char16_t c) {
    if (c < 0x800) {
      *o++ = static_cast<char>(0xC0 | (c >> 6));
    } else {
      *o++ = static_cast<char>(0xE0 | (c >> 12));
      *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    }
    *o++ = static_cast<char>(0x80 | (c & 0x3F));
    return o;
  }
  static Unit* putPair(Unit* o, char16_t high, char16_t low) {
    const char32_t cp = 0x10000 + ((char32_t{high} - 0xD800) << 10) + (char32_t{low} - 0xDC00);
    *o++ = static_cast<char>(0xF0 | (cp >> 18));
    *o++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *o++ = static_cast<char>(0x80 | (cp & 0x3F));
    return o;
  }
};

// The most units that one UTF-16 unit of a text takes when written: "\u001f".
constexpr qsizetype kMaxUnitsPerUnit = 6;

// Makes `out` at least `used + count` units long (the units past `used` are left unset) and
// returns where unit `used` goes. Room grows geometrically, so many small writes stay cheap.
template <class Out>
typename Encoding<Out>::Unit* room(Out& out, qsizetype used, qsizetype count) {
  const qsizetype needed = used + count;
  if (out.size() < needed) {
    if (out.capacity() < needed) {
      out.reserve(std::max(needed, 2 * out.capacity()));
    }
    out.resize(needed);
  }
  return Encoding<Out>::data(out) + used;
}

// The escape of a character that can't be written as itself.
template <class Unit>
Unit* putEscape(Unit* o, char16_t c) {
  *o++ = '\\';
  const std::size_t found =
      c == u'/' ? std::u16string_view::npos : detail::kShortEscapedCharacters.find(c);
  if (found != std::u16string_view::npos) {
    *o++ = static_cast<Unit>(detail::kShortEscapeLetters[found]);
    return o;
  }
  *o++ = 'u';
  *o++ = kHex[(c >> 12) & 0xF];
  *o++ = kHex[(c >> 8) & 0xF];
  *o++ = kHex[(c >> 4) & 0xF];
  *o++ = kHex[c & 0xF];
  return o;
}

}  // namespace

std::size_t formatNumber(double value, char* out) {
  if (!std::isfinite(value)) {
    throw UnwritableError("a number that isn't finite can't be written as JSON");
  }
  const auto put = [out](std::string_view text) {
    std::copy(text.begin(), text.end(), out);
    return text.size();
  };
  if (value == 0) {
    return put(std::signbit(value) ? "-0.0" : "0.0");
  }
  // Whole numbers below 2^53 (every score the application makes) need no digit search.
  if (value >= 0 && value <= 9 && std::trunc(value) == value) {
    out[0] = static_cast<char>('0' + static_cast<int>(value));
    out[1] = '.';
    out[2] = '0';
    return 3;
  }
  if (std::abs(value) < 9007199254740992.0 && std::trunc(value) == value) {
    char* const end =
        std::to_chars(out, out + kMaxNumberLength, static_cast<std::int64_t>(value)).ptr;
    end[0] = '.';
    end[1] = '0';
    return static_cast<std::size_t>(end + 2 - out);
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
  return put(text);
}

template <class Out>
void BasicWriter<Out>::put(std::string_view ascii) {
  const qsizetype used = out_.size();
  std::copy(ascii.begin(), ascii.end(), room(out_, used, static_cast<qsizetype>(ascii.size())));
}

template <class Out>
void BasicWriter<Out>::beforeValue() {
  if (afterValue_) {
    put(",");
  }
  afterValue_ = true;
}

template <class Out>
void BasicWriter<Out>::open(std::string_view bracket) {
  beforeValue();
  put(bracket);
  afterValue_ = false;
}

template <class Out>
void BasicWriter<Out>::close(std::string_view bracket) {
  put(bracket);
  afterValue_ = true;
}

template <class Out>
void BasicWriter<Out>::name(QStringView name) {
  string(name);
  put(":");
  afterValue_ = false;
}

template <class Out>
void BasicWriter<Out>::string(QStringView text) {
  const qsizetype size = out_.size();
  const bool afterValue = afterValue_;
  try {
    beforeValue();
    quote(text);
  } catch (...) {
    out_.resize(size);
    afterValue_ = afterValue;
    throw;
  }
}

template <class Out>
void BasicWriter<Out>::number(double value) {
  char text[kMaxNumberLength];
  const std::size_t length = formatNumber(value, text);
  beforeValue();
  put(std::string_view(text, length));
}

template <class Out>
void BasicWriter<Out>::integer(std::int64_t value) {
  char text[24];
  const char* end = std::to_chars(text, text + sizeof text, value).ptr;
  beforeValue();
  put(std::string_view(text, static_cast<std::size_t>(end - text)));
}

template <class Out>
void BasicWriter<Out>::unsignedInteger(std::uint64_t value) {
  char text[24];
  const char* end = std::to_chars(text, text + sizeof text, value).ptr;
  beforeValue();
  put(std::string_view(text, static_cast<std::size_t>(end - text)));
}

template <class Out>
void BasicWriter<Out>::boolean(bool value) {
  beforeValue();
  put(value ? "true" : "false");
}

template <class Out>
void BasicWriter<Out>::null() {
  beforeValue();
  put("null");
}

// One pass over the UTF-16 text, writing straight into room made a chunk at a time: the record
// list is a text of megabytes, quoted again on every save of the preferences file.
template <class Out>
void BasicWriter<Out>::quote(QStringView text) {
  using E = Encoding<Out>;
  using Unit = typename E::Unit;
  constexpr qsizetype kChunk = 4096;
  const char16_t* p = text.utf16();
  const char16_t* const end = p + text.size();
  qsizetype used = out_.size();
  Unit* o = room(out_, used, 1);
  *o++ = '"';
  ++used;
  while (p != end) {
    const char16_t* const chunkEnd = p + std::min<qsizetype>(kChunk, end - p);
    // The low half of a pair may lie just past the chunk; its high half's room covers it.
    o = room(out_, used, kMaxUnitsPerUnit * (chunkEnd - p));
    while (p < chunkEnd) {
      // Runs of plain ASCII, the bulk of every text here, one table look-up a character.
      while (p != chunkEnd && *p < 0x80 && kPlainAscii[*p]) {
        *o++ = static_cast<Unit>(*p++);
      }
      if (p == chunkEnd) {
        break;
      }
      const char16_t c = *p++;
      if (c == u'"' || c == u'\\') {
        // Most common by far: the record list is JSON itself, kept as one text.
        *o++ = '\\';
        *o++ = static_cast<Unit>(c);
      } else if (c < 0x80) {
        o = putEscape(o, c);
      } else if ((c & 0xF800) != 0xD800) {
        o = E::putBmp(o, c);
      } else if (c < 0xDC00 && p != end && (*p & 0xFC00) == 0xDC00) {
        o = E::putPair(o, c, *p++);
      } else if (loneSurrogates_ == LoneSurrogates::allowed) {
        o = putEscape(o, c);
      } else {
        throw UnwritableError("a text holds an unpaired surrogate, which UTF-8 can't carry");
      }
    }
    used = o - E::data(out_);
  }
  o = room(out_, used, 1);
  *o++ = '"';
  out_.resize(used + 1);
}

template class BasicWriter<QString>;
template class BasicWriter<QByteArray>;

}  // namespace morv::json

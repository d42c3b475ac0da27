#include "json/reader.h"

#include "escapes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace morv::json {
namespace {

constexpr int kMaxDepth = 512;

bool isDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

bool isLowSurrogate(char16_t c) {
  return (c & 0xFC00) == 0xDC00;
}

int hexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') {
    return c - u'0';
  }
  if (c >= u'a' && c <= u'f') {
    return c - u'a' + 10;
  }
  if (c >= u'A' && c <= u'F') {
    return c - u'A' + 10;
  }
  return -1;
}

// Whether the writer writes `unit`, alone, as \u and four hexadecimal digits.
bool isWrittenAsUnicodeEscape(char16_t unit) {
  return (unit < 0x20 && detail::kShortEscapedCharacters.find(unit) == std::u16string_view::npos) ||
         (unit & 0xF800) == 0xD800;
}

}  // namespace

const char* kindName(Kind kind) {
  switch (kind) {
    case Kind::object:
      return "object";
    case Kind::array:
      return "array";
    case Kind::string:
      return "string";
    case Kind::number:
      return "number";
    case Kind::boolean:
      return "boolean";
    case Kind::null:
      return "null";
  }
  return "value";
}

void Reader::fail(const char* what) const {
  throw SyntaxError(std::string(what) + " at offset " + std::to_string(p_ - begin_));
}

void Reader::skipWhiteSpaceSlowly() {
  const char16_t* const start = p_;
  while (p_ != end_ && (*p_ == u' ' || *p_ == u'\t' || *p_ == u'\n' || *p_ == u'\r')) {
    ++p_;
  }
  if (p_ != start) {
    writtenForm_ = false;
  }
}

void Reader::enter() {
  if (++depth_ > kMaxDepth) {
    fail("nested too deeply");
  }
  ++p_;
  afterOpen_ = true;
}

void Reader::beginArray() {
  skipWhiteSpace();
  if (!at(u'[')) {
    fail("expected an array");
  }
  enter();
}

void Reader::beginObject() {
  skipWhiteSpace();
  if (!at(u'{')) {
    fail("expected an object");
  }
  enter();
}

// The string from `start` (after its opening quote) on, once it turned out to hold an escape, a
// control character or a surrogate. Its text stays a view of the source until an escape needs
// decoding.
QStringView Reader::readStringSlowly(const char16_t* start) {
  bool decoded = false;  // scratch_ holds the text up to `run`
  const char16_t* run = start;
  while (true) {
    if (p_ == end_) {
      fail("unterminated string");
    }
    const char16_t c = *p_;
    if (c == u'"') {
      if (!decoded) {
        const QStringView text(start, p_);
        ++p_;
        return text;
      }
      scratch_.append(run, p_);
      ++p_;
      return QStringView(scratch_);
    }
    if (c < 0x20) {
      fail("control character in string");
    }
    if ((c & 0xF800) == 0xD800) {
      if (c < 0xDC00 && p_ + 1 != end_ && isLowSurrogate(p_[1])) {
        p_ += 2;
        continue;
      }
      if (options_.loneSurrogates == LoneSurrogates::refused) {
        fail("unpaired surrogate");
      }
      writtenForm_ = false;  // the writer escapes it
      ++p_;
      continue;
    }
    if (c != u'\\') {
      ++p_;
      continue;
    }
    if (decoded) {
      scratch_.append(run, p_);
    } else {
      scratch_.assign(start, p_);
      decoded = true;
    }
    readEscape();
    run = p_;
  }
}

// Reads the escape at p_ (its backslash) and appends what it stands for to scratch_.
void Reader::readEscape() {
  const char16_t* const escape = p_;
  ++p_;
  if (p_ == end_) {
    fail("unterminated string");
  }
  const char16_t letter = *p_++;
  if (letter != u'u') {
    const std::size_t found = detail::kShortEscapeLetters.find(letter);
    if (found == std::u16string_view::npos) {
      --p_;
      fail("bad escape");
    }
    scratch_ += detail::kShortEscapedCharacters[found];
    if (letter == u'/') {
      writtenForm_ = false;  // the writer writes it as itself
    }
    return;
  }
  const char16_t unit = readHex4();
  // A high surrogate escape followed by a low one is one character.
  if ((unit & 0xFC00) == 0xD800 && end_ - p_ >= 6 && p_[0] == u'\\' && p_[1] == u'u') {
    const char16_t* const mark = p_;
    p_ += 2;
    const char16_t low = readHex4();
    if (isLowSurrogate(low)) {
      scratch_ += unit;
      scratch_ += low;
      writtenForm_ = false;  // the writer writes a pair as itself
      return;
    }
    p_ = mark;
  }
  if ((unit & 0xF800) == 0xD800 && options_.loneSurrogates == LoneSurrogates::refused) {
    p_ = escape;
    fail("unpaired surrogate");
  }
  scratch_ += unit;
  if (!isWrittenAsUnicodeEscape(unit) ||
      std::any_of(escape + 2, p_, [](char16_t c) { return c >= u'A' && c <= u'F'; })) {
    writtenForm_ = false;
  }
}

// Reads the four hexadecimal digits of a \u escape.
char16_t Reader::readHex4() {
  char16_t unit = 0;
  for (int k = 0; k < 4; ++k) {
    const int digit = p_ == end_ ? -1 : hexDigit(*p_);
    if (digit < 0) {
      fail("bad \\u escape");
    }
    unit = static_cast<char16_t>(unit * 16 + digit);
    ++p_;
  }
  return unit;
}

Number Reader::readNumber() {
  skipWhiteSpace();
  const char16_t* const start = p_;
  const auto digitHere = [this] { return p_ != end_ && isDigit(*p_); };
  const bool negative = at(u'-');
  if (negative) {
    ++p_;
  }
  if (!digitHere()) {
    fail("unexpected character");
  }
  std::uint64_t mantissa = 0;  // meaningful up to 19 digits; used up to 15
  int digits = 0;
  int fractionDigits = 0;
  if (*p_ == u'0') {
    ++p_;
    digits = 1;
  } else {
    for (; digitHere(); ++p_, ++digits) {
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p_ - u'0');
    }
  }
  bool integral = true;
  if (at(u'.')) {
    integral = false;
    ++p_;
    if (!digitHere()) {
      fail("expected a digit");
    }
    for (; digitHere(); ++p_, ++digits, ++fractionDigits) {
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p_ - u'0');
    }
  }
  bool exponent = false;
  if (at(u'e') || at(u'E')) {
    integral = false;
    exponent = true;
    ++p_;
    if (at(u'+') || at(u'-')) {
      ++p_;
    }
    if (!digitHere()) {
      fail("expected a digit");
    }
    while (digitHere()) {
      ++p_;
    }
  }

  Number number;
  number.text = QStringView(start, p_);
  number.integral = integral;
  if (!exponent && digits <= 15) {
    // Both operands are exact, so the one rounding of the division gives the nearest double.
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double magnitude = static_cast<double>(mantissa) / kPowers[fractionDigits];
    number.value = negative && !(integral && mantissa == 0) ? -magnitude : magnitude;
  } else {
    char ascii[64];
    std::string longer;
    const char* first = ascii;
    const std::size_t length = static_cast<std::size_t>(p_ - start);
    if (length <= sizeof ascii) {
      std::copy(start, p_, ascii);
    } else {
      longer.assign(start, p_);
      first = longer.data();
    }
    const auto result = std::from_chars(first, first + length, number.value);
    if (result.ec != std::errc() || !std::isfinite(number.value)) {
      p_ = start;
      fail("number out of range");
    }
  }
  if (options_.checkWrittenForm) {
    checkNumberForm(number);
  }
  return number;
}

void Reader::checkNumberForm(const Number& number) {
  const QStringView text = number.text;
  // "4.0", "4.5": one digit, a point and a digit are always the shortest form of their value.
  if (text.size() == 3 && isDigit(text[0].unicode()) && text[1] == u'.') {
    return;
  }
  char written[kMaxNumberLength];
  const std::size_t length = formatNumber(number.value, written);
  if (length != static_cast<std::size_t>(text.size()) ||
      !std::equal(written, written + length, text.utf16())) {
    writtenForm_ = false;
  }
}

void Reader::expectWord(std::u16string_view word) {
  if (static_cast<std::size_t>(end_ - p_) < word.size() ||
      !std::equal(word.begin(), word.end(), p_)) {
    fail("unexpected character");
  }
  p_ += word.size();
}

bool Reader::readBoolean() {
  skipWhiteSpace();
  if (at(u't')) {
    expectWord(u"true");
    return true;
  }
  expectWord(u"false");
  return false;
}

void Reader::readNull() {
  skipWhiteSpace();
  expectWord(u"null");
}

void Reader::skipValue() {
  switch (peek()) {
    case Kind::object:
      beginObject();
      while (nextMember()) {
        skipValue();
      }
      return;
    case Kind::array:
      beginArray();
      while (nextElement()) {
        skipValue();
      }
      return;
    case Kind::string:
      readString();
      return;
    case Kind::number:
      readNumber();
      return;
    case Kind::boolean:
      readBoolean();
      return;
    case Kind::null:
      readNull();
      return;
  }
}

void Reader::finish() {
  skipWhiteSpace();
  if (p_ != end_) {
    fail("unexpected text after the value");
  }
}

}  // namespace morv::json

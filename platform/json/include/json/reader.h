// A streaming reader of JSON text (RFC 8259) held as UTF-16: the caller asks for the values it
// expects, one at a time, and nothing is built that it doesn't ask for. It reads any JSON text,
// and can also tell whether the text is written exactly as json/writer.h writes it (no white
// space, escapes only where the writer puts them, numbers in their shortest form), so that a
// caller can keep such a text instead of writing it again.
//
// A reader borrows the text, which must outlive it; it is a small value for one thread.
#pragma once

#include "json/writer.h"

#include <QStringView>

#include <optional>
#include <stdexcept>
#include <string>

namespace morv::json {

// The text isn't JSON (or not the value that the caller asked for there). The message ends with
// the offset in UTF-16 units.
class SyntaxError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The JSON type of a value.
enum class Kind { object, array, string, number, boolean, null };

// "object", "array", "string", "number", "boolean" or "null".
const char* kindName(Kind kind);

struct Number {
  QStringView text;       // as written
  bool integral = false;  // written without a fraction or an exponent
  // The nearest double. Integral numbers are read as integers, so "-0" gives 0.0.
  double value = 0;
};

class Reader {
 public:
  struct Options {
    // `refused`: an escaped unpaired surrogate is a syntax error (for texts read from UTF-8).
    LoneSurrogates loneSurrogates = LoneSurrogates::allowed;
    // Keep isWrittenForm() up to date; costs a little on every number.
    bool checkWrittenForm = false;
  };

  explicit Reader(QStringView text) : Reader(text, Options()) {}
  Reader(QStringView text, Options options)
      : begin_(text.utf16()),
        p_(text.utf16()),
        end_(text.utf16() + text.size()),
        options_(options) {}
  // The reader would outlive a temporary text.
  Reader(QString&&) = delete;
  Reader(QString&&, Options) = delete;
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // The kind of the value that starts next (white space skipped). Throws SyntaxError when no
  // value starts there.
  Kind peek();

  // Enters the array that starts next; then nextElement() before each element tells whether one
  // follows (false once the array has ended). Each element must be read or skipped before the
  // next call. Throws SyntaxError, also for nesting deeper than 512 levels.
  void beginArray();
  bool nextElement();

  // Enters the object that starts next; then nextMember() before each member gives its name (or
  // nothing once the object has ended), after which its value must be read or skipped. The name
  // stays valid until the next call on the reader. Names may repeat; that is the caller's to
  // decide.
  void beginObject();
  std::optional<QStringView> nextMember();

  // The string that starts next, unescaped. The view points into the text, or into the reader
  // when the string holds escapes, and stays valid until the next call on the reader.
  QStringView readString();
  Number readNumber();
  bool readBoolean();
  void readNull();

  // Reads past the value that starts next, checking it.
  void skipValue();

  // Checks that nothing but white space follows.
  void finish();

  // Whether everything read so far is exactly what the writer writes for the same values, given
  // Options::checkWrittenForm. The order and repetition of members is the caller's to check.
  bool isWrittenForm() const { return writtenForm_; }

  [[noreturn]] void fail(const char* what) const;

 private:
  bool at(char16_t c) const { return p_ != end_ && *p_ == c; }
  void skipWhiteSpace() {
    if (p_ != end_ && *p_ <= u' ') {
      skipWhiteSpaceSlowly();
    }
  }
  void skipWhiteSpaceSlowly();
  void expect(char16_t c, const char* what);
  void enter();
  QStringView readStringSlowly(const char16_t* start);
  void readEscape();
  char16_t readHex4();
  void checkNumberForm(const Number& number);
  void expectWord(std::u16string_view word);

  const char16_t* begin_;
  const char16_t* p_;
  const char16_t* end_;
  Options options_;
  int depth_ = 0;
  bool afterOpen_ = false;  // the container just entered has no element yet
  bool writtenForm_ = true;
  std::u16string scratch_;  // the last string read that held escapes
};

inline Kind Reader::peek() {
  skipWhiteSpace();
  if (p_ == end_) {
    fail("unexpected end of text");
  }
  switch (*p_) {
    case u'{':
      return Kind::object;
    case u'[':
      return Kind::array;
    case u'"':
      return Kind::string;
    case u't':
    case u'f':
      return Kind::boolean;
    case u'n':
      return Kind::null;
    default:
      if (*p_ == u'-' || (*p_ >= u'0' && *p_ <= u'9')) {
        return Kind::number;
      }
      fail("unexpected character");
  }
}

inline bool Reader::nextElement() {
  skipWhiteSpace();
  if (at(u']')) {
    ++p_;
    --depth_;
    afterOpen_ = false;
    return false;
  }
  if (afterOpen_) {
    afterOpen_ = false;
  } else {
    expect(u',', "expected ',' or ']'");
  }
  return true;
}

inline std::optional<QStringView> Reader::nextMember() {
  skipWhiteSpace();
  if (at(u'}')) {
    ++p_;
    --depth_;
    afterOpen_ = false;
    return std::nullopt;
  }
  if (afterOpen_) {
    afterOpen_ = false;
  } else {
    expect(u',', "expected ',' or '}'");
    skipWhiteSpace();
  }
  if (!at(u'"')) {
    fail("expected a member name");
  }
  const QStringView name = readString();
  skipWhiteSpace();
  expect(u':', "expected ':'");
  return name;
}

inline QStringView Reader::readString() {
  skipWhiteSpace();
  expect(u'"', "expected a string");
  const char16_t* const start = p_;
  for (; p_ != end_; ++p_) {
    const char16_t c = *p_;
    if (c == u'"') {
      const QStringView text(start, p_);
      ++p_;
      return text;
    }
    if (c == u'\\' || c < 0x20 || (c & 0xF800) == 0xD800) {
      return readStringSlowly(start);
    }
  }
  fail("unterminated string");
}

inline void Reader::expect(char16_t c, const char* what) {
  if (!at(c)) {
    fail(what);
  }
  ++p_;
}

}  // namespace morv::json

// The one way this system writes JSON text: compactly (no white space), members and elements in
// the order given, texts escaped only where JSON needs it and every other character written as
// itself (Japanese included), numbers in their shortest round-trip form with ".0" on whole ones.
// The same text is written as UTF-16 (for texts kept in memory, such as the record list) or as
// UTF-8 (for files); json/reader.h reads it back, and can tell whether a text is in exactly this
// form.
//
// A writer appends to a string that the caller owns and keeps it a whole prefix of the text
// between calls; it is a small value for one thread, used for one text at a time.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace morv::json {

// The value can't be written as JSON: a number that isn't finite, a text that holds an unpaired
// surrogate where those are refused, a value that has no JSON form.
class UnwritableError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What becomes of a text that holds an unpaired UTF-16 surrogate. `allowed`: a writer writes the
// surrogate as \u and four lower-case hexadecimal digits and a reader keeps such escapes, so any
// QString survives the text unchanged. `refused`: a writer throws UnwritableError and a reader
// fails, as UTF-8 can't carry them.
enum class LoneSurrogates { allowed, refused };

// Writes the shortest decimal text that reads back as the same double to `out`, which has room
// for kMaxNumberLength characters, and returns its length: positional from 1e-6 up to below 1e21
// with ".0" on whole numbers ("3.0", "4.5", "-0.0"), otherwise with an exponent ("1e+21",
// "1.5e-7"). Throws UnwritableError for NaN and infinities.
constexpr std::size_t kMaxNumberLength = 32;
std::size_t formatNumber(double value, char* out);

// Appends one JSON text, value by value, to `out`: a QString (UTF-16) or a QByteArray (UTF-8).
// Commas and colons are put in by the writer; the caller opens and closes what it begins. Texts
// are quoted with \" and \\, \b \t \n \f \r, \u00xx for other control characters (lower-case
// hexadecimal) and, when allowed, \udxxx for unpaired surrogates. A call that throws leaves `out`
// as it was before that call.
template <class Out>
class BasicWriter {
 public:
  explicit BasicWriter(Out& out, LoneSurrogates loneSurrogates = LoneSurrogates::allowed)
      : out_(out), loneSurrogates_(loneSurrogates) {}
  BasicWriter(const BasicWriter&) = delete;
  BasicWriter& operator=(const BasicWriter&) = delete;

  void beginArray() { open("["); }
  void endArray() { close("]"); }
  void beginObject() { open("{"); }
  void endObject() { close("}"); }

  // The name of the next member of the open object.
  void name(QStringView name);

  void string(QStringView text);
  void number(double value);
  void integer(std::int64_t value);
  void unsignedInteger(std::uint64_t value);
  void boolean(bool value);
  void null();

 private:
  void beforeValue();
  void open(std::string_view bracket);
  void close(std::string_view bracket);
  void put(std::string_view ascii);
  void quote(QStringView text);

  Out& out_;
  LoneSurrogates loneSurrogates_;
  bool afterValue_ = false;  // a comma goes before the next value or name
};

using Utf16Writer = BasicWriter<QString>;
using Utf8Writer = BasicWriter<QByteArray>;

extern template class BasicWriter<QString>;
extern template class BasicWriter<QByteArray>;

}  // namespace morv::json

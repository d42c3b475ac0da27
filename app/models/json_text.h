// JSON text for the record list: a strict reader and a compact writer over nlohmann::ordered_json.
//
// Texts inside the JSON values are UTF-8, generalised so that an unpaired UTF-16 surrogate survives
// as its own three-byte sequence (WTF-8): a QString goes in and comes back out unchanged, even one
// that isn't well-formed UTF-16. Valid UTF-16 gives plain, valid UTF-8.
#pragma once

#include <QString>
#include <QStringView>

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <string_view>

namespace morv::json_text {

// The text isn't JSON.
class SyntaxError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The value can't be written as JSON (a number that isn't finite, binary data).
class UnwritableError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads one JSON value (RFC 8259, surrounded by optional white space). Objects keep their members
// in text order; a repeated name keeps its first place and its last value. Whole numbers without a
// fraction or exponent become integers (unsigned when not negative) unless they overflow 64 bits;
// the rest become doubles. \u escapes of unpaired surrogates are kept. Throws SyntaxError, with the
// offset, for anything else, including nesting deeper than 512 levels.
nlohmann::ordered_json parse(QStringView text);

// Writes `value` compactly: no white space, members in map order. Texts are quoted with \" and \\,
// \b \t \n \f \r, \u00xx for other control characters and \udxxx for unpaired surrogates
// (lower-case hexadecimal); everything else is written as itself. Doubles use appendNumber. Throws
// UnwritableError.
void write(const nlohmann::ordered_json& value, std::u16string& out);
QString write(const nlohmann::ordered_json& value);

// Appends `text` as a quoted JSON string, escaped as write() does. The writers append to a
// std::u16string, which takes the many small appends of a long list far faster than a QString.
void appendQuoted(QStringView text, std::u16string& out);

// Appends the shortest decimal text that reads back as the same double: positional from 1e-6 up to
// below 1e21 with ".0" on whole numbers ("3.0", "4.5", "-0.0"), otherwise with an exponent
// ("1e+21", "1.5e-7"). Throws UnwritableError for NaN and infinities.
void appendNumber(double value, std::u16string& out);

std::string toWtf8(QStringView text);
// Bytes that aren't WTF-8 become U+FFFD.
QString fromWtf8(std::string_view bytes);

}  // namespace morv::json_text

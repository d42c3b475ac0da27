// JSON values of the nlohmann library (nlohmann::json, whose objects keep their members sorted, and
// nlohmann::ordered_json, whose objects keep them in text order), read with json/reader.h and
// written with json/writer.h, so that they take the same text form as everything else.
//
// Texts inside the values are UTF-8, generalised so that an unpaired UTF-16 surrogate survives as
// its own three-byte sequence (WTF-8): a QString goes in and comes back out unchanged, even one
// that isn't well-formed UTF-16. Valid UTF-16 gives plain, valid UTF-8.
#pragma once

#include "json/reader.h"
#include "json/writer.h"

#include <QString>
#include <QStringView>

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace morv::json {

// Reads the value that starts next. A repeated name in an object keeps its first place and its
// last value. Numbers written without a fraction or an exponent become integers (unsigned when
// not negative) unless they overflow 64 bits; the rest become doubles. Throws SyntaxError.
template <class Json>
Json readValue(Reader& reader);

// Reads a text that holds one value and nothing else but white space. Throws SyntaxError, with the
// offset, for anything else, including nesting deeper than 512 levels.
nlohmann::ordered_json parse(QStringView text);

// Writes `value`. Throws UnwritableError for a number that isn't finite and for binary values.
template <class Json, class Out>
void writeValue(BasicWriter<Out>& writer, const Json& value);

// `value` as JSON text, written as writeValue writes it.
QString write(const nlohmann::ordered_json& value);

std::string toWtf8(QStringView text);
// Bytes that aren't WTF-8 become U+FFFD.
QString fromWtf8(std::string_view bytes);

}  // namespace morv::json

// The typed JSON form of cloud values, in which they cross the engine's channels and rest in the
// embedded local store.
//
// Every value is a one-member object that names its kind, so nothing is lost on the way:
//   {"null":null}  {"bool":true}  {"integer":42}  {"double":3.0}  {"string":"..."}
//   {"timestamp":[seconds,nanos]}  {"serverTimestamp":true}  {"array":[value,...]}
//   {"map":[["name",value],...]}
// A double stays a double when it is whole; NaN and the infinities travel as the strings "NaN",
// "Infinity" and "-Infinity". Maps are lists of pairs so that their order survives any JSON
// reader. Pure functions, usable on any thread.
#pragma once

#include "value.h"

#include <nlohmann/json.hpp>

namespace morv::cloud {

using Json = nlohmann::ordered_json;

Json encodeValue(const Value& value);
// Throws CloudError("invalid-argument") when `json` is not the typed form of a value, or holds a
// timestamp whose nanoseconds lie outside 0 to 999,999,999.
Value decodeValue(const Json& json);

// Fields travel as the list of pairs of a map, without the {"map": ...} wrapper.
Json encodeFields(const Fields& fields);
// Throws CloudError("invalid-argument") like decodeValue.
Fields decodeFields(const Json& json);

// A document as {"id", "path", "fields"}.
Json encodeDocument(const Document& document);
Document decodeDocument(const Json& json);

}  // namespace morv::cloud

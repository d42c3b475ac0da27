#include "value_codec.h"

#include "document_backend.h"

#include <cmath>
#include <limits>
#include <string>
#include <type_traits>

namespace morv::cloud {
namespace {

constexpr int32_t kNanosPerSecond = 1'000'000'000;

[[noreturn]] void malformed(const std::string& why, const Json& json) {
  std::string text = json.dump(-1, ' ', false, Json::error_handler_t::replace);
  if (text.size() > 200) {
    text = text.substr(0, 200) + "...";
  }
  throw CloudError("invalid-argument", "malformed cloud value (" + why + "): " + text);
}

Json encodeDouble(double value) {
  if (std::isnan(value)) {
    return "NaN";
  }
  if (std::isinf(value)) {
    return value > 0 ? "Infinity" : "-Infinity";
  }
  return value;
}

double decodeDouble(const Json& json, const Json& whole) {
  if (json.is_number()) {
    return json.get<double>();
  }
  if (json.is_string()) {
    const auto& text = json.get_ref<const std::string&>();
    if (text == "NaN") {
      return std::numeric_limits<double>::quiet_NaN();
    }
    if (text == "Infinity") {
      return std::numeric_limits<double>::infinity();
    }
    if (text == "-Infinity") {
      return -std::numeric_limits<double>::infinity();
    }
  }
  malformed("a double must be a number, \"NaN\", \"Infinity\" or \"-Infinity\"", whole);
}

int64_t decodeInteger(const Json& json, const Json& whole) {
  if (json.is_number_integer() && !json.is_number_unsigned()) {
    return json.get<int64_t>();
  }
  if (json.is_number_unsigned() &&
      json.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
    return static_cast<int64_t>(json.get<uint64_t>());
  }
  malformed("an integer must be a whole number within 64 bits", whole);
}

Timestamp decodeTimestamp(const Json& json, const Json& whole) {
  if (!json.is_array() || json.size() != 2 || !json[0].is_number_integer() ||
      !json[1].is_number_integer()) {
    malformed("a timestamp is [seconds, nanos]", whole);
  }
  const int64_t seconds = decodeInteger(json[0], whole);
  const int64_t nanos = decodeInteger(json[1], whole);
  if (nanos < 0 || nanos >= kNanosPerSecond) {
    malformed("the nanoseconds of a timestamp lie from 0 to 999999999", whole);
  }
  return Timestamp{seconds, static_cast<int32_t>(nanos)};
}

}  // namespace

Json encodeValue(const Value& value) {
  return std::visit(
      [](const auto& v) -> Json {
        using T = std::decay_t<decltype(v)>;
        Json json = Json::object();
        if constexpr (std::is_same_v<T, Null>) {
          json["null"] = nullptr;
        } else if constexpr (std::is_same_v<T, bool>) {
          json["bool"] = v;
        } else if constexpr (std::is_same_v<T, int64_t>) {
          json["integer"] = v;
        } else if constexpr (std::is_same_v<T, double>) {
          json["double"] = encodeDouble(v);
        } else if constexpr (std::is_same_v<T, std::string>) {
          json["string"] = v;
        } else if constexpr (std::is_same_v<T, Timestamp>) {
          json["timestamp"] = Json::array({v.seconds, v.nanos});
        } else if constexpr (std::is_same_v<T, ServerTimestamp>) {
          json["serverTimestamp"] = true;
        } else if constexpr (std::is_same_v<T, Array>) {
          Json items = Json::array();
          for (const Value& item : v) {
            items.push_back(encodeValue(item));
          }
          json["array"] = std::move(items);
        } else {
          static_assert(std::is_same_v<T, Fields>);
          json["map"] = encodeFields(v);
        }
        return json;
      },
      value.variant());
}

Value decodeValue(const Json& json) {
  if (!json.is_object() || json.size() != 1) {
    malformed("a value is an object with one member that names its kind", json);
  }
  const auto member = json.begin();
  const std::string& kind = member.key();
  const Json& body = member.value();
  if (kind == "null") {
    if (!body.is_null()) {
      malformed("null carries null", json);
    }
    return Null{};
  }
  if (kind == "bool") {
    if (!body.is_boolean()) {
      malformed("a bool is true or false", json);
    }
    return body.get<bool>();
  }
  if (kind == "integer") {
    return decodeInteger(body, json);
  }
  if (kind == "double") {
    return decodeDouble(body, json);
  }
  if (kind == "string") {
    if (!body.is_string()) {
      malformed("a string carries a string", json);
    }
    return body.get<std::string>();
  }
  if (kind == "timestamp") {
    return decodeTimestamp(body, json);
  }
  if (kind == "serverTimestamp") {
    if (body != true) {
      malformed("the server-timestamp marker carries true", json);
    }
    return ServerTimestamp{};
  }
  if (kind == "array") {
    if (!body.is_array()) {
      malformed("an array carries a list", json);
    }
    Array items;
    items.reserve(body.size());
    for (const Json& item : body) {
      items.push_back(decodeValue(item));
    }
    return items;
  }
  if (kind == "map") {
    return decodeFields(body);
  }
  malformed("unknown kind \"" + kind + "\"", json);
}

Json encodeFields(const Fields& fields) {
  Json pairs = Json::array();
  for (const auto& [name, value] : fields) {
    pairs.push_back(Json::array({name, encodeValue(value)}));
  }
  return pairs;
}

Fields decodeFields(const Json& json) {
  if (!json.is_array()) {
    malformed("a map is a list of [name, value] pairs", json);
  }
  Fields fields;
  fields.reserve(json.size());
  for (const Json& pair : json) {
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string()) {
      malformed("a map entry is [name, value]", pair);
    }
    fields.emplace_back(pair[0].get<std::string>(), decodeValue(pair[1]));
  }
  return fields;
}

Json encodeDocument(const Document& document) {
  Json json = Json::object();
  json["id"] = document.id;
  json["path"] = document.path;
  json["fields"] = encodeFields(document.fields);
  return json;
}

Document decodeDocument(const Json& json) {
  if (!json.is_object() || !json.contains("id") || !json["id"].is_string() ||
      !json.contains("path") || !json["path"].is_string() || !json.contains("fields")) {
    malformed("a document is {\"id\", \"path\", \"fields\"}", json);
  }
  return Document{json["path"].get<std::string>(), json["id"].get<std::string>(),
                  decodeFields(json["fields"])};
}

}  // namespace morv::cloud

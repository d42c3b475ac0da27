// The cloud database's values, as both the application's client and the host's plug-in see them.
//
// Values keep their kind: a double stays a double even when whole, a null stays null, maps keep
// the order in which their fields were given.
#pragma once

#include <chrono>
#include <concepts>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace morv::cloud {

struct Timestamp {
  int64_t seconds = 0;
  int32_t nanos = 0;  // 0 to 999,999,999
  friend bool operator==(const Timestamp&, const Timestamp&) = default;
};

// The instant `sinceEpoch` after 1970-01-01T00:00Z: the whole seconds rounded down and the rest in
// nanoseconds, so an instant before 1970 has negative seconds and nanos that count forward from
// them. Any integral duration fits, from seconds to nanoseconds; a finer unit is cut to
// nanoseconds.
template <std::integral Rep, typename Period>
Timestamp timestampSinceEpoch(std::chrono::duration<Rep, Period> sinceEpoch) {
  const auto seconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
  const auto rest = std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch - seconds);
  return Timestamp{static_cast<int64_t>(seconds.count()), static_cast<int32_t>(rest.count())};
}

// Replaced by the database's own time of the write.
struct ServerTimestamp {
  friend bool operator==(const ServerTimestamp&, const ServerTimestamp&) = default;
};

struct Null {
  friend bool operator==(const Null&, const Null&) = default;
};

class Value;
using Array = std::vector<Value>;
using Fields = std::vector<std::pair<std::string, Value>>;  // ordered map

class Value {
 public:
  using Variant = std::variant<Null, bool, int64_t, double, std::string, Timestamp, ServerTimestamp,
                               Array, Fields>;

  Value() = default;
  Value(Null) {}
  Value(bool value) : value_(value) {}
  // A plain int literal is an integer, not ambiguous between bool, int64_t and double.
  Value(int value) : value_(int64_t{value}) {}
  Value(int64_t value) : value_(value) {}
  Value(double value) : value_(value) {}
  Value(std::string value) : value_(std::move(value)) {}
  Value(const char* value) : value_(std::string(value)) {}
  Value(Timestamp value) : value_(value) {}
  Value(ServerTimestamp value) : value_(value) {}
  Value(Array value) : value_(std::move(value)) {}
  Value(Fields value) : value_(std::move(value)) {}

  const Variant& variant() const { return value_; }
  template <typename T>
  bool is() const {
    return std::holds_alternative<T>(value_);
  }
  template <typename T>
  const T& as() const {
    return std::get<T>(value_);
  }

  friend bool operator==(const Value&, const Value&) = default;

 private:
  Variant value_;
};

// A stored document: its path relative to the database root ("stores/abc"), its id (the last
// segment) and its fields.
struct Document {
  std::string path;
  std::string id;
  Fields fields;
};

}  // namespace morv::cloud

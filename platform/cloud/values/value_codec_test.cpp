#include "value_codec.h"

#include "document_backend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using morv::cloud::Array;
using morv::cloud::CloudError;
using morv::cloud::decodeDocument;
using morv::cloud::decodeFields;
using morv::cloud::decodeValue;
using morv::cloud::Document;
using morv::cloud::encodeDocument;
using morv::cloud::encodeFields;
using morv::cloud::encodeValue;
using morv::cloud::Fields;
using morv::cloud::Json;
using morv::cloud::Null;
using morv::cloud::ServerTimestamp;
using morv::cloud::Timestamp;
using morv::cloud::timestampSinceEpoch;
using morv::cloud::Value;

TEST(Timestamp, SplitsATimeSinceTheEpochIntoSecondsAndForwardNanos) {
  using std::chrono::microseconds;
  using std::chrono::milliseconds;
  using std::chrono::nanoseconds;
  using std::chrono::seconds;
  struct Case {
    const char* name;
    Timestamp got;
    Timestamp expected;
  } cases[] = {
      {"the epoch", timestampSinceEpoch(microseconds(0)), {0, 0}},
      {"microseconds after it",
       timestampSinceEpoch(microseconds(1'700'000'000'123'456)),
       {1'700'000'000, 123'456'000}},
      {"one microsecond before it", timestampSinceEpoch(microseconds(-1)), {-1, 999'999'000}},
      {"a whole second before it", timestampSinceEpoch(microseconds(-1'000'000)), {-1, 0}},
      {"a second and a half before it",
       timestampSinceEpoch(microseconds(-1'500'000)),
       {-2, 500'000'000}},
      {"milliseconds after it",
       timestampSinceEpoch(milliseconds(1'700'000'000'999)),
       {1'700'000'000, 999'000'000}},
      {"milliseconds before it", timestampSinceEpoch(milliseconds(-1)), {-1, 999'000'000}},
      {"nanoseconds", timestampSinceEpoch(nanoseconds(-999'999'999)), {-1, 1}},
      {"whole seconds", timestampSinceEpoch(seconds(-86'400)), {-86'400, 0}},
      // Far beyond what microseconds could hold: the milliseconds are never scaled up whole.
      {"the latest milliseconds",
       timestampSinceEpoch(milliseconds(INT64_MAX)),
       {INT64_MAX / 1000, 807'000'000}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.got.seconds, c.expected.seconds) << c.name;
    EXPECT_EQ(c.got.nanos, c.expected.nanos) << c.name;
  }
}

// Through the text form, as the channel and the local store carry it.
Value throughText(const Value& value) {
  return decodeValue(Json::parse(encodeValue(value).dump()));
}

TEST(ValueCodec, EveryKindSurvivesTheTextForm) {
  const Value cases[] = {
      Null{},
      true,
      false,
      int64_t{0},
      std::numeric_limits<int64_t>::min(),
      std::numeric_limits<int64_t>::max(),
      3.0,
      -0.5,
      1e300,
      std::numeric_limits<double>::infinity(),
      -std::numeric_limits<double>::infinity(),
      std::string(),
      "MRV-AB23",
      "応援 \"quoted\" \\ /",
      Timestamp{1'763'370'303, 120'000'000},
      Timestamp{-1, 999'999'999},
      ServerTimestamp{},
      Array{},
      Array{int64_t{1}, 1.0, "1", Null{}, Array{true}},
      Fields{},
      Fields{{"z", 1.0}, {"a", Fields{{"y", "inner"}, {"b", Array{}}}}, {"m", Null{}}},
  };
  for (const Value& value : cases) {
    const std::string text = encodeValue(value).dump();
    EXPECT_EQ(throughText(value), value) << text;
    EXPECT_EQ(throughText(value).variant().index(), value.variant().index()) << text;
  }
}

TEST(ValueCodec, WholeDoubleStaysADoubleAndIntegerStaysAnInteger) {
  EXPECT_EQ(encodeValue(3.0).dump(), R"({"double":3.0})");
  EXPECT_EQ(encodeValue(int64_t{3}).dump(), R"({"integer":3})");
  EXPECT_TRUE(throughText(3.0).is<double>());
  EXPECT_TRUE(throughText(int64_t{3}).is<int64_t>());
  EXPECT_NE(throughText(3.0), Value(int64_t{3}));
}

TEST(ValueCodec, NanSurvivesAsNan) {
  const Value decoded = throughText(std::numeric_limits<double>::quiet_NaN());
  ASSERT_TRUE(decoded.is<double>());
  EXPECT_TRUE(std::isnan(decoded.as<double>()));
}

TEST(ValueCodec, MapKeepsTheOrderOfItsFields) {
  const Fields fields{{"zeta", 1}, {"alpha", 2}, {"mu", 3}};
  EXPECT_EQ(encodeFields(fields).dump(),
            R"([["zeta",{"integer":1}],["alpha",{"integer":2}],["mu",{"integer":3}]])");
  const Fields decoded = decodeFields(Json::parse(encodeFields(fields).dump()));
  ASSERT_EQ(decoded.size(), 3u);
  EXPECT_EQ(decoded[0].first, "zeta");
  EXPECT_EQ(decoded[1].first, "alpha");
  EXPECT_EQ(decoded[2].first, "mu");
}

TEST(ValueCodec, DocumentRoundTrip) {
  const Document document{"stores/abc/users/def", "def", {{"name", "店長"}, {"role", "manager"}}};
  const Document decoded = decodeDocument(Json::parse(encodeDocument(document).dump()));
  EXPECT_EQ(decoded.path, document.path);
  EXPECT_EQ(decoded.id, document.id);
  EXPECT_EQ(decoded.fields, document.fields);
}

TEST(ValueCodec, MalformedFormsAreRefused) {
  const char* cases[] = {
      R"("plain")",
      R"({})",
      R"({"string":"a","integer":1})",
      R"({"colour":"red"})",
      R"({"null":0})",
      R"({"bool":"true"})",
      R"({"integer":1.5})",
      R"({"integer":18446744073709551615})",
      R"({"double":"1.5"})",
      R"({"string":1})",
      R"({"timestamp":[1]})",
      R"({"timestamp":[1,1000000000]})",
      R"({"timestamp":[1,-1]})",
      R"({"serverTimestamp":false})",
      R"({"array":{}})",
      R"({"map":{"a":{"integer":1}}})",
      R"({"map":[["a"]]})",
      R"({"map":[[1,{"integer":1}]]})",
      R"({"array":[{"integer":1},"bare"]})",
  };
  for (const char* text : cases) {
    try {
      decodeValue(Json::parse(text));
      ADD_FAILURE() << "accepted " << text;
    } catch (const CloudError& error) {
      EXPECT_EQ(error.code(), "invalid-argument") << text;
    }
  }
}

}  // namespace

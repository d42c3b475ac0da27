#include "models/checkin_record.h"

#include "json/value.h"
#include "models/record_list.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using morv::CheckinRecord;
using morv::DateTime;
using morv::RecordFormatError;
using morv::RecordTypeError;
using morv::ScoreMap;
using Json = nlohmann::ordered_json;

QString lone(char16_t unit) {
  return QString(QChar(unit));
}

// Two records as the list encoding writes them: Japanese as itself, every escape, numbers in each
// layout, an unpaired surrogate, a UTC time and microseconds.
const std::string kFixture =
    "[{\"createdAt\":\"2025-11-17T09:05:03.120456\","
    "\"scores\":{\"safety\":4.0,\"attitude\":3.5,\"hygiene\":0.1,\"speed\":1e+21,"
    "\"stock\":100000000000000000000.0,\"cashier\":1.5e-7,\"prep\":0.000001,\"accuracy\":-0.0,"
    "\"cleaning\":0.3333333333333333},"
    "\"tags\":[\"レジ\",\"朝 / 夕\",\"say \\\"hi\\\" \\\\ "
    "bye\",\"\\b\\t\\n\\f\\r\\u0001\\u001f\x7f\","
    "\"a\\ud800b\",\"\\udfff\",\"😀\"]},"
    "{\"createdAt\":\"2025-11-16T23:59:59.000Z\",\"scores\":{},\"tags\":[]}]";

std::vector<CheckinRecord> fixtureRecords() {
  return {
      CheckinRecord(DateTime::local(2025, 11, 17, 9, 5, 3, 120456),
                    ScoreMap{{QStringLiteral("safety"), 4.0},
                             {QStringLiteral("attitude"), 3.5},
                             {QStringLiteral("hygiene"), 0.1},
                             {QStringLiteral("speed"), 1e21},
                             {QStringLiteral("stock"), 1e20},
                             {QStringLiteral("cashier"), 1.5e-7},
                             {QStringLiteral("prep"), 0.000001},
                             {QStringLiteral("accuracy"), -0.0},
                             {QStringLiteral("cleaning"), 1.0 / 3.0}},
                    {QStringLiteral("レジ"), QStringLiteral("朝 / 夕"),
                     QStringLiteral("say \"hi\" \\ bye"), QStringLiteral("\b\t\n\f\r\x01\x1f\x7f"),
                     QStringLiteral("a") + lone(0xd800) + QStringLiteral("b"), lone(0xdfff),
                     QStringLiteral("😀")}),
      CheckinRecord(DateTime::utc(2025, 11, 16, 23, 59, 59), ScoreMap{}, {}),
  };
}

// Reads `text` both ways: as it is and with a leading space (which no list that encodeList writes
// holds); both must agree.
std::vector<CheckinRecord> decodeBothWays(const QString& text) {
  std::vector<CheckinRecord> direct = CheckinRecord::decodeList(text);
  const std::vector<CheckinRecord> general = CheckinRecord::decodeList(QStringLiteral(" ") + text);
  EXPECT_EQ(direct, general) << text.left(200).toStdString();
  return direct;
}

CheckinRecord recordFromText(const char* json) {
  return CheckinRecord::fromJson(morv::json::parse(QString::fromUtf8(json)));
}

TEST(CheckinRecordTest, EncodeListWritesTheExactBytes) {
  EXPECT_EQ(CheckinRecord::encodeList(fixtureRecords()).toStdString(), kFixture);
}

TEST(CheckinRecordTest, DecodeListReadsEveryFieldBackAndReencodesByteForByte) {
  const std::vector<CheckinRecord> decoded =
      CheckinRecord::decodeList(QString::fromStdString(kFixture));
  const std::vector<CheckinRecord> expected = fixtureRecords();
  ASSERT_EQ(decoded.size(), expected.size());
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    EXPECT_EQ(decoded[i].createdAt(), expected[i].createdAt()) << i;
    EXPECT_EQ(decoded[i].scores().keys(), expected[i].scores().keys()) << i;
    EXPECT_EQ(decoded[i].tags(), expected[i].tags()) << i;
  }
  // -0.0 == 0.0, so compare the scores bit for bit.
  for (const auto& [key, score] : decoded[0].scores()) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(score),
              std::bit_cast<std::uint64_t>(*expected[0].scores().value(key)))
        << key.toStdString();
  }
  EXPECT_EQ(CheckinRecord::encodeList(decoded).toStdString(), kFixture);
}

TEST(CheckinRecordTest, EmptyListBothWays) {
  EXPECT_TRUE(CheckinRecord::decodeList(QStringLiteral("[]")).empty());
  EXPECT_TRUE(CheckinRecord::decodeList(QStringLiteral(" [ ] ")).empty());
  EXPECT_EQ(CheckinRecord::encodeList({}), QStringLiteral("[]"));
}

TEST(CheckinRecordTest, NumbersAreWrittenShortestAndReadBackExactly) {
  struct Case {
    double value;
    const char* written;
  };
  const Case cases[] = {
      {3.0, "3.0"},
      {4.5, "4.5"},
      {1.0, "1.0"},
      {-2.0, "-2.0"},
      {0.0, "0.0"},
      {0.3, "0.3"},
      {4.35, "4.35"},
      {0.1 + 0.2, "0.30000000000000004"},
      {987654.321012345, "987654.321012345"},
      {123456.789, "123456.789"},
      {1e-6, "0.000001"},
      {1.25e-7, "1.25e-7"},
      {1e20, "100000000000000000000.0"},
      {1e21, "1e+21"},
      {-1.5e300, "-1.5e+300"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
  };
  for (const Case& c : cases) {
    const CheckinRecord record(DateTime::local(2025, 1, 1),
                               ScoreMap{{QStringLiteral("k"), c.value}}, {});
    const QString text = CheckinRecord::encodeList({record});
    const std::string expected =
        std::string("[{\"createdAt\":\"2025-01-01T00:00:00.000\",\"scores\":{\"k\":") + c.written +
        "},\"tags\":[]}]";
    EXPECT_EQ(text.toStdString(), expected) << c.written;
    const double back = *decodeBothWays(text).at(0).scores().value(QStringLiteral("k"));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(c.value))
        << c.written;
  }
}

TEST(CheckinRecordTest, ScoreFailsToEncodeWhenNotFinite) {
  const CheckinRecord record(DateTime::local(2025, 1, 1),
                             ScoreMap{{QStringLiteral("k"), std::nan("")}}, {});
  EXPECT_THROW(CheckinRecord::encodeList({record}), RecordFormatError);
}

TEST(CheckinRecordTest, WholeScoreReadsAsARealAndIsWrittenWithPointZero) {
  const QString stored = QStringLiteral(
      R"([{"createdAt":"2025-11-17T09:05:03.000","scores":{"a":3,"b":-1,"c":-0},"tags":[]}])");
  const std::vector<CheckinRecord> records = decodeBothWays(stored);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].scores().value(QStringLiteral("a")), 3.0);
  EXPECT_EQ(
      CheckinRecord::encodeList(records),
      QStringLiteral(
          R"([{"createdAt":"2025-11-17T09:05:03.000","scores":{"a":3.0,"b":-1.0,"c":0.0},"tags":[]}])"));
}

TEST(CheckinRecordTest, TagsThatAreNotStringsBecomeTexts) {
  struct Case {
    const char* element;
    QString text;
  };
  const Case cases[] = {
      {"1", QStringLiteral("1")},
      {"true", QStringLiteral("true")},
      {"false", QStringLiteral("false")},
      {"null", QStringLiteral("null")},
      {"1.0", QStringLiteral("1.0")},
      {"-7", QStringLiteral("-7")},
      {"2.5e3", QStringLiteral("2500.0")},
      {"0.5", QStringLiteral("0.5")},
      {"18446744073709551615", QStringLiteral("18446744073709551615")},
      {"\"\\u30ec\\u30b8\"", QStringLiteral("レジ")},
      {"[1, \"a\"]", QStringLiteral("[1,\"a\"]")},
  };
  for (const Case& c : cases) {
    const std::string json =
        std::string(R"({"createdAt":"2025-11-17","scores":{},"tags":[)") + c.element + "]}";
    EXPECT_EQ(recordFromText(json.c_str()).tags(), QStringList{c.text}) << c.element;
  }
  EXPECT_EQ(recordFromText(R"({"createdAt":"2025-11-17","scores":{},"tags":[1,true]})").tags(),
            (QStringList{QStringLiteral("1"), QStringLiteral("true")}));
}

TEST(CheckinRecordTest, CreatedAtWithAZoneIsUtcAndWithoutOneIsLocal) {
  const CheckinRecord utc =
      recordFromText(R"({"createdAt":"2025-11-17T09:05:03Z","scores":{},"tags":[]})");
  EXPECT_EQ(utc.createdAt(), DateTime::utc(2025, 11, 17, 9, 5, 3));
  EXPECT_EQ(utc.toJson()["createdAt"], "2025-11-17T09:05:03.000Z");

  const CheckinRecord local =
      recordFromText(R"({"createdAt":"2025-11-17 09:05","scores":{},"tags":[]})");
  EXPECT_EQ(local.createdAt(), DateTime::local(2025, 11, 17, 9, 5, 0));
  EXPECT_EQ(local.toJson()["createdAt"], "2025-11-17T09:05:00.000");
}

TEST(CheckinRecordTest, ToJsonHoldsExactlyThreeMembersInOrder) {
  const CheckinRecord record(
      DateTime::local(2025, 11, 17, 9, 5, 3, 120000),
      ScoreMap{{QStringLiteral("stock"), 2.0}, {QStringLiteral("attitude"), 5.0}},
      {QStringLiteral("朝"), QStringLiteral("レジ")});
  const Json json = record.toJson();
  const Json expected = Json::parse(
      R"({"createdAt":"2025-11-17T09:05:03.120","scores":{"stock":2.0,"attitude":5.0},"tags":["朝","レジ"]})");
  EXPECT_EQ(json.dump(), expected.dump());
  ASSERT_TRUE(json["scores"]["stock"].is_number_float());
}

TEST(CheckinRecordTest, FromJsonIgnoresOtherMembersAndKeepsScoreOrder) {
  const CheckinRecord record = recordFromText(
      R"({"extra":1,"tags":["x"],"scores":{"b":1,"a":2,"b":3},"createdAt":"2025-11-17T09:05:03.5"})");
  EXPECT_EQ(record.scores().keys(), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
  EXPECT_EQ(record.scores().value(QStringLiteral("b")), 3.0);
  EXPECT_EQ(record.createdAt().microsecond(), 500000);
}

enum class Kind { Type, Format };

TEST(CheckinRecordTest, FromJsonFailsWithTheErrorOfTheFirstBadMember) {
  struct Case {
    const char* json;
    Kind kind;
  };
  const Case cases[] = {
      {R"({"createdAt":"2025-11-17","scores":{}})", Kind::Type},
      {R"({"scores":{},"tags":[]})", Kind::Type},
      {R"({"createdAt":"2025-11-17","tags":[]})", Kind::Type},
      {R"({"createdAt":20251117,"scores":{},"tags":[]})", Kind::Type},
      {R"({"createdAt":null,"scores":{},"tags":[]})", Kind::Type},
      {R"({"createdAt":"2025-11-17","scores":[],"tags":[]})", Kind::Type},
      {R"({"createdAt":"2025-11-17","scores":{"a":"3"},"tags":[]})", Kind::Type},
      {R"({"createdAt":"2025-11-17","scores":{"a":null},"tags":[]})", Kind::Type},
      {R"({"createdAt":"2025-11-17","scores":{},"tags":{}})", Kind::Type},
      {R"({"createdAt":"2025-11-17","scores":{},"tags":"a"})", Kind::Type},
      {R"({"createdAt":"yesterday","scores":{},"tags":[]})", Kind::Format},
      {R"({"createdAt":"2025-02-30","scores":{},"tags":[]})", Kind::Format},
      // "createdAt" is checked first, then "scores", then "tags".
      {R"({"createdAt":"yesterday","scores":[]})", Kind::Format},
      {R"({"createdAt":"2025-11-17","scores":{"a":true}})", Kind::Type},
      {R"({"tags":{},"scores":[],"createdAt":"yesterday"})", Kind::Format},
      {R"({"tags":{},"createdAt":"2025-11-17","scores":{"a":1,"b":[]}})", Kind::Type},
      {R"({"createdAt":"2025-11-17","scores":{"a":1,"a":null},"tags":[]})", Kind::Type},
      {R"([])", Kind::Type},
  };
  for (const Case& c : cases) {
    try {
      recordFromText(c.json);
      ADD_FAILURE() << "accepted " << c.json;
    } catch (const RecordTypeError& e) {
      EXPECT_EQ(c.kind, Kind::Type) << c.json << ": " << e.what();
    } catch (const RecordFormatError& e) {
      EXPECT_EQ(c.kind, Kind::Format) << c.json << ": " << e.what();
    }
  }
}

TEST(CheckinRecordTest, DecodeListFailsWholeOnAnyBadText) {
  const std::string valid = R"({"createdAt":"2025-11-17","scores":{},"tags":[]})";
  struct Case {
    std::string text;
    Kind kind;
  };
  const Case cases[] = {
      {"", Kind::Format},
      {"not json", Kind::Format},
      {"[", Kind::Format},
      {"[" + valid + ",]", Kind::Format},
      {"[" + valid + "] x", Kind::Format},
      {"[01]", Kind::Format},
      {"['a']", Kind::Format},
      {"[NaN]", Kind::Format},
      {"[1e400]", Kind::Format},
      {"[\"tab\there\"]", Kind::Format},
      {"[\"\\x\"]", Kind::Format},
      {"[\"\\u12\"]", Kind::Format},
      {std::string(100000, '[') + std::string(100000, ']'), Kind::Format},
      {"{}", Kind::Type},
      {"\"[]\"", Kind::Type},
      {"[" + valid + ",5]", Kind::Type},
      {"[" + valid + ",[]]", Kind::Type},
      {"[" + valid + R"(,{"createdAt":"2025-11-17","scores":{}}])", Kind::Type},
      {"[" + valid + R"(,{"createdAt":"someday","scores":{},"tags":[]}])", Kind::Format},
      // A text that isn't JSON is a format error, even after an element of the wrong type.
      {"[" + valid + ",5,{]", Kind::Format},
      {"[" + valid + R"(,{"createdAt":1,"scores":{},"tags":[]}] x)", Kind::Format},
      {"{} x", Kind::Format},
  };
  for (const Case& c : cases) {
    const std::string shown = c.text.substr(0, 80);
    try {
      CheckinRecord::decodeList(QString::fromStdString(c.text));
      ADD_FAILURE() << "accepted " << shown;
    } catch (const RecordTypeError& e) {
      EXPECT_EQ(c.kind, Kind::Type) << shown << ": " << e.what();
    } catch (const RecordFormatError& e) {
      EXPECT_EQ(c.kind, Kind::Format) << shown << ": " << e.what();
    }
  }
}

TEST(CheckinRecordTest, RepeatedMembersKeepTheirFirstPlaceAndTheirLastValue) {
  const std::vector<CheckinRecord> records = decodeBothWays(QStringLiteral(
      R"([{"createdAt":5,"tags":"t","scores":{"a":"x","b":1,"a":2},"createdAt":"2025-11-17",)"
      R"("scores":{"c":null,"d":3,"c":4,"d":5},"tags":["x"]}])"));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].createdAt(), DateTime::local(2025, 11, 17));
  EXPECT_EQ(records[0].scores(),
            (ScoreMap{{QStringLiteral("c"), 4.0}, {QStringLiteral("d"), 5.0}}));
  EXPECT_EQ(records[0].tags(), QStringList{QStringLiteral("x")});
}

TEST(CheckinRecordTest, FromJsonRefusesANumberThatJsonCannotHold) {
  Json json = Json::parse(R"({"createdAt":"2025-11-17","scores":{"a":1.0},"tags":[]})");
  json["scores"]["a"] = std::nan("");
  EXPECT_THROW(CheckinRecord::fromJson(json), RecordFormatError);
}

TEST(CheckinRecordTest, AverageIsTheMeanOfTheScores) {
  struct Case {
    ScoreMap scores;
    double average;
  };
  const Case cases[] = {
      {ScoreMap{}, 0.0},
      {ScoreMap{{QStringLiteral("a"), 4.5}}, 4.5},
      {ScoreMap{{QStringLiteral("a"), 3.0}, {QStringLiteral("b"), 4.0}}, 3.5},
      {ScoreMap{{QStringLiteral("a"), 1.0},
                {QStringLiteral("b"), 2.0},
                {QStringLiteral("c"), 2.0},
                {QStringLiteral("d"), 5.0}},
       2.5},
  };
  for (const Case& c : cases) {
    const CheckinRecord record(DateTime::local(2025, 1, 1), c.scores, {});
    EXPECT_DOUBLE_EQ(record.average(), c.average) << c.scores.size() << " scores";
  }
}

TEST(CheckinRecordTest, RecordsSurviveTheListToTheMicrosecond) {
  const std::vector<CheckinRecord> records = {
      CheckinRecord(DateTime::local(2025, 11, 17, 9, 5, 3, 120456),
                    ScoreMap{{QStringLiteral("prep"), 2.0}, {QStringLiteral("attitude"), 4.0}},
                    {QStringLiteral("b"), QStringLiteral("a")}),
      CheckinRecord(DateTime::utc(123456, 1, 2, 3, 4, 5, 6), ScoreMap{}, {QStringLiteral("")}),
      CheckinRecord(DateTime::local(-12345, 6, 7, 8, 9, 10, 999999),
                    ScoreMap{{QStringLiteral("x"), 1.0}}, {}),
  };
  EXPECT_EQ(decodeBothWays(CheckinRecord::encodeList(records)), records);
}

TEST(CheckinRecordTest, EncodeListWritesTheJsonOfEachRecord) {
  QString expected = QStringLiteral("[");
  for (const CheckinRecord& record : fixtureRecords()) {
    if (expected.size() > 1) {
      expected += QLatin1Char(',');
    }
    expected += morv::json::write(record.toJson());
  }
  expected += QLatin1Char(']');
  EXPECT_EQ(CheckinRecord::encodeList(fixtureRecords()), expected);
}

TEST(CheckinRecordTest, ManyDistinctTextsAndRepeatedKeysReadAlikeBothWays) {
  // More distinct keys and tags than the list reader shares, and a key given twice.
  QString text = QStringLiteral("[");
  for (int i = 0; i < 40; ++i) {
    if (i > 0) {
      text += QLatin1Char(',');
    }
    text += QStringLiteral(R"({"createdAt":"2025-11-17T09:%1:00.000","scores":{"k%1":1.0,"a":2.5,)"
                           R"("k%1":4.0,"b":-3.25e-2},"tags":["t%1","x","t%2"]})")
                .arg(i % 60, 2, 10, QLatin1Char('0'))
                .arg(i + 100);
  }
  text += QLatin1Char(']');
  const std::vector<CheckinRecord> records = decodeBothWays(text);
  ASSERT_EQ(records.size(), 40u);
  EXPECT_EQ(records[7].scores().keys(),
            (QStringList{QStringLiteral("k07"), QStringLiteral("a"), QStringLiteral("b")}));
  EXPECT_EQ(records[7].scores().value(QStringLiteral("k07")), 4.0);
  EXPECT_EQ(records[39].tags(),
            (QStringList{QStringLiteral("t39"), QStringLiteral("x"), QStringLiteral("t139")}));
}

TEST(CheckinRecordTest, PrependToListGivesWhatEncodeListGives) {
  const CheckinRecord newest(DateTime::local(2026, 1, 5, 7, 3, 0, 5),
                             ScoreMap{{QStringLiteral("attitude"), 5.0}}, {QStringLiteral("朝")});
  const auto one = [](const char* createdAt, const char* scores, const char* tags) {
    return QStringLiteral(R"({"createdAt":"%1","scores":{%2},"tags":[%3]})")
        .arg(QString::fromUtf8(createdAt), QString::fromUtf8(scores), QString::fromUtf8(tags));
  };
  const QString canonical = CheckinRecord::encodeList(
      {CheckinRecord(DateTime::utc(-12345, 6, 7, 8, 9, 10, 999999),
                     ScoreMap{{QStringLiteral("prep"), 2.0}, {QStringLiteral("attitude"), 0.1}},
                     {QStringLiteral("レジ"), QStringLiteral("レジ")}),
       CheckinRecord(DateTime::local(2025, 11, 17, 9, 5, 3), ScoreMap{}, {})});
  const QString valid[] = {
      QStringLiteral("[]"),
      QStringLiteral(" [ ] "),
      canonical,
      CheckinRecord::encodeList(fixtureRecords()),
      "[" + one("2025-11-17T09:05:03.120", R"("a":4.5,"b":0.30000000000000004,"c":-0.0)", "") +
          "," + one("+123456-01-02T03:04:05.000006Z", R"("x":1e+21)", R"("レジ","😀")") + "]",
      // Readable, but not as encodeList writes it.
      "[" + one("2025-11-17T09:05:03.120", R"("a":3)", "") + "]",
      "[" + one("2025-11-17T09:05:03.120", R"("a":3.50)", "") + "]",
      "[" + one("2025-11-17T09:05:03.120", R"("a":1E5)", "") + "]",
      "[" + one("2025-11-17T09:05:03.120", R"("a":1e21)", "") + "]",
      "[" + one("2025-11-17T09:05:03.120", R"("a":0.0000001)", "") + "]",
      "[" + one("2025-11-17T09:05:03.120", R"("a":1.0,"b":2.0,"a":3.0)", "") + "]",
      "[" + one("2025-11-17", R"("a":1.0)", "") + "]",
      "[" + one("2025-11-17T09:05:03.120000", R"("a":1.0)", "") + "]",
      "[" + one("2025-11-17T09:05:03+09:00", R"("a":1.0)", "") + "]",
      "[" + one("2025-11-17T09:05:03.120", "", R"("レジ")") + "]",
      "[" + one("2025-11-17T09:05:03.120", "", R"(1,true)") + "]",
      QString("[" + one("2025-11-17T09:05:03.120", "", R"("a#")") + "]")
          .replace(u'#', QChar(0xdc00)),
      "[" + one("2025-11-17T09:05:03.120", "", R"("a\/b","\u0041","\u0008","\u000C")") + "]",
      "[" + one("2025-11-17T09:05:03.120", "", R"("\ud83d\ude00","\uDC00")") + "]",
      "[" + one("2025-11-17T09:05:03.120", R"("\u0061":1.0)", R"("\"\\\b\u0001")") + "]",
      "[" + one("2025-11-17T09:05:03.120", R"("a":1.0)", "") + ", " +
          one("2025-11-17T09:05:03.120", R"("a":1.0)", "") + "]",
      QStringLiteral(R"([{"createdAt":"2025-11-17T09:05:03.120", "scores":{},"tags":[]}])"),
      QStringLiteral(R"([{"createdAt":"2025-11-17T09:05:03.120","scores":{},"tags":[]}])") +
          QStringLiteral("\n"),
      QStringLiteral(R"([{"createdAt":"2025-11-17T09:05:03.120","tags":[],"scores":{}}])"),
      QStringLiteral(R"([{"tags":[],"scores":{},"createdAt":"2025-11-17T09:05:03.120"}])"),
      QStringLiteral(R"([{"createdAt":"2025-11-17T09:05:03.120","scores":{},"tags":[],"x":1}])"),
  };
  for (const QString& text : valid) {
    std::vector<CheckinRecord> expected = CheckinRecord::decodeList(text);
    expected.insert(expected.begin(), newest);
    EXPECT_EQ(morv::record_list::prepend(newest, text), CheckinRecord::encodeList(expected))
        << text.toStdString();
  }

  const QString invalid[] = {
      QStringLiteral("oops"),
      QStringLiteral("[1]"),
      "[" + one("2025-11-17T09:05:03.120", R"("a":1.0)", "") + ",]",
      "[" + one("2025-13-17T09:05:03.120", R"("a":1.0)", "") + "]",
      QStringLiteral(R"([{"createdAt":"2025-11-17T09:05:03.120","scores":{}}])"),
  };
  for (const QString& text : invalid) {
    EXPECT_THROW(morv::record_list::prepend(newest, text), morv::RecordError) << text.toStdString();
  }
}

TEST(ScoreMapTest, SettingAKeyAgainKeepsItsPlace) {
  ScoreMap scores{
      {QStringLiteral("a"), 1.0}, {QStringLiteral("b"), 2.0}, {QStringLiteral("a"), 3.0}};
  scores.set(QStringLiteral("c"), 4.0);
  scores.set(QStringLiteral("b"), 5.0);
  EXPECT_EQ(scores.keys(),
            (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
  EXPECT_EQ(scores.value(QStringLiteral("a")), 3.0);
  EXPECT_EQ(scores.value(QStringLiteral("b")), 5.0);
  EXPECT_EQ(scores.value(QStringLiteral("z")), std::nullopt);
}

}  // namespace

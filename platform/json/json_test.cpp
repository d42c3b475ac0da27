#include "json/reader.h"
#include "json/value.h"
#include "json/writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using morv::json::Kind;
using morv::json::LoneSurrogates;
using morv::json::Reader;
using morv::json::SyntaxError;
using morv::json::UnwritableError;
using morv::json::Utf16Writer;
using morv::json::Utf8Writer;
using Json = nlohmann::ordered_json;

QString lone(char16_t unit) {
  return QString(QChar(unit));
}

// Every kind of character a text can hold: what needs an escape, what doesn't, what isn't ASCII.
QString awkwardText() {
  return QStringLiteral("a\"b\\c/d\b\t\n\f\r\x01\x1f\x7f é レジ 😀 ") + lone(0xd800) +
         QStringLiteral("x") + lone(0xdfff);
}

const char kAwkwardWritten[] = R"("a\"b\\c/d\b\t\n\f\r\u0001\u001f)"
                               "\x7f é レジ 😀 "
                               R"(\ud800x\udfff")";

// Reads the whole of `text` as one value and tells whether it was in the written form.
bool isWrittenForm(const QString& text) {
  Reader reader(text, {LoneSurrogates::allowed, true});
  morv::json::readValue<Json>(reader);
  reader.finish();
  return reader.isWrittenForm();
}

// Writes one value that holds every kind of JSON value.
template <class Writer>
void writeSample(Writer& writer) {
  writer.beginObject();
  writer.name(QStringLiteral("text"));
  writer.string(awkwardText().remove(lone(0xd800)).remove(lone(0xdfff)));
  writer.name(QStringLiteral("list"));
  writer.beginArray();
  writer.number(3.0);
  writer.number(-0.5);
  writer.integer(-7);
  writer.unsignedInteger(18446744073709551615u);
  writer.boolean(true);
  writer.null();
  writer.beginObject();
  writer.endObject();
  writer.beginArray();
  writer.endArray();
  writer.endArray();
  writer.endObject();
}

TEST(JsonWriterTest, WritesOneCompactFormInUtf16AndUtf8Alike) {
  QString utf16;
  Utf16Writer toUtf16(utf16);
  writeSample(toUtf16);
  QByteArray utf8;
  Utf8Writer toUtf8(utf8);
  writeSample(toUtf8);
  const QString expected =
      QStringLiteral(R"({"text":"a\"b\\c/d\b\t\n\f\r\u0001\u001f)"
                     "\x7f é レジ 😀 x"
                     R"(","list":[3.0,-0.5,-7,18446744073709551615,true,null,{},[]]})");
  EXPECT_EQ(utf16, expected);
  EXPECT_EQ(utf8, expected.toUtf8());
}

TEST(JsonWriterTest, UnpairedSurrogatesAreEscapedOrRefused) {
  QString text;
  Utf16Writer allowed(text);
  allowed.string(awkwardText());
  EXPECT_EQ(text.toStdString(), kAwkwardWritten);

  QByteArray bytes;
  Utf8Writer refused(bytes, LoneSurrogates::refused);
  refused.beginArray();
  refused.string(QStringLiteral("kept"));
  EXPECT_THROW(refused.string(QStringLiteral("x") + lone(0xdc00)), UnwritableError);
  EXPECT_THROW(refused.name(lone(0xd800)), UnwritableError);
  EXPECT_EQ(bytes, R"(["kept")") << "a refused text leaves what was written before it";
  refused.string(QStringLiteral("then"));
  refused.endArray();
  EXPECT_EQ(bytes, R"(["kept","then"])");
}

TEST(JsonWriterTest, NumbersThatAreNotFiniteAreRefused) {
  QString text;
  Utf16Writer writer(text);
  writer.beginArray();
  const double kNotFinite[] = {std::nan(""), HUGE_VAL, -HUGE_VAL};
  for (const double value : kNotFinite) {
    EXPECT_THROW(writer.number(value), UnwritableError) << value;
  }
  writer.endArray();
  EXPECT_EQ(text, QStringLiteral("[]"));
}

TEST(JsonReaderTest, ReadsValueByValueAndUnescapes) {
  const QString text = QStringLiteral(
      " { \"a\" : [ 1 , -2.5e1, true, false, null, \"x\" ] , \"b\\u0041\":{}, \"c\":[] } ");
  Reader reader(text);
  EXPECT_EQ(reader.peek(), Kind::object);
  reader.beginObject();
  ASSERT_EQ(reader.nextMember(), QStringView(u"a"));
  reader.beginArray();
  ASSERT_TRUE(reader.nextElement());
  const morv::json::Number one = reader.readNumber();
  EXPECT_TRUE(one.integral);
  EXPECT_EQ(one.value, 1.0);
  ASSERT_TRUE(reader.nextElement());
  const morv::json::Number other = reader.readNumber();
  EXPECT_FALSE(other.integral);
  EXPECT_EQ(other.text, QStringView(u"-2.5e1"));
  EXPECT_EQ(other.value, -25.0);
  ASSERT_TRUE(reader.nextElement());
  EXPECT_TRUE(reader.readBoolean());
  ASSERT_TRUE(reader.nextElement());
  EXPECT_FALSE(reader.readBoolean());
  ASSERT_TRUE(reader.nextElement());
  EXPECT_EQ(reader.peek(), Kind::null);
  reader.readNull();
  ASSERT_TRUE(reader.nextElement());
  EXPECT_EQ(reader.readString(), QStringView(u"x"));
  EXPECT_FALSE(reader.nextElement());
  EXPECT_EQ(reader.nextMember(), QStringView(u"bA"));
  reader.skipValue();
  EXPECT_EQ(reader.nextMember(), QStringView(u"c"));
  reader.skipValue();
  EXPECT_EQ(reader.nextMember(), std::nullopt);
  reader.finish();
  EXPECT_FALSE(reader.isWrittenForm());
}

TEST(JsonReaderTest, ReadsBackWhatTheWriterWroteAndKnowsItsForm) {
  const QString texts[] = {awkwardText(), QString(), QStringLiteral("plain"),
                           QStringLiteral("😀") + lone(0xdbff)};
  for (const QString& original : texts) {
    QString text;
    Utf16Writer writer(text);
    writer.string(original);
    Reader reader(text, {LoneSurrogates::allowed, true});
    EXPECT_EQ(reader.readString(), original) << text.toStdString();
    reader.finish();
    EXPECT_TRUE(reader.isWrittenForm()) << text.toStdString();
  }
}

TEST(JsonReaderTest, TellsTextsInAnotherFormFromTheWrittenOne) {
  struct Case {
    QString text;
    bool written;
  };
  const Case cases[] = {
      {QStringLiteral(R"({"a":[1.0,"b",true,null,{}],"c":-0.5})"), true},
      {QStringLiteral(R"(["\"\\\b\t\n\f\r\u0000\u001f\ud800"])"), true},
      {QStringLiteral(R"(["\udfffx\udbff"])"), true},
      {QStringLiteral(R"({"a": 1.0})"), false},
      {QStringLiteral("[1.0\n]"), false},
      {QStringLiteral(R"(["a\/b"])"), false},
      {QStringLiteral(R"(["\u0041"])"), false},
      {QStringLiteral(R"(["\u0008"])"), false},
      {QStringLiteral(R"(["\u000C"])"), false},
      {QStringLiteral(R"(["\u001F"])"), false},
      {QStringLiteral(R"(["\uD800"])"), false},
      {QStringLiteral(R"(["\ud83d\ude00"])"), false},
      {QStringLiteral("[\"") + lone(0xd800) + QStringLiteral("\"]"), false},
      {QStringLiteral("[3]"), false},
      {QStringLiteral("[3.50]"), false},
      {QStringLiteral("[1E5]"), false},
      {QStringLiteral("[1e21]"), false},
      {QStringLiteral("[0.0000001]"), false},
      {QStringLiteral("[1e+21,1.5e-7,0.000001,100000000000000000000.0,-0.0]"), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isWrittenForm(c.text), c.written) << c.text.toStdString();
  }
}

TEST(JsonReaderTest, BothFormsOfAControlCharacterReadAlike) {
  for (const char* text : {R"(["\b\f"])", R"(["\u0008\u000c"])", R"(["\u0008\f"])"}) {
    const QString json = QString::fromLatin1(text);
    Reader reader(json);
    reader.beginArray();
    ASSERT_TRUE(reader.nextElement());
    EXPECT_EQ(reader.readString(), QStringView(u"\b\f")) << text;
  }
}

TEST(JsonReaderTest, RefusedSurrogatesFailTheRead) {
  const QString texts[] = {QStringLiteral(R"("a\ud800")"), QStringLiteral(R"("\udc00\ud800")"),
                           QStringLiteral("\"") + lone(0xdc00) + QStringLiteral("\"")};
  for (const QString& text : texts) {
    Reader reader(text, {LoneSurrogates::refused, false});
    EXPECT_THROW(reader.readString(), SyntaxError) << text.toStdString();
  }
  const QString escapedPair = QStringLiteral(R"("\ud83d\ude00")");
  Reader pair(escapedPair, {LoneSurrogates::refused, false});
  EXPECT_EQ(pair.readString(), QStringLiteral("😀"));
}

TEST(JsonReaderTest, AnythingButOneJsonValueFailsWithItsOffset) {
  struct Case {
    const char* text;
    const char* offset;
  };
  const Case cases[] = {
      {"", "at offset 0"},
      {"  ", "at offset 2"},
      {"[1,]", "at offset 3"},
      {"[1 2]", "at offset 3"},
      {"{\"a\" 1}", "at offset 5"},
      {"{\"a\":1,}", "at offset 7"},
      {"{1:2}", "at offset 1"},
      {"[01]", "at offset 2"},
      {"[-]", "at offset 2"},
      {"[1.]", "at offset 3"},
      {"[1e]", "at offset 3"},
      {"[1e400]", "at offset 1"},
      {"[tru]", "at offset 1"},
      {"[\"a", "at offset 3"},
      {"[\"\t\"]", "at offset 2"},
      {"[\"\\x\"]", "at offset 3"},
      {"[\"\\u12g4\"]", "at offset 6"},
      {"[1] 2", "at offset 4"},
      {"'a'", "at offset 0"},
  };
  for (const Case& c : cases) {
    try {
      morv::json::parse(QString::fromLatin1(c.text));
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const SyntaxError& e) {
      EXPECT_NE(std::string(e.what()).find(c.offset), std::string::npos)
          << c.text << ": " << e.what();
    }
  }
}

TEST(JsonReaderTest, NestingIsLimitedTo512Levels) {
  const auto nested = [](int levels) {
    return QString(levels, QLatin1Char('[')) + QString(levels, QLatin1Char(']'));
  };
  EXPECT_NO_THROW(morv::json::parse(nested(512)));
  EXPECT_THROW(morv::json::parse(nested(513)), SyntaxError);
  const QString deep = nested(100000);
  Reader reader(deep);
  EXPECT_THROW(reader.skipValue(), SyntaxError);
}

TEST(JsonValueTest, ValuesKeepTheirKindsAndTheFirstPlaceOfARepeatedName) {
  const Json value = morv::json::parse(QStringLiteral(
      R"({"b":1,"a":-1,"b":18446744073709551615,"c":18446744073709551616,"d":1.0,"e":-0})"));
  EXPECT_EQ(value.dump(), R"({"b":18446744073709551615,"a":-1,"c":1.8446744073709552e+19,)"
                          R"("d":1.0,"e":0})");
  EXPECT_TRUE(value["b"].is_number_unsigned());
  EXPECT_TRUE(value["a"].is_number_integer());
  EXPECT_TRUE(value["c"].is_number_float());
  EXPECT_TRUE(value["d"].is_number_float());

  const QString text = QStringLiteral(R"({"z":[1,{"y":2,"x":3}],"a":"\u00e9"})");
  Reader reader(text);
  const nlohmann::json sorted = morv::json::readValue<nlohmann::json>(reader);
  QByteArray bytes;
  Utf8Writer writer(bytes);
  morv::json::writeValue(writer, sorted);
  EXPECT_EQ(bytes, R"({"a":"é","z":[1,{"x":3,"y":2}]})");
}

TEST(JsonValueTest, TextsSurviveAsWtf8) {
  const QString text = awkwardText();
  EXPECT_EQ(morv::json::fromWtf8(morv::json::toWtf8(text)), text);
  EXPECT_EQ(morv::json::toWtf8(QStringLiteral("é😀")), "é😀");
  EXPECT_EQ(morv::json::write(Json(morv::json::toWtf8(text))).toStdString(), kAwkwardWritten);
  EXPECT_EQ(morv::json::fromWtf8("a\xff"), QStringLiteral("a\uFFFD"));
}

}  // namespace

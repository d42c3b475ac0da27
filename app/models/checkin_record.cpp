#include "models/checkin_record.h"

#include "models/json_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

namespace morv {
namespace detail {

// The primitives that both readers of the list's own layout share: literal text, texts without
// escapes, and numbers.
class ListScanner {
 protected:
  explicit ListScanner(QStringView text)
      : begin_(text.utf16()), p_(text.utf16()), end_(text.utf16() + text.size()) {}

  bool take(std::u16string_view literal) {
    if (static_cast<std::size_t>(end_ - p_) < literal.size()) {
      return false;
    }
    // A plain loop: the literals are short, and most are one character.
    for (std::size_t i = 0; i < literal.size(); ++i) {
      if (p_[i] != literal[i]) {
        return false;
      }
    }
    p_ += literal.size();
    return true;
  }

  // A quoted text without escapes or control characters.
  std::optional<QStringView> plainString() {
    if (!take(u"\"")) {
      return std::nullopt;
    }
    const char16_t* start = p_;
    for (; p_ != end_; ++p_) {
      const char16_t c = *p_;
      if (c == u'"') {
        return QStringView(start, p_++);
      }
      if (c == u'\\' || c < 0x20) {
        return std::nullopt;
      }
    }
    return std::nullopt;
  }

  std::optional<double> number() {
    const char16_t* start = p_;
    const auto isDigit = [this] { return p_ != end_ && *p_ >= u'0' && *p_ <= u'9'; };
    const bool negative = p_ != end_ && *p_ == u'-';
    if (negative) {
      ++p_;
    }
    if (!isDigit() || (*p_ == u'0' && p_ + 1 != end_ && p_[1] >= u'0' && p_[1] <= u'9')) {
      return std::nullopt;
    }
    std::uint64_t mantissa = 0;
    int digits = 0;
    int fractionDigits = 0;
    for (; isDigit(); ++p_, ++digits) {
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p_ - u'0');
    }
    const bool point = p_ != end_ && *p_ == u'.';
    if (point) {
      ++p_;
      if (!isDigit()) {
        return std::nullopt;
      }
      for (; isDigit(); ++p_, ++digits, ++fractionDigits) {
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p_ - u'0');
      }
    }
    const bool exponent = p_ != end_ && (*p_ == u'e' || *p_ == u'E');
    if (!exponent && digits <= 15) {
      if (!point && mantissa == 0) {
        return 0.0;  // "-0" is the whole number 0, as the general reader takes it
      }
      // Both operands are exact, so the one rounding of the division gives the nearest double.
      static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
      const double magnitude = static_cast<double>(mantissa) / kPowers[fractionDigits];
      return negative ? -magnitude : magnitude;
    }
    if (exponent) {
      ++p_;
      if (p_ != end_ && (*p_ == u'+' || *p_ == u'-')) {
        ++p_;
      }
      if (!isDigit()) {
        return std::nullopt;
      }
      while (isDigit()) {
        ++p_;
      }
    }
    const std::string ascii(start, p_);
    double value = 0;
    const auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (result.ec != std::errc() || !std::isfinite(value)) {
      return std::nullopt;
    }
    return value;
  }

  const char16_t* begin_;
  const char16_t* p_;
  const char16_t* end_;
};

// Reads the list in exactly the layout that encodeList writes, without building JSON values on the
// way: every screen that lists the records pays for this read. It gives up (nothing) on anything
// else, escapes included, and decodeList then takes the general path, so results and errors never
// depend on which path read the text.
class RecordListReader : ListScanner {
 public:
  explicit RecordListReader(QStringView text) : ListScanner(text) {}

  std::optional<std::vector<CheckinRecord>> read() {
    std::vector<CheckinRecord> records;
    records.reserve(static_cast<std::size_t>((end_ - begin_) / 200));
    if (!take(u"[")) {
      return std::nullopt;
    }
    if (!take(u"]")) {
      do {
        std::optional<CheckinRecord> record = readRecord();
        if (!record) {
          return std::nullopt;
        }
        records.push_back(std::move(*record));
      } while (take(u","));
      if (!take(u"]")) {
        return std::nullopt;
      }
    }
    if (p_ != end_) {
      return std::nullopt;
    }
    return records;
  }

 private:
  // Item keys and tags repeat in every record: each distinct text is made once and shared.
  static constexpr std::size_t kMaxShared = 64;

  static bool sameText(const QString& known, QStringView text) {
    return known.size() == text.size() &&
           std::memcmp(known.utf16(), text.utf16(),
                       static_cast<std::size_t>(text.size()) * sizeof(char16_t)) == 0;
  }

  // The shared copy of `text` and its index, guessing first that it is the text last seen in the
  // same `slot`; the index is -1 once too many distinct texts were seen (the copy is then new).
  std::pair<QString, int> shared(QStringView text, std::vector<int>& lastInSlot, std::size_t slot) {
    if (slot < lastInSlot.size() && lastInSlot[slot] >= 0) {
      const int guess = lastInSlot[slot];
      if (sameText(known_[static_cast<std::size_t>(guess)], text)) {
        return {known_[static_cast<std::size_t>(guess)], guess};
      }
    }
    int index = -1;
    for (std::size_t i = 0; i < known_.size(); ++i) {
      if (sameText(known_[i], text)) {
        index = static_cast<int>(i);
        break;
      }
    }
    if (index < 0) {
      if (known_.size() == kMaxShared) {
        return {text.toString(), -1};
      }
      known_.push_back(text.toString());
      index = static_cast<int>(known_.size() - 1);
    }
    if (slot >= lastInSlot.size()) {
      lastInSlot.resize(slot + 1, -1);
    }
    lastInSlot[slot] = index;
    return {known_[static_cast<std::size_t>(index)], index};
  }

  std::optional<CheckinRecord> readRecord() {
    if (!take(u"{\"createdAt\":")) {
      return std::nullopt;
    }
    const std::optional<QStringView> createdAtText = plainString();
    if (!createdAtText) {
      return std::nullopt;
    }
    std::optional<DateTime> createdAt;
    try {
      createdAt = DateTime::parse(*createdAtText);
    } catch (const DateTimeFormatError&) {
      return std::nullopt;
    }

    if (!take(u",\"scores\":{")) {
      return std::nullopt;
    }
    ScoreMap scores;
    scores.entries_.reserve(lastScoreCount_);
    if (!take(u"}")) {
      std::uint64_t seen = 0;  // bit i: known_[i] is a key of this record already
      do {
        const std::optional<QStringView> keyText = plainString();
        if (!keyText || !take(u":")) {
          return std::nullopt;
        }
        const std::optional<double> score = number();
        if (!score) {
          return std::nullopt;
        }
        auto [key, index] = shared(*keyText, lastKeyInSlot_, scores.entries_.size());
        const bool repeated = index >= 0 ? (seen >> index & 1) != 0 : scores.contains(key);
        if (repeated) {
          scores.set(key, *score);  // a repeated key keeps its place and takes the last value
        } else {
          scores.entries_.emplace_back(std::move(key), *score);
        }
        if (index >= 0) {
          seen |= std::uint64_t{1} << index;
        }
      } while (take(u","));
      if (!take(u"}")) {
        return std::nullopt;
      }
    }
    lastScoreCount_ = scores.entries_.size();

    if (!take(u",\"tags\":[")) {
      return std::nullopt;
    }
    QStringList tags;
    tags.reserve(static_cast<qsizetype>(lastTagCount_));
    if (!take(u"]")) {
      do {
        const std::optional<QStringView> tag = plainString();
        if (!tag) {
          return std::nullopt;
        }
        tags.append(shared(*tag, lastTagInSlot_, static_cast<std::size_t>(tags.size())).first);
      } while (take(u","));
      if (!take(u"]")) {
        return std::nullopt;
      }
    }
    lastTagCount_ = static_cast<std::size_t>(tags.size());
    if (!take(u"}")) {
      return std::nullopt;
    }
    return CheckinRecord(*createdAt, std::move(scores), std::move(tags));
  }

  std::vector<QString> known_;
  std::vector<int> lastKeyInSlot_;
  std::vector<int> lastTagInSlot_;
  std::size_t lastScoreCount_ = 0;
  std::size_t lastTagCount_ = 0;
};

// Tells whether a text is a valid record list written exactly as encodeList writes it, so that
// decoding it and encoding the records again would give the same text back; builds nothing.
// False means only "not known to be so": the text may still be a valid list in another layout.
class CanonicalListCheck : ListScanner {
 public:
  explicit CanonicalListCheck(QStringView text) : ListScanner(text) {}

  bool holds() {
    if (!take(u"[")) {
      return false;
    }
    if (!take(u"]")) {
      do {
        if (!record()) {
          return false;
        }
      } while (take(u","));
      if (!take(u"]")) {
        return false;
      }
    }
    return p_ == end_;
  }

 private:
  static constexpr std::size_t kMaxKeys = 64;

  // A text that encodeList writes as it is: no escapes, no unpaired surrogate.
  std::optional<QStringView> canonicalString() {
    const std::optional<QStringView> text = plainString();
    if (!text) {
      return std::nullopt;
    }
    const char16_t* q = text->utf16();
    const char16_t* const end = q + text->size();
    for (; q != end; ++q) {
      if ((*q & 0xF800) == 0xD800) {
        if (*q >= 0xDC00 || q + 1 == end || (q[1] & 0xFC00) != 0xDC00) {
          return std::nullopt;
        }
        ++q;
      }
    }
    return text;
  }

  bool canonicalNumber() {
    const char16_t* start = p_;
    const std::optional<double> value = number();
    if (!value) {
      return false;
    }
    const std::size_t length = static_cast<std::size_t>(p_ - start);
    // "4.0", "4.5": one digit, a point and a digit are always the shortest form of their value.
    if (length == 3 && start[0] >= u'0' && start[0] <= u'9' && start[1] == u'.') {
      return true;
    }
    std::u16string written;
    json_text::appendNumber(*value, written);
    return written.size() == length && std::equal(written.begin(), written.end(), start);
  }

  // The index of `key` among the keys seen so far, guessing first the key last seen in `slot`;
  // -1 once too many distinct keys were seen.
  int keyIndex(QStringView key, std::size_t slot) {
    if (slot < lastInSlot_.size()) {
      const int guess = lastInSlot_[slot];
      if (guess >= 0 && keys_[static_cast<std::size_t>(guess)] == key) {
        return guess;
      }
    }
    int index = -1;
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      if (keys_[i] == key) {
        index = static_cast<int>(i);
        break;
      }
    }
    if (index < 0) {
      if (keys_.size() == kMaxKeys) {
        return -1;
      }
      keys_.push_back(key);
      index = static_cast<int>(keys_.size() - 1);
    }
    if (slot >= lastInSlot_.size()) {
      lastInSlot_.resize(slot + 1, -1);
    }
    lastInSlot_[slot] = index;
    return index;
  }

  bool record() {
    if (!take(u"{\"createdAt\":")) {
      return false;
    }
    const std::optional<QStringView> createdAtText = plainString();
    if (!createdAtText) {
      return false;
    }
    try {
      char written[DateTime::kMaxIso8601Length];
      const std::size_t length = DateTime::parse(*createdAtText).writeIso8601(written);
      if (length != static_cast<std::size_t>(createdAtText->size()) ||
          !std::equal(written, written + length, createdAtText->utf16())) {
        return false;
      }
    } catch (const DateTimeFormatError&) {
      return false;
    }

    if (!take(u",\"scores\":{")) {
      return false;
    }
    if (!take(u"}")) {
      std::uint64_t seen = 0;  // a repeated key would be written once: not canonical
      std::size_t slot = 0;
      do {
        const std::optional<QStringView> key = canonicalString();
        if (!key || !take(u":") || !canonicalNumber()) {
          return false;
        }
        const int index = keyIndex(*key, slot++);
        if (index < 0 || (seen >> index & 1) != 0) {
          return false;
        }
        seen |= std::uint64_t{1} << index;
      } while (take(u","));
      if (!take(u"}")) {
        return false;
      }
    }

    if (!take(u",\"tags\":[")) {
      return false;
    }
    if (!take(u"]")) {
      do {
        if (!canonicalString()) {
          return false;
        }
      } while (take(u","));
      if (!take(u"]")) {
        return false;
      }
    }
    return take(u"}");
  }

  std::vector<QStringView> keys_;  // views into the checked text
  std::vector<int> lastInSlot_;
};

}  // namespace detail

namespace {

using Json = nlohmann::ordered_json;

template <std::size_t N>
void putLiteral(std::u16string& out, const char16_t (&literal)[N]) {
  out.append(literal, N - 1);
}

std::string typeName(const Json& value) {
  return value.is_number() ? std::string("number") : std::string(value.type_name());
}

// The member `name` of a record object, which must be there and pass `isWanted`.
template <typename Predicate>
const Json& member(const Json& record, const char* name, Predicate isWanted, const char* wanted) {
  const auto it = record.find(name);
  if (it == record.end()) {
    throw RecordTypeError(std::string("record has no \"") + name + "\"");
  }
  if (!isWanted(*it)) {
    throw RecordTypeError(std::string("record \"") + name + "\" must be " + wanted + ", not a " +
                          typeName(*it));
  }
  return *it;
}

QString tagText(const Json& element) {
  switch (element.type()) {
    case Json::value_t::string:
      return json_text::fromWtf8(element.get_ref<const std::string&>());
    case Json::value_t::boolean:
      return element.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::null:
      return QStringLiteral("null");
    case Json::value_t::number_integer:
      return QString::number(element.get<std::int64_t>());
    case Json::value_t::number_unsigned:
      return QString::number(element.get<std::uint64_t>());
    default:
      return json_text::write(element);
  }
}

// Puts the position of a failing element in front of its message, keeping the error's kind.
template <typename Error>
[[noreturn]] void rethrowForElement(const Error& e, std::size_t index) {
  throw Error("record " + std::to_string(index) + " in the list: " + e.what());
}

}  // namespace

ScoreMap::ScoreMap(std::initializer_list<Entry> entries) {
  for (const Entry& entry : entries) {
    set(entry.first, entry.second);
  }
}

void ScoreMap::set(const QString& key, double score) {
  for (Entry& entry : entries_) {
    if (entry.first == key) {
      entry.second = score;
      return;
    }
  }
  entries_.emplace_back(key, score);
}

std::optional<double> ScoreMap::value(const QString& key) const {
  for (const Entry& entry : entries_) {
    if (entry.first == key) {
      return entry.second;
    }
  }
  return std::nullopt;
}

QStringList ScoreMap::keys() const {
  QStringList keys;
  keys.reserve(static_cast<qsizetype>(entries_.size()));
  for (const Entry& entry : entries_) {
    keys.append(entry.first);
  }
  return keys;
}

CheckinRecord::CheckinRecord(DateTime createdAt, ScoreMap scores, QStringList tags)
    : createdAt_(createdAt), scores_(std::move(scores)), tags_(std::move(tags)) {}

double CheckinRecord::average() const {
  if (scores_.isEmpty()) {
    return 0;
  }
  double sum = 0;
  for (const auto& [key, score] : scores_) {
    sum += score;
  }
  return sum / static_cast<double>(scores_.size());
}

Json CheckinRecord::toJson() const {
  Json scores = Json::object();
  for (const auto& [key, score] : scores_) {
    scores.emplace(json_text::toWtf8(key), score);
  }
  Json tags = Json::array();
  for (const QString& tag : tags_) {
    tags.push_back(json_text::toWtf8(tag));
  }
  Json json = Json::object();
  json.emplace("createdAt", createdAt_.toIso8601String().toStdString());
  json.emplace("scores", std::move(scores));
  json.emplace("tags", std::move(tags));
  return json;
}

CheckinRecord CheckinRecord::fromJson(const Json& json) {
  if (!json.is_object()) {
    throw RecordTypeError("a record must be an object, not a " + typeName(json));
  }

  const Json& createdAtText = member(
      json, "createdAt", [](const Json& v) { return v.is_string(); }, "a string");
  std::optional<DateTime> createdAt;
  try {
    createdAt = DateTime::parse(json_text::fromWtf8(createdAtText.get_ref<const std::string&>()));
  } catch (const DateTimeFormatError& e) {
    throw RecordFormatError(std::string("record \"createdAt\": ") + e.what());
  }

  ScoreMap scores;
  const Json& scoreObject = member(
      json, "scores", [](const Json& v) { return v.is_object(); }, "an object");
  for (const auto& [key, value] : scoreObject.items()) {
    if (!value.is_number()) {
      throw RecordTypeError("record score \"" + key + "\" must be a number, not a " +
                            typeName(value));
    }
    scores.set(json_text::fromWtf8(key), value.get<double>());
  }

  const Json& tagArray = member(
      json, "tags", [](const Json& v) { return v.is_array(); }, "an array");
  QStringList tags;
  tags.reserve(static_cast<qsizetype>(tagArray.size()));
  for (const Json& element : tagArray) {
    tags.append(tagText(element));
  }

  return CheckinRecord(*createdAt, std::move(scores), std::move(tags));
}

std::vector<CheckinRecord> CheckinRecord::decodeList(const QString& text) {
  if (std::optional<std::vector<CheckinRecord>> records = detail::RecordListReader(text).read()) {
    return std::move(*records);
  }
  Json list;
  try {
    list = json_text::parse(text);
  } catch (const json_text::SyntaxError& e) {
    throw RecordFormatError(std::string("record list is not JSON: ") + e.what());
  }
  if (!list.is_array()) {
    throw RecordTypeError("record list must be an array, not a " + typeName(list));
  }
  std::vector<CheckinRecord> records;
  records.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    try {
      records.push_back(fromJson(list[i]));
    } catch (const RecordTypeError& e) {
      rethrowForElement(e, i);
    } catch (const RecordFormatError& e) {
      rethrowForElement(e, i);
    }
  }
  return records;
}

QString CheckinRecord::prependToList(const CheckinRecord& newest, const QString& encodedList) {
  if (!detail::CanonicalListCheck(encodedList).holds()) {
    std::vector<CheckinRecord> records = decodeList(encodedList);
    records.insert(records.begin(), newest);
    return encodeList(records);
  }
  // The stored text is already what encodeList would write for its records: only the new record
  // needs writing, in front of them.
  const QString first = encodeList({newest});
  if (encodedList.size() <= 2) {
    return first;
  }
  QString text;
  text.reserve(first.size() + encodedList.size());
  text += QStringView(first).chopped(1);
  text += QLatin1Char(',');
  text += QStringView(encodedList).mid(1);
  return text;
}

QString CheckinRecord::encodeList(const std::vector<CheckinRecord>& records) {
  // Writes what json_text::write gives for the array of toJson() objects, straight from the
  // records: no JSON values are built on the way.
  std::u16string text;
  text.reserve(records.size() * 280 + 2);
  text += u'[';
  for (std::size_t i = 0; i < records.size(); ++i) {
    const CheckinRecord& record = records[i];
    if (i > 0) {
      text += u',';
    }
    putLiteral(text, u"{\"createdAt\":\"");
    char createdAt[DateTime::kMaxIso8601Length];
    const std::size_t createdAtLength = record.createdAt_.writeIso8601(createdAt);
    text.append(createdAt, createdAt + createdAtLength);
    putLiteral(text, u"\",\"scores\":{");
    bool first = true;
    for (const auto& [key, score] : record.scores_) {
      if (!first) {
        text += u',';
      }
      first = false;
      json_text::appendQuoted(key, text);
      text += u':';
      try {
        json_text::appendNumber(score, text);
      } catch (const json_text::UnwritableError& e) {
        throw RecordFormatError("record " + std::to_string(i) + " can't be encoded: " + e.what());
      }
    }
    putLiteral(text, u"},\"tags\":[");
    for (qsizetype t = 0; t < record.tags_.size(); ++t) {
      if (t > 0) {
        text += u',';
      }
      json_text::appendQuoted(record.tags_[t], text);
    }
    putLiteral(text, u"]}");
  }
  text += u']';
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace morv

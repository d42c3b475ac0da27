#include "models/record_list.h"

#include "json/reader.h"
#include "json/value.h"
#include "json/writer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

namespace morv {
namespace detail {
namespace {

// Item keys and tags repeat in every record: each distinct text is made once and shared.
class TextPool {
 public:
  // For each slot (the n-th key, or the n-th tag, of a record), the index found there last time,
  // which is usually the text found there again.
  using Guesses = std::vector<int>;

  // The index of `text`, which is added while there is room; -1 when the pool is full without it.
  // Indexes are below 64.
  int indexOf(QStringView text, Guesses& guesses, std::size_t slot) {
    if (slot < guesses.size() && guesses[slot] >= 0 &&
        same(texts_[static_cast<std::size_t>(guesses[slot])], text)) {
      return guesses[slot];
    }
    int index = -1;
    for (std::size_t i = 0; i < texts_.size(); ++i) {
      if (same(texts_[i], text)) {
        index = static_cast<int>(i);
        break;
      }
    }
    if (index < 0) {
      if (texts_.size() == kMaxTexts) {
        return -1;
      }
      texts_.push_back(text.toString());
      index = static_cast<int>(texts_.size() - 1);
    }
    if (slot >= guesses.size()) {
      guesses.resize(slot + 1, -1);
    }
    guesses[slot] = index;
    return index;
  }

  const QString& text(int index) const { return texts_[static_cast<std::size_t>(index)]; }

 private:
  static constexpr std::size_t kMaxTexts = 64;

  static bool same(const QString& known, QStringView text) {
    return known.size() == text.size() &&
           std::memcmp(known.constData(), text.data(),
                       static_cast<std::size_t>(text.size()) * sizeof(char16_t)) == 0;
  }

  std::vector<QString> texts_;
};

// Why a record can't be read, and which of the two errors says so.
struct Failure {
  bool isFormat;  // RecordFormatError, else RecordTypeError
  std::string message;
};

[[noreturn]] void raise(const Failure& failure, const std::string& where) {
  if (failure.isFormat) {
    throw RecordFormatError(where + failure.message);
  }
  throw RecordTypeError(where + failure.message);
}

Failure wrongKind(const std::string& what, const char* wanted, json::Kind kind) {
  return {false, what + " must be " + wanted + ", not a " + json::kindName(kind)};
}

}  // namespace

// Reads record lists, and single record objects, with the JSON reader. In `decode` mode it builds
// the records. In `check` mode it builds nothing and only tells whether a text is a valid list
// written exactly as record_list::encode writes it, so that decoding it and encoding the records
// again would give the same text back; at the first thing that isn't, it stops.
class RecordListReader {
 public:
  enum class Mode { decode, check };

  RecordListReader(QStringView text, Mode mode)
      : reader_(text, {json::LoneSurrogates::allowed, mode == Mode::check}),
        building_(mode == Mode::decode) {
    if (building_) {
      records_.reserve(static_cast<std::size_t>(text.size() / 200));
    }
  }

  // Decode mode: the records of the list that is the whole text.
  std::vector<CheckinRecord> list() {
    try {
      const json::Kind kind = reader_.peek();
      if (kind != json::Kind::array) {
        // A text that isn't JSON is a format error, whatever comes first.
        reader_.skipValue();
        reader_.finish();
        raise(wrongKind("record list", "an array", kind), "");
      }
      reader_.beginArray();
      for (std::size_t index = 0; reader_.nextElement(); ++index) {
        if (const std::optional<Failure> failure = readRecord()) {
          while (reader_.nextElement()) {
            reader_.skipValue();
          }
          reader_.finish();
          raise(*failure, "record " + std::to_string(index) + " in the list: ");
        }
      }
      reader_.finish();
    } catch (const json::SyntaxError& e) {
      throw RecordFormatError(std::string("record list is not JSON: ") + e.what());
    }
    return std::move(records_);
  }

  // Decode mode: the record that is the whole text.
  CheckinRecord record() {
    try {
      const std::optional<Failure> failure = readRecord();
      reader_.finish();
      if (failure) {
        raise(*failure, "");
      }
    } catch (const json::SyntaxError& e) {
      throw RecordFormatError(std::string("record is not JSON: ") + e.what());
    }
    return std::move(records_.back());
  }

  // Check mode. False also for a text that isn't a valid list: decoding it tells why.
  bool isWrittenForm() {
    try {
      reader_.beginArray();
      while (reader_.nextElement()) {
        readRecord();
      }
      reader_.finish();
    } catch (const NotWrittenForm&) {
      return false;
    } catch (const json::SyntaxError&) {
      return false;
    }
    return reader_.isWrittenForm();
  }

 private:
  struct NotWrittenForm {};

  // Something that encode wouldn't write: in check mode the answer, in decode mode nothing.
  void notWrittenForm() const {
    if (!building_) {
      throw NotWrittenForm{};
    }
  }

  // Reads the record object that starts next, adding the record to records_ in decode mode. The
  // whole value is read even when it fails, so that a later syntax error still counts first;
  // among its members the first failing one in the order createdAt, scores, tags decides.
  std::optional<Failure> readRecord() {
    if (std::optional<Failure> wrong = expectKind(json::Kind::object, "a record", "an object")) {
      return wrong;
    }
    std::optional<DateTime> createdAt;
    ScoreMap scores;
    QStringList tags;
    // Of each member, in the order that decides: whether it was there, and why it failed.
    struct Member {
      const char* name;
      bool present = false;
      std::optional<Failure> failure;
    };
    Member members[] = {{"createdAt", false, {}}, {"scores", false, {}}, {"tags", false, {}}};
    int read = 0;  // encode writes the three, in this order, and nothing else
    reader_.beginObject();
    while (const std::optional<QStringView> name = reader_.nextMember()) {
      int member = 0;
      if (*name == QStringView(u"createdAt")) {
        member = 0;
        members[member].failure = readCreatedAt(createdAt);
      } else if (*name == QStringView(u"scores")) {
        member = 1;
        members[member].failure = readScores(scores);
      } else if (*name == QStringView(u"tags")) {
        member = 2;
        members[member].failure = readTags(tags);
      } else {
        notWrittenForm();
        reader_.skipValue();
        continue;
      }
      members[member].present = true;
      if (read++ != member) {
        notWrittenForm();
      }
    }
    if (read != 3) {
      notWrittenForm();
    }
    for (const Member& member : members) {
      if (!member.present) {
        return Failure{false, std::string("record has no \"") + member.name + "\""};
      }
      if (member.failure) {
        return member.failure;
      }
    }
    if (building_) {
      records_.emplace_back(*createdAt, std::move(scores), std::move(tags));
    }
    return std::nullopt;
  }

  // Nothing when the value that starts next is of `kind`; else the failure, the value skipped.
  std::optional<Failure> expectKind(json::Kind kind, const char* what, const char* wanted) {
    const json::Kind found = reader_.peek();
    if (found == kind) {
      return std::nullopt;
    }
    notWrittenForm();
    reader_.skipValue();
    return wrongKind(what, wanted, found);
  }

  std::optional<Failure> readCreatedAt(std::optional<DateTime>& createdAt) {
    if (std::optional<Failure> wrong =
            expectKind(json::Kind::string, "record \"createdAt\"", "a string")) {
      return wrong;
    }
    const QStringView text = reader_.readString();
    try {
      createdAt = DateTime::parse(text);
    } catch (const DateTimeFormatError& e) {
      notWrittenForm();
      return Failure{true, std::string("record \"createdAt\": ") + e.what()};
    }
    if (!building_) {
      char written[DateTime::kMaxIso8601Length];
      const std::size_t length = createdAt->writeIso8601(written);
      if (length != static_cast<std::size_t>(text.size()) ||
          !std::equal(written, written + length, text.utf16())) {
        notWrittenForm();
      }
    }
    return std::nullopt;
  }

  std::optional<Failure> readScores(ScoreMap& scores) {
    if (std::optional<Failure> wrong =
            expectKind(json::Kind::object, "record \"scores\"", "an object")) {
      return wrong;
    }
    std::vector<ScoreMap::Entry>& entries = scores.entries_;
    entries.clear();
    entries.reserve(lastScoreCount_);
    notNumbers_.clear();
    std::uint64_t seen = 0;  // bit i: the pool's text i is a key of this record already
    reader_.beginObject();
    for (std::size_t slot = 0; const std::optional<QStringView> keyText = reader_.nextMember();
         ++slot) {
      const int index = pool_.indexOf(*keyText, keyGuesses_, slot);
      QString unpooled;  // a key that the pool has no room for
      bool repeated = false;
      if (index >= 0) {
        repeated = (seen >> index & 1) != 0;
        seen |= std::uint64_t{1} << index;
      } else {
        notWrittenForm();  // too many distinct keys to tell repeats cheaply
        unpooled = keyText->toString();
        repeated = scores.contains(unpooled);
      }
      if (repeated) {
        notWrittenForm();  // encode writes each key once
      }
      const json::Kind valueKind = reader_.peek();
      double score = 0;
      if (valueKind == json::Kind::number) {
        score = reader_.readNumber().value;
      } else {
        notWrittenForm();
        reader_.skipValue();
      }
      if (!building_) {
        continue;
      }
      // A repeated key keeps its place and takes the last value.
      const QString& key = index >= 0 ? pool_.text(index) : unpooled;
      std::size_t place = entries.size();
      if (repeated) {
        place = static_cast<std::size_t>(
            std::find_if(entries.begin(), entries.end(),
                         [&key](const ScoreMap::Entry& e) { return e.first == key; }) -
            entries.begin());
        entries[place].second = score;
      } else {
        entries.emplace_back(key, score);
      }
      if (valueKind != json::Kind::number || !notNumbers_.empty()) {
        std::erase_if(notNumbers_, [place](const auto& bad) { return bad.first == place; });
        if (valueKind != json::Kind::number) {
          notNumbers_.emplace_back(place, valueKind);
        }
      }
    }
    lastScoreCount_ = entries.size();
    if (!notNumbers_.empty()) {
      const auto first = std::min_element(notNumbers_.begin(), notNumbers_.end());
      return wrongKind("record score \"" + entries[first->first].first.toStdString() + "\"",
                       "a number", first->second);
    }
    return std::nullopt;
  }

  std::optional<Failure> readTags(QStringList& tags) {
    if (std::optional<Failure> wrong =
            expectKind(json::Kind::array, "record \"tags\"", "an array")) {
      return wrong;
    }
    tags.clear();
    tags.reserve(static_cast<qsizetype>(lastTagCount_));
    reader_.beginArray();
    for (std::size_t slot = 0; reader_.nextElement(); ++slot) {
      if (reader_.peek() != json::Kind::string) {
        notWrittenForm();
        // Another value becomes its JSON text: 1 gives "1", 1.0 "1.0", true "true".
        tags.append(json::write(json::readValue<nlohmann::ordered_json>(reader_)));
        continue;
      }
      const QStringView text = reader_.readString();
      if (building_) {
        if (const int index = pool_.indexOf(text, tagGuesses_, slot); index >= 0) {
          tags.append(pool_.text(index));
        } else {
          tags.append(text.toString());
        }
      }
    }
    lastTagCount_ = static_cast<std::size_t>(tags.size());
    return std::nullopt;
  }

  json::Reader reader_;
  const bool building_;
  std::vector<CheckinRecord> records_;
  TextPool pool_;
  TextPool::Guesses keyGuesses_;
  TextPool::Guesses tagGuesses_;
  // Of the record read now: the places of scores whose value isn't a number, with its kind.
  std::vector<std::pair<std::size_t, json::Kind>> notNumbers_;
  std::size_t lastScoreCount_ = 0;
  std::size_t lastTagCount_ = 0;
};

}  // namespace detail

namespace record_list {
namespace {

void writeRecord(json::Utf16Writer& writer, const CheckinRecord& record, std::size_t index) {
  writer.beginObject();
  writer.name(u"createdAt");
  char ascii[DateTime::kMaxIso8601Length];
  char16_t createdAt[DateTime::kMaxIso8601Length];
  const std::size_t length = record.createdAt().writeIso8601(ascii);
  std::copy(ascii, ascii + length, createdAt);
  writer.string(QStringView(createdAt, static_cast<qsizetype>(length)));
  writer.name(u"scores");
  writer.beginObject();
  for (const auto& [key, score] : record.scores()) {
    writer.name(key);
    try {
      writer.number(score);
    } catch (const json::UnwritableError& e) {
      throw RecordFormatError("record " + std::to_string(index) + " can't be encoded: " + e.what());
    }
  }
  writer.endObject();
  writer.name(u"tags");
  writer.beginArray();
  for (const QString& tag : record.tags()) {
    writer.string(tag);
  }
  writer.endArray();
  writer.endObject();
}

}  // namespace

std::vector<CheckinRecord> decode(QStringView text) {
  return detail::RecordListReader(text, detail::RecordListReader::Mode::decode).list();
}

CheckinRecord decodeRecord(QStringView text) {
  return detail::RecordListReader(text, detail::RecordListReader::Mode::decode).record();
}

QString encode(const std::vector<CheckinRecord>& records) {
  QString text;
  text.reserve(static_cast<qsizetype>(records.size() * 280 + 2));
  json::Utf16Writer writer(text);
  writer.beginArray();
  for (std::size_t i = 0; i < records.size(); ++i) {
    writeRecord(writer, records[i], i);
  }
  writer.endArray();
  return text;
}

QString prepend(const CheckinRecord& newest, const QString& list) {
  if (!detail::RecordListReader(list, detail::RecordListReader::Mode::check).isWrittenForm()) {
    std::vector<CheckinRecord> records = decode(list);
    records.insert(records.begin(), newest);
    return encode(records);
  }
  // The stored text is already what encode would write for its records: only the new record
  // needs writing, in front of them.
  const QString first = encode({newest});
  if (list.size() <= 2) {
    return first;
  }
  QString text;
  text.reserve(first.size() + list.size());
  text += QStringView(first).chopped(1);
  text += QLatin1Char(',');
  text += QStringView(list).mid(1);
  return text;
}

}  // namespace record_list
}  // namespace morv

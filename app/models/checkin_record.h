// One saved self-check: when it was saved, the score of each item and the chosen tags; its record
// JSON object and the record list encoding, the one text in which the records are stored.
//
// The record list encoding is a compact JSON array of record objects
// ({"createdAt":"2025-11-17T09:05:03.120","scores":{"attitude":4.0,...},"tags":["..."]}), written
// byte for byte the same every time: members in map order, numbers in their shortest round-trip
// form with ".0" on whole numbers, texts escaped only where JSON needs it, Japanese as itself.
#pragma once

#include "models/date_time.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace morv {

namespace detail {
class RecordListReader;
}

// A record text or JSON value that can't be read as records.
class RecordError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A member is missing or has the wrong JSON type.
class RecordTypeError : public RecordError {
 public:
  using RecordError::RecordError;
};

// The text isn't JSON, or "createdAt" isn't a date-time.
class RecordFormatError : public RecordError {
 public:
  using RecordError::RecordError;
};

// Item keys with their scores, in the order in which the keys were first set; a key appears once.
class ScoreMap {
 public:
  using Entry = std::pair<QString, double>;
  using const_iterator = std::vector<Entry>::const_iterator;

  ScoreMap() = default;
  // Later entries with a key seen before replace its value in place.
  ScoreMap(std::initializer_list<Entry> entries);

  // Sets the score of `key`: in place when present, else as the last entry.
  void set(const QString& key, double score);
  std::optional<double> value(const QString& key) const;
  bool contains(const QString& key) const { return value(key).has_value(); }
  QStringList keys() const;

  std::size_t size() const { return entries_.size(); }
  bool isEmpty() const { return entries_.empty(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

  friend bool operator==(const ScoreMap&, const ScoreMap&) = default;

 private:
  friend class detail::RecordListReader;  // fills entries_ without the search per key

  std::vector<Entry> entries_;
};

// An immutable value.
class CheckinRecord {
 public:
  CheckinRecord(DateTime createdAt, ScoreMap scores, QStringList tags);

  const DateTime& createdAt() const { return createdAt_; }
  const ScoreMap& scores() const { return scores_; }
  const QStringList& tags() const { return tags_; }

  // The mean of the scores, added up in map order; 0 when there are none.
  double average() const;

  // The record JSON object: exactly "createdAt" (ISO-8601 text, "Z" only when UTC), "scores" (an
  // object in map order, each score a double) and "tags" (an array of texts), in this order.
  // Texts are UTF-8 (see models/json_text.h for unpaired surrogates).
  nlohmann::ordered_json toJson() const;

  // Reads a record JSON object; members other than the three are ignored. Throws RecordTypeError
  // when `json` isn't an object or a member is missing or of the wrong type ("scores" values must
  // be numbers, whole ones become doubles), RecordFormatError when "createdAt" isn't a date-time;
  // the first failing member, in the order above, decides. Tags that aren't strings become texts:
  // 1 gives "1", 1.0 "1.0", true/false/null their names, arrays and objects their compact JSON.
  static CheckinRecord fromJson(const nlohmann::ordered_json& json);

  // Reads the record list encoding into new records in array order. Throws RecordFormatError when
  // the text isn't JSON, RecordTypeError when it isn't an array or an element isn't an object, and
  // whatever fromJson throws for an element; never returns part of a list.
  static std::vector<CheckinRecord> decodeList(const QString& text);

  // The record list encoding of `records`, in list order; "[]" for none. Throws RecordFormatError
  // only for a score that isn't finite, which the application never makes.
  static QString encodeList(const std::vector<CheckinRecord>& records);

  // The record list encoding of `newest` followed by the records of `encodedList`: the text that
  // encodeList gives for that list. A list already written exactly as encodeList writes it is
  // checked and kept as it is rather than decoded and written again. Throws as decodeList.
  static QString prependToList(const CheckinRecord& newest, const QString& encodedList);

  friend bool operator==(const CheckinRecord&, const CheckinRecord&) = default;

 private:
  DateTime createdAt_;
  ScoreMap scores_;
  QStringList tags_;
};

}  // namespace morv

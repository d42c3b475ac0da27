// One saved self-check: when it was saved, the score of each item and the chosen tags; its record
// JSON object, and the record list encoding, the one text in which the records are stored (read
// and written by models/record_list.h).
#pragma once

#include "models/date_time.h"
#include "models/score_map.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <vector>

namespace morv {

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
  // Texts are UTF-8 (see json/value.h for unpaired surrogates).
  nlohmann::ordered_json toJson() const;

  // Reads a record JSON object, exactly as the record list encoding reads each of its elements
  // (see record_list::decode): members other than the three are ignored; throws RecordTypeError
  // when `json` isn't an object or a member is missing or of the wrong type ("scores" values must
  // be numbers, whole ones become doubles), RecordFormatError when "createdAt" isn't a date-time
  // or `json` holds a value that JSON text can't (a number that isn't finite); the first failing
  // member, in the order above, decides. Tags that aren't strings become texts: 1 gives "1", 1.0
  // "1.0", true/false/null their names, arrays and objects their compact JSON.
  static CheckinRecord fromJson(const nlohmann::ordered_json& json);

  // record_list::decode and record_list::encode.
  static std::vector<CheckinRecord> decodeList(const QString& text);
  static QString encodeList(const std::vector<CheckinRecord>& records);

  friend bool operator==(const CheckinRecord&, const CheckinRecord&) = default;

 private:
  DateTime createdAt_;
  ScoreMap scores_;
  QStringList tags_;
};

}  // namespace morv

#include "models/checkin_record.h"

#include "models/record_list.h"

#include "json/value.h"

#include <utility>

namespace morv {

using Json = nlohmann::ordered_json;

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
    scores.emplace(json::toWtf8(key), score);
  }
  Json tags = Json::array();
  for (const QString& tag : tags_) {
    tags.push_back(json::toWtf8(tag));
  }
  Json json = Json::object();
  json.emplace("createdAt", createdAt_.toIso8601String().toStdString());
  json.emplace("scores", std::move(scores));
  json.emplace("tags", std::move(tags));
  return json;
}

CheckinRecord CheckinRecord::fromJson(const Json& json) {
  // Read from its text, so that a record object means the same here as in a list.
  QString text;
  try {
    text = json::write(json);
  } catch (const json::UnwritableError& e) {
    throw RecordFormatError(std::string("record can't be read: ") + e.what());
  }
  return record_list::decodeRecord(text);
}

std::vector<CheckinRecord> CheckinRecord::decodeList(const QString& text) {
  return record_list::decode(text);
}

QString CheckinRecord::encodeList(const std::vector<CheckinRecord>& records) {
  return record_list::encode(records);
}

}  // namespace morv

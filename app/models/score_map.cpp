#include "models/score_map.h"

namespace morv {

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

}  // namespace morv

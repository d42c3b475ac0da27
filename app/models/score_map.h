// The scores of one check-in record: item keys with their scores, in the order in which the keys
// were first set, each key once. A plain value.
#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace morv {

namespace detail {
class RecordListReader;
}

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

}  // namespace morv

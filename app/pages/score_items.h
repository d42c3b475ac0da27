// The ten score items, their three label tables, the ten tags and the tags' help text: constants
// shared by every screen.
#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace morv {

// An ordered map from item key to label text; enumerating it yields the keys in display order.
class LabelTable {
 public:
  explicit LabelTable(std::vector<std::pair<QString, QString>> entries)
      : entries_(std::move(entries)) {}

  const std::vector<std::pair<QString, QString>>& entries() const { return entries_; }
  QStringList keys() const;
  // The label of `key`, or nullptr when the table has none.
  const QString* find(const QString& key) const;
  // The label of a key the table holds; throws std::out_of_range otherwise.
  const QString& at(const QString& key) const;
  qsizetype size() const { return static_cast<qsizetype>(entries_.size()); }

 private:
  std::vector<std::pair<QString, QString>> entries_;
};

// Long labels, for the self-check and summary screens.
const LabelTable& scoreLabels();
// Short labels, under the bars of the chart.
const LabelTable& shortScoreLabels();
// Labels of the PDF report's rows.
const LabelTable& pdfScoreLabels();

// The ten tags, in the order of their chips.
const QStringList& tagOptions();

// Five lines joined by line feeds, none after the last.
const QString& tagHelpText();

}  // namespace morv

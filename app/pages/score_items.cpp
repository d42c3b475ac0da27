/*
 * Holds the fixed vocabulary of the score screens: three label tables over the same ten item keys,
 * the ten tag chips and the tag help text. Each getter builds its value once, as a function-local
 * static on its first call, and returns a reference to it. Callers may therefore keep those
 * references, and the pointers find() hands out, for the rest of the program. LabelTable is a
 * vector of pairs searched linearly, so the order of insertion is the display order.
 */
#include "score_items.h"

#include <stdexcept>

namespace morv {

// Collects the first element of each pair in stored order; for the tables below that is attitude
// first and safety last.
QStringList LabelTable::keys() const {
  QStringList keys;
  for (const auto& [key, label] : entries_) {
    keys << key;
  }
  return keys;
}

// A linear scan that returns the first match, so a key repeated later in the vector would never be
// reached. The pointer refers into entries_, so it is valid only while the table lives.
const QString* LabelTable::find(const QString& key) const {
  for (const auto& [entryKey, label] : entries_) {
    if (entryKey == key) {
      return &label;
    }
  }
  return nullptr;
}

const QString& LabelTable::at(const QString& key) const {
  if (const QString* label = find(key)) {
    return *label;
  }
  // The message names the missing key, converted to std::string, e.g. "no label for the item
  // unknown".
  throw std::out_of_range("no label for the item " + key.toStdString());
}

const LabelTable& scoreLabels() {
  // The keys must stay the same set, in the same order, as in the other two tables; only the
  // labels differ between them.
  static const LabelTable table({
      {QStringLiteral("attitude"), QStringLiteral("接客態度")},
      {QStringLiteral("cleaning"), QStringLiteral("清掃・クリンリネス")},
      {QStringLiteral("hygiene"), QStringLiteral("衛生状態")},
      {QStringLiteral("communication"), QStringLiteral("コミュニケーション")},
      {QStringLiteral("speed"), QStringLiteral("スピード")},
      {QStringLiteral("accuracy"), QStringLiteral("正確性")},
      {QStringLiteral("stock"), QStringLiteral("在庫管理")},
      {QStringLiteral("cashier"), QStringLiteral("レジ対応")},
      {QStringLiteral("prep"), QStringLiteral("仕込み・準備")},
      {QStringLiteral("safety"), QStringLiteral("安全管理")},
  });
  return table;
}

const LabelTable& shortScoreLabels() {
  static const LabelTable table({
      {QStringLiteral("attitude"), QStringLiteral("接客")},
      {QStringLiteral("cleaning"), QStringLiteral("清掃")},
      {QStringLiteral("hygiene"), QStringLiteral("衛生")},
      {QStringLiteral("communication"), QStringLiteral("コミュ")},
      {QStringLiteral("speed"), QStringLiteral("速さ")},
      {QStringLiteral("accuracy"), QStringLiteral("正確")},
      {QStringLiteral("stock"), QStringLiteral("在庫")},
      {QStringLiteral("cashier"), QStringLiteral("レジ")},
      {QStringLiteral("prep"), QStringLiteral("準備")},
      {QStringLiteral("safety"), QStringLiteral("安全")},
  });
  return table;
}

const LabelTable& pdfScoreLabels() {
  static const LabelTable table({
      {QStringLiteral("attitude"), QStringLiteral("接客態度")},
      {QStringLiteral("cleaning"), QStringLiteral("清掃")},
      {QStringLiteral("hygiene"), QStringLiteral("衛生")},
      {QStringLiteral("communication"), QStringLiteral("コミュニケーション")},
      {QStringLiteral("speed"), QStringLiteral("スピード")},
      {QStringLiteral("accuracy"), QStringLiteral("正確さ")},
      {QStringLiteral("stock"), QStringLiteral("品出し・在庫")},
      {QStringLiteral("cashier"), QStringLiteral("レジ対応")},
      {QStringLiteral("prep"), QStringLiteral("事前準備")},
      {QStringLiteral("safety"), QStringLiteral("安全確認")},
  });
  return table;
}

const QStringList& tagOptions() {
  static const QStringList tags = {
      QStringLiteral("フロア"),   QStringLiteral("レジ"),     QStringLiteral("キッチン"),
      QStringLiteral("ホール"),   QStringLiteral("オープン"), QStringLiteral("ピーク"),
      QStringLiteral("クローズ"), QStringLiteral("指導"),     QStringLiteral("応援"),
      QStringLiteral("清掃強化"),
  };
  return tags;
}

const QString& tagHelpText() {
  // Joining puts a line feed only between items, so five lines give four line feeds and none at
  // the end.
  static const QString text =
      QStringList{
          QStringLiteral("・フロア／レジ／キッチン／ホール：主な担当場所"),
          QStringLiteral("・オープン／ピーク／クローズ：勤務時間帯"),
          QStringLiteral("・指導：新人や部下の指導を行った"),
          QStringLiteral("・応援：他店や他ポジションの応援"),
          QStringLiteral("・清掃強化：特に清掃を強化した日"),
      }
          .join(QLatin1Char('\n'));
  return text;
}

}  // namespace morv

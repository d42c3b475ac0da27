#include "pages/report_pdf.h"

#include "pages/score_items.h"
#include "utils/date_format.h"
#include "utils/fixed_decimal.h"

#include "toolkit/asset_bundle.h"
#include "toolkit/background.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace morv {
namespace {

constexpr std::size_t kHistoryRows = 30;

pdf::Table averagesTable(const std::vector<CheckinRecord>& records) {
  // Totals keyed by the newest record's keys, in its order.
  std::vector<std::pair<QString, double>> totals;
  if (!records.empty()) {
    for (const QString& key : records.front().scores().keys()) {
      totals.emplace_back(key, 0.0);
    }
  }
  for (const CheckinRecord& record : records) {
    std::size_t position = 0;
    for (const auto& [key, score] : record.scores()) {
      // Saved records hold their keys in the newest record's order: the key's own position is
      // tried before the others.
      auto total = position < totals.size() && totals[position].first == key
                       ? totals.begin() + static_cast<std::ptrdiff_t>(position)
                       : std::find_if(totals.begin(), totals.end(),
                                      [&key](const auto& entry) { return entry.first == key; });
      if (total != totals.end()) {
        total->second += score;
      }
      ++position;
    }
  }
  pdf::Table table{{QStringLiteral("項目"), QStringLiteral("平均")}, {}};
  const double count = static_cast<double>(records.size());
  for (const auto& [key, total] : totals) {
    const QString* label = pdfScoreLabels().find(key);
    table.rows.push_back({label != nullptr ? *label : key, fixedDecimals(total / count, 2)});
  }
  return table;
}

pdf::Table historyTable(const std::vector<CheckinRecord>& records) {
  pdf::Table table{{QStringLiteral("日時"), QStringLiteral("平均"), QStringLiteral("タグ")}, {}};
  const std::size_t shown = std::min(records.size(), kHistoryRows);
  for (std::size_t i = 0; i < shown; ++i) {
    const CheckinRecord& record = records[i];
    table.rows.push_back({dfDateTime().format(record.createdAt()),
                          fixedDecimals(record.average(), 2),
                          record.tags().join(QStringLiteral(" / "))});
  }
  return table;
}

}  // namespace

std::vector<pdf::Element> reportContent(const std::vector<CheckinRecord>& records, bool monthly,
                                        const DateTime& createdAt) {
  const QString title = monthly ? QStringLiteral("月報") : QStringLiteral("週報");
  return {
      pdf::Heading{QStringLiteral("Morvane コンビニ  ") + title},
      pdf::Text{QStringLiteral("作成日時：") + dfDateTime().format(createdAt)},
      pdf::Gap{12.0},
      pdf::Text{QStringLiteral("平均スコア"), 16.0},
      averagesTable(records),
      pdf::Gap{16.0},
      pdf::Text{QStringLiteral("履歴（最新 30 件）"), 16.0},
      historyTable(records),
  };
}

QByteArray layOutReport(const QByteArray& font, std::vector<pdf::Element> content) {
  pdf::Document document(pdf::Theme::withFont(pdf::Font::fromTrueType(font)));
  document.addMultiPage(pdf::PageFormat::a4(), std::move(content));
  return document.save();
}

QCoro::Task<QByteArray> buildReportPdf(const std::vector<CheckinRecord>& records, bool monthly) {
  std::shared_ptr<const toolkit::MappedFile> font =
      toolkit::AssetBundle::map(QString::fromLatin1(kReportFontAsset));
  // The time, the records and the content belong to the same moment: nothing waits in between.
  std::vector<pdf::Element> content = reportContent(records, monthly, DateTime::now());
  // The mapping goes with the work, after the document that reads it.
  return toolkit::runInBackground([font, content = std::move(content)]() mutable {
    return layOutReport(font->bytes(), std::move(content));
  });
}

}  // namespace morv

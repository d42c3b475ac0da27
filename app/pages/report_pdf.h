// The weekly and monthly PDF reports of the check-in records: what they show, and the A4 document
// built from that in the report font.
//
// Both reports cover the same records: the averages take every record, the history the newest 30.
// They differ only in the title word. Nothing is cached: each build reads the font asset again.
// The slow parts of a build (reading the font, laying out, saving) run off the UI thread.
#pragma once

#include "models/checkin_record.h"
#include "models/date_time.h"
#include "pdf/document.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

namespace morv {

// The report font: a TrueType font that covers the report's Japanese texts.
inline constexpr char kReportFontAsset[] = "assets/fonts/NotoSansCJKjp-VF.ttf";

// The content of a report of `records` (newest first) made at `createdAt`, top to bottom: the
// heading "Morvane コンビニ  週報" (月報 when `monthly`), the creation line, a 12 pt gap,
// "平均スコア", the averages table, a 16 pt gap, "履歴（最新 30 件）" and the history table.
//
// The averages table has one row per key of the newest record's scores, in its order: the key's
// PDF label (or the key itself when it has none) and its total over all records divided by the
// number of all records, so a record without the key still counts. Scores under keys that the
// newest record lacks are left out. The history table has the first 30 records. Numbers have two
// decimals; tags are joined with " / ".
std::vector<pdf::Element> reportContent(const std::vector<CheckinRecord>& records, bool monthly,
                                        const DateTime& createdAt);

// The report of `records` as a PDF file. At the call, without a break: maps the font asset
// (reading nothing yet), takes the current local time and the report's content from `records`.
// Then lays the content out and saves it on a worker thread, where the font's file is read as
// far as the layout needs it; the window goes on painting and answering input meanwhile. Throws
// toolkit::AssetError at the call when the font asset is missing or unreadable; the task fails
// with pdf::PdfError when the font or the layout fails.
QCoro::Task<QByteArray> buildReportPdf(const std::vector<CheckinRecord>& records, bool monthly);

// `content` laid out on A4 pages with 20 mm margins in the TrueType font `font`, and saved. Any
// thread. Throws pdf::PdfError when the font or the layout fails.
QByteArray layOutReport(const QByteArray& font, std::vector<pdf::Element> content);

}  // namespace morv

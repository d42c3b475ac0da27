// The PDF report over 10,000 stored records: the time from asking for the report until its bytes
// are there, beside the floor that no report can beat: QPdfWriter writing one A4 page with the
// same font (read from the same asset and registered) and the same heading. The two are run in
// turn, round after round, in one process.
//
// Run: build/<dir>/bench/report_bench [rounds]. Runs on Qt's offscreen platform unless
// QT_QPA_PLATFORM says otherwise.

#include "sample_records.h"

#include "pages/report_pdf.h"

#include "toolkit/asset_bundle.h"

#include <QApplication>
#include <QBuffer>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kRecords = 10'000;

// One page with the report's heading in the report font, written by QPdfWriter and nothing else.
QByteArray floorPage() {
  const QByteArray font =
      morv::toolkit::AssetBundle::load(QString::fromLatin1(morv::kReportFontAsset));
  const int id = QFontDatabase::addApplicationFontFromData(font);
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    QFont heading(QFontDatabase::applicationFontFamilies(id).value(0));
    heading.setPointSizeF(22);
    painter.setFont(heading);
    painter.drawText(QPointF(0, writer.height() / 10.0), QStringLiteral("Morvane コンビニ  週報"));
  }
  QFontDatabase::removeApplicationFont(id);
  return bytes;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  QApplication app(argc, argv);
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
  morv::toolkit::AssetBundle::setRoot(QStringLiteral(MORV_ASSETS_DIR));

  auto records = std::make_shared<std::vector<morv::CheckinRecord>>();
  for (int i = 0; i < kRecords; ++i) {
    records->push_back(morv::bench::sampleRecord(i));
  }

  std::vector<double> floorTimes;
  std::vector<double> reportTimes;
  qsizetype floorSize = 0;
  qsizetype reportSize = 0;
  auto timeFloor = [&] {
    QElapsedTimer clock;
    clock.start();
    floorSize = floorPage().size();
    floorTimes.push_back(clock.nsecsElapsed() / 1e6);
  };
  auto timeReport = [&] {
    QElapsedTimer clock;
    clock.start();
    reportSize = QCoro::waitFor(morv::buildReportPdf(records, false)).size();
    reportTimes.push_back(clock.nsecsElapsed() / 1e6);
  };
  timeFloor();  // warm the file cache and the font machinery once each
  timeReport();
  floorTimes.clear();
  reportTimes.clear();
  for (int round = 0; round < rounds; ++round) {
    if (round % 2 == 0) {
      timeFloor();
      timeReport();
    } else {
      timeReport();
      timeFloor();
    }
  }
  const double floorMedian = median(floorTimes);
  const double reportMedian = median(reportTimes);
  std::printf("%d rounds, %d records\n", rounds, kRecords);
  std::printf("floor: one page, same font and heading  median %7.1f ms  (%lld bytes)\n",
              floorMedian, static_cast<long long>(floorSize));
  std::printf("report (_buildPdf)                      median %7.1f ms  (%lld bytes)\n",
              reportMedian, static_cast<long long>(reportSize));
  std::printf("report / floor: %.3fx\n", reportMedian / floorMedian);
  return 0;
}

// The PDF report over 10,000 stored records: the time from asking for the report until its bytes
// are there, beside the floor that no report can beat: QPdfWriter writing one A4 page with the
// same font (from the same asset, registered) and the same heading. The floor is timed twice: with
// the font's file read into memory, as a plain program does, and mapped without a copy, as the
// report's build itself does (the stricter floor). All three are run in turn, round after round,
// in one process.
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
#include <QFile>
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
// The font's file is read into memory as a plain program does, or, when `mapped`, mapped without
// a copy as the report's build does.
QByteArray floorPage(bool mapped) {
  QFile file(morv::toolkit::AssetBundle::filePath(QString::fromLatin1(morv::kReportFontAsset)));
  if (!file.open(QIODevice::ReadOnly)) {
    return {};
  }
  const QByteArray font =
      mapped ? QByteArray::fromRawData(reinterpret_cast<const char*>(file.map(0, file.size())),
                                       file.size())
             : file.readAll();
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
  if (values.empty()) {
    return 0;
  }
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

  std::vector<morv::CheckinRecord> records;
  for (int i = 0; i < kRecords; ++i) {
    records.push_back(morv::bench::sampleRecord(i));
  }

  std::vector<double> floorTimes;
  std::vector<double> mappedFloorTimes;
  std::vector<double> reportTimes;
  qsizetype floorSize = 0;
  qsizetype reportSize = 0;
  auto timeFloor = [&] {
    for (bool mapped : {false, true}) {
      QElapsedTimer clock;
      clock.start();
      floorSize = floorPage(mapped).size();
      (mapped ? mappedFloorTimes : floorTimes).push_back(clock.nsecsElapsed() / 1e6);
    }
  };
  auto timeReport = [&] {
    QElapsedTimer clock;
    clock.start();
    reportSize = QCoro::waitFor(morv::buildReportPdf(records, false)).size();
    reportTimes.push_back(clock.nsecsElapsed() / 1e6);
  };
  // Where a build's time goes, each part alone on this thread.
  std::vector<double> readTimes;
  std::vector<double> contentTimes;
  std::vector<double> layoutTimes;
  auto timeParts = [&] {
    QElapsedTimer clock;
    clock.start();
    const std::shared_ptr<const morv::toolkit::MappedFile> font =
        morv::toolkit::AssetBundle::map(QString::fromLatin1(morv::kReportFontAsset));
    readTimes.push_back(clock.nsecsElapsed() / 1e6);
    clock.restart();
    std::vector<morv::pdf::Element> content =
        morv::reportContent(records, false, morv::DateTime::now());
    contentTimes.push_back(clock.nsecsElapsed() / 1e6);
    clock.restart();
    morv::layOutReport(font->bytes(), std::move(content));
    layoutTimes.push_back(clock.nsecsElapsed() / 1e6);
  };
  timeFloor();  // warm the file cache and the font machinery once each
  timeReport();
  timeParts();
  readTimes.clear();
  contentTimes.clear();
  layoutTimes.clear();
  floorTimes.clear();
  mappedFloorTimes.clear();
  reportTimes.clear();
  for (int round = 0; round < rounds; ++round) {
    if (round % 2 == 0) {
      timeFloor();
      timeReport();
    } else {
      timeReport();
      timeFloor();
    }
    timeParts();
  }
  const double floorMedian = median(floorTimes);
  const double mappedFloorMedian = median(mappedFloorTimes);
  const double reportMedian = median(reportTimes);
  std::printf("%d rounds, %d records\n", rounds, kRecords);
  std::printf(
      "floor: one page, same font and heading, font read    median %7.1f ms  (%lld bytes)\n",
      floorMedian, static_cast<long long>(floorSize));
  std::printf("floor: one page, same font and heading, font mapped  median %7.1f ms\n",
              mappedFloorMedian);
  std::printf(
      "report (_buildPdf)                                    median %7.1f ms  (%lld bytes)\n",
      reportMedian, static_cast<long long>(reportSize));
  std::printf("report / floor: %.3fx; report / mapped floor: %.3fx\n", reportMedian / floorMedian,
              reportMedian / mappedFloorMedian);
  std::printf(
      "parts, each alone: mapping the font %.1f ms, the content %.1f ms, laying out and "
      "saving %.1f ms\n",
      median(readTimes), median(contentTimes), median(layoutTimes));
  return 0;
}

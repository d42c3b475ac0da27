// RecordStore::add and RecordStore::all over 1,000 to 100,000 stored records, beside the floor
// that no store can beat: writing the same file bytes once with an atomic replace. Two floors: the
// replace alone (QSaveFile: a new file, synced, renamed into place), and the durable replace that
// add() makes, whose folder is also synced after the rename so that a crash can't undo it.
//
// Run: build/<dir>/bench/record_store_bench [--benchmark_filter=...]. The preferences live in a
// temporary folder that is removed at the end.

#include "models/checkin_record.h"
#include "preferences/preferences.h"
#include "services/record_store.h"

#include "private_profile.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <QCoro/QCoroTask>

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

namespace {

using morv::CheckinRecord;
using morv::DateTime;
using morv::Preferences;
using morv::RecordStore;
using morv::ScoreMap;

const QString kKey = QString::fromLatin1(RecordStore::kRecordsKey);

// A record as the self-check save makes it: ten scores, two tags, a local time with microseconds.
CheckinRecord sampleRecord(int i) {
  static const char* const kKeys[] = {"attitude", "cleaning", "hygiene", "communication", "speed",
                                      "accuracy", "stock",    "cashier", "prep",          "safety"};
  ScoreMap scores;
  for (int k = 0; k < 10; ++k) {
    scores.set(QString::fromLatin1(kKeys[k]), 1 + (i + k) % 5);
  }
  const DateTime createdAt = DateTime::fromMicrosecondsSinceEpoch(
      1'763'370'303'120'456LL - static_cast<std::int64_t>(i) * 3'600'000'123LL);
  return CheckinRecord(createdAt, std::move(scores),
                       {QStringLiteral("レジ"), QStringLiteral("朝（6-9時）")});
}

Preferences& prefs() {
  return *QCoro::waitFor(Preferences::instance());
}

// Stores `count` records, newest first, as the only preference.
void plantRecords(int count) {
  Preferences::resetForTesting();
  QFile::remove(prefs().filePath());
  Preferences::resetForTesting();
  std::vector<CheckinRecord> records;
  records.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    records.push_back(sampleRecord(i + 1));
  }
  QCoro::waitFor(prefs().setString(kKey, CheckinRecord::encodeList(records)));
}

void BM_RecordStoreAdd(benchmark::State& state) {
  plantRecords(static_cast<int>(state.range(0)));
  const QString base = *prefs().getString(kKey);
  for (auto _ : state) {
    state.PauseTiming();
    QCoro::waitFor(prefs().setString(kKey, base));  // every add sees the same list size
    state.ResumeTiming();
    QCoro::waitFor(RecordStore::add(sampleRecord(0)));
  }
  state.counters["file_MB"] = static_cast<double>(QFile(prefs().filePath()).size()) / 1e6;
}

void BM_RecordStoreAll(benchmark::State& state) {
  plantRecords(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::vector<CheckinRecord> records = QCoro::waitFor(RecordStore::all());
    benchmark::DoNotOptimize(records.data());
  }
}

// The bytes that add() writes for this list size.
QByteArray writtenBytes(int count) {
  plantRecords(count);
  QCoro::waitFor(RecordStore::add(sampleRecord(0)));
  QFile written(prefs().filePath());
  if (!written.open(QIODevice::ReadOnly)) {
    throw std::runtime_error("cannot read the preferences file");
  }
  return written.readAll();
}

// Those bytes written once with QSaveFile.
void BM_AtomicReplaceFloor(benchmark::State& state) {
  const QByteArray bytes = writtenBytes(static_cast<int>(state.range(0)));
  // Taken once: opening the store again would read the file that this loop keeps replacing.
  const QString path = prefs().filePath();
  for (auto _ : state) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
      state.SkipWithError("write failed");
      return;
    }
  }
  state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
}

// Those bytes written once with the fewest system calls that replace a file durably.
void BM_DurableReplaceFloor(benchmark::State& state) {
  const QByteArray bytes = writtenBytes(static_cast<int>(state.range(0)));
  const QByteArray target = QFile::encodeName(prefs().filePath());
  const QByteArray temporary = target + ".floor";
  const QByteArray folder = QFile::encodeName(QFileInfo(prefs().filePath()).absolutePath());
  for (auto _ : state) {
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const bool written = fd >= 0 && ::write(fd, bytes.constData(),
                                            static_cast<std::size_t>(bytes.size())) == bytes.size();
    const bool synced = written && ::fsync(fd) == 0;
    if (fd >= 0) {
      ::close(fd);
    }
    if (!synced || ::rename(temporary.constData(), target.constData()) != 0) {
      state.SkipWithError("write failed");
      return;
    }
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(dir);
    ::close(dir);
  }
  state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
}

void listSizes(benchmark::internal::Benchmark* b) {
  b->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_RecordStoreAdd)->Apply(listSizes);
BENCHMARK(BM_RecordStoreAll)->Apply(listSizes);
BENCHMARK(BM_AtomicReplaceFloor)->Apply(listSizes);
BENCHMARK(BM_DurableReplaceFloor)->Apply(listSizes);

}  // namespace

int main(int argc, char** argv) {
  const morv::testing::PrivateProfile profile;
  if (!profile.isValid()) {
    return 2;
  }
  QCoreApplication app(argc, argv);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Preferences::resetForTesting();
  return 0;
}

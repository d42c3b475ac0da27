// Check-in records for the benchmarks, as the self-check save makes them: ten scores, up to three
// tags, local times an hour or so apart, newest first.
#pragma once

#include "models/checkin_record.h"
#include "pages/score_items.h"

#include <cstdint>
#include <utility>

namespace morv::bench {

inline CheckinRecord sampleRecord(int i) {
  ScoreMap scores;
  const QStringList keys = scoreLabels().keys();
  for (qsizetype k = 0; k < keys.size(); ++k) {
    scores.set(keys[k], 1 + (i + k * 3) % 5);
  }
  QStringList tags;
  const QStringList& options = tagOptions();
  for (int t = 0; t < i % 4; ++t) {
    tags.append(options[(i + t * 3) % options.size()]);
  }
  const DateTime createdAt = DateTime::fromMicrosecondsSinceEpoch(
      1'763'370'303'120'456LL - static_cast<std::int64_t>(i) * 3'600'000'123LL);
  return CheckinRecord(createdAt, std::move(scores), std::move(tags));
}

}  // namespace morv::bench

// Records that tests store: the ten items with one score each.
#pragma once

#include "models/checkin_record.h"
#include "pages/score_items.h"

namespace morv::testing {

// Every one of the ten items with `score`, in display order.
inline ScoreMap allScores(double score) {
  ScoreMap scores;
  for (const QString& key : scoreLabels().keys()) {
    scores.set(key, score);
  }
  return scores;
}

}  // namespace morv::testing

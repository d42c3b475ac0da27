// Numbers shown with a fixed count of decimals: ASCII digits, a full stop, no grouping.
#pragma once

#include <QString>

namespace morv {

inline QString fixedDecimals(double value, int decimals) {
  return QString::number(value, 'f', decimals);
}

}  // namespace morv

// The entry of the chart library (libmorvbarchart.so, morvbarchart.dll), loaded by makeBarChart on
// first use.
#pragma once

#include "module_entry.h"

#include <string>

#define MORV_BAR_CHART_MODULE_FILE MORV_MODULE_FILE("morvbarchart")
#define MORV_BAR_CHART_MODULE_ENTRY "MorvCreateBarChart"

namespace morv::barchart {

struct BarChartSpec;
class BarChart;

// Makes a chart (a new morv::barchart::BarChart that the caller owns), or returns null with the
// reason in `error`. Never throws.
using CreateBarChartFunction = BarChart* (*)(const BarChartSpec& spec, std::string& error);

}  // namespace morv::barchart

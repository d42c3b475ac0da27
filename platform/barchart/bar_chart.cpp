#include "barchart/bar_chart.h"

#include "bar_chart_module.h"
#include "lazy_library.h"

#include <string>

namespace morv::barchart {

std::unique_ptr<BarChart> makeBarChart(const BarChartSpec& spec) {
  static engine::LazyLibrary library(MORV_BAR_CHART_MODULE_FILE);
  CreateBarChartFunction create = nullptr;
  try {
    create = reinterpret_cast<CreateBarChartFunction>(library.resolve(MORV_BAR_CHART_MODULE_ENTRY));
  } catch (const engine::LazyLibraryError& error) {
    throw BarChartError(error.what());
  }
  std::string error;
  std::unique_ptr<BarChart> chart(create(spec, error));
  if (!chart) {
    throw BarChartError("the bar chart could not be made: " + error);
  }
  return chart;
}

}  // namespace morv::barchart

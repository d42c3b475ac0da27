// The bar chart: the average score of each of the ten items over the records stored on this
// machine, one bar per item under its short label, on a value axis from 0 to 5. Reads the records
// once, when first shown; writes nothing. The chart is the toolkit's bar chart (Qt Charts, loaded
// when the first chart is made); when it can't be loaded, the screen says so instead. A list that
// can't be read is said so, with the failure's text, in place of the chart.
//
// Built without arguments by the route table and owned by the navigator; the state lives as long
// as the screen. A read that completes after the screen was closed touches nothing.
#pragma once

#include "toolkit/page.h"

#include <QString>

#include <memory>

namespace morv {

// What stands under one bar group: a text in a type size, or nothing (no text, size 0).
struct ChartAxisLabel {
  QString text;
  int pixelSize = 0;

  bool isEmpty() const { return text.isEmpty(); }
};

class ChartsPage : public toolkit::Page {
  Q_OBJECT

 public:
  // The width of the strip of value labels on the left and the height of the item labels below.
  static constexpr int kLeftLabelsWidth = 28;
  static constexpr int kBottomLabelsHeight = 22;
  static constexpr int kAnimationMs = 150;
  // Space between the chart and the edges of the screen.
  static constexpr int kChartPadding = 16;

  explicit ChartsPage(QWidget* parent = nullptr);
  ~ChartsPage() override;

  // The label under the bar group at horizontal value `value`: the group index is `value` cut
  // towards zero; the short label of that item in size 10, or an empty label when the index is
  // below 0 or not below the number of items.
  static ChartAxisLabel bottomLabel(double value);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  class ChartsPageState;
  std::unique_ptr<ChartsPageState> state_;
  bool loadStarted_ = false;
};

}  // namespace morv

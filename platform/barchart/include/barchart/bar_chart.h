// A bar chart of one series: one bar per category along the bottom, a value axis on the left,
// drawn by Qt Charts. Qt Charts (with Qt OpenGL under it) lives in a library of its own,
// libmorvbarchart.so beside the application module, loaded the first time a chart is made, so
// that it costs nothing at start or on a run that never shows a chart.
//
// The chart is a widget that its Qt parent owns; the BarChart interface is valid as long as that
// widget is. UI thread only.
#pragma once

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace morv::barchart {

// How a chart looks and behaves. Every bar starts at 0.
struct BarChartSpec {
  QStringList categories;  // one bar each, left to right
  QString seriesName;
  QColor background;
  QColor bar;
  QColor labels;  // the texts of both axes
  QColor grid;
  QFont categoryFont;
  QFont valueFont;
  int valueTicks = 2;  // lines across the value axis, both ends included
  // From the widget's edges to the plot area; the axis labels stand in this space.
  QMargins plotInsets;
  int animationMs = 0;  // bars move to new values in this time, linearly
  // Called when the pointer enters (true) or leaves (false) the bar at an index.
  std::function<void(bool hovering, int index)> onHover;
};

class BarChart {
 public:
  virtual ~BarChart() = default;

  // The chart's widget (the BarChart itself); whoever places it in a layout owns it.
  virtual QWidget* widget() = 0;

  // The height of the bar at `index`.
  virtual double value(int index) const = 0;
  // Sets the height of the bar at `index`.
  virtual void setValue(int index, double value) = 0;
  // Sets the ends of the value axis.
  virtual void setValueRange(double lowest, double highest) = 0;
};

// The chart library can't be loaded, or it fails to make the chart.
class BarChartError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A new chart with the bars at 0, its widget without a parent. Loads the chart library first if it
// isn't yet. Throws BarChartError with the reason when the library can't be loaded.
std::unique_ptr<BarChart> makeBarChart(const BarChartSpec& spec);

}  // namespace morv::barchart

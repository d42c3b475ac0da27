// The chart library: BarChart over Qt Charts.

#include "bar_chart_module.h"
#include "barchart/bar_chart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QEasingCurve>
#include <QGraphicsLayout>
#include <QResizeEvent>
#include <QValueAxis>

#include <exception>
#include <memory>

namespace morv::barchart {
namespace {

class ChartView final : public QChartView, public BarChart {
 public:
  explicit ChartView(const BarChartSpec& spec) : QChartView(new QChart), insets_(spec.plotInsets) {
    QChart* chart = this->chart();
    chart->legend()->hide();
    chart->setBackgroundRoundness(0);
    chart->setBackgroundPen(Qt::NoPen);
    chart->setBackgroundBrush(spec.background);
    chart->setDropShadowEnabled(false);
    // The plot area is placed by hand (resizeEvent); no margins of the chart itself may hide the
    // labels at the ends of the axes.
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setAnimationOptions(QChart::SeriesAnimations);
    chart->setAnimationDuration(spec.animationMs);
    chart->setAnimationEasingCurve(QEasingCurve(QEasingCurve::Linear));

    bars_ = new QBarSet(spec.seriesName);
    bars_->setColor(spec.bar);
    bars_->setBorderColor(spec.bar);
    for (qsizetype i = 0; i < spec.categories.size(); ++i) {
      bars_->append(0.0);
    }
    auto* series = new QBarSeries;
    series->append(bars_);
    chart->addSeries(series);

    auto* categoryAxis = new QBarCategoryAxis;
    categoryAxis->append(spec.categories);
    categoryAxis->setLabelsFont(spec.categoryFont);
    categoryAxis->setLabelsColor(spec.labels);
    categoryAxis->setGridLineColor(spec.grid);
    categoryAxis->setLineVisible(false);
    chart->addAxis(categoryAxis, Qt::AlignBottom);
    series->attachAxis(categoryAxis);

    valueAxis_ = new QValueAxis;
    valueAxis_->setTickCount(spec.valueTicks);
    valueAxis_->setLabelsFont(spec.valueFont);
    valueAxis_->setLabelsColor(spec.labels);
    valueAxis_->setGridLineColor(spec.grid);
    valueAxis_->setLineVisible(false);
    chart->addAxis(valueAxis_, Qt::AlignLeft);
    series->attachAxis(valueAxis_);

    if (spec.onHover) {
      connect(series, &QBarSeries::hovered, this,
              [onHover = spec.onHover](bool hovering, int index, QBarSet*) {
                onHover(hovering, index);
              });
    }
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
  }

  QWidget* widget() override { return this; }
  double value(int index) const override { return bars_->at(index); }
  void setValue(int index, double value) override {
    if (bars_->at(index) != value) {
      bars_->replace(index, value);
    }
  }
  void setValueRange(double lowest, double highest) override {
    valueAxis_->setRange(lowest, highest);
  }

 protected:
  // Before the chart lays itself out at a new size, or its axes would stay where the automatic
  // layout put them.
  void resizeEvent(QResizeEvent* event) override {
    const QRectF area =
        QRectF(QPointF(0, 0), QSizeF(event->size()))
            .adjusted(insets_.left(), insets_.top(), -insets_.right(), -insets_.bottom());
    if (area.isValid()) {
      chart()->setPlotArea(area);
    }
    QChartView::resizeEvent(event);
  }

 private:
  QMargins insets_;
  QBarSet* bars_ = nullptr;
  QValueAxis* valueAxis_ = nullptr;
};

}  // namespace
}  // namespace morv::barchart

extern "C" MORV_MODULE_EXPORT morv::barchart::BarChart* MorvCreateBarChart(
    const morv::barchart::BarChartSpec& spec, std::string& error) {
  try {
    // The caller takes it over at once.
    return std::make_unique<morv::barchart::ChartView>(spec).release();
  } catch (const std::exception& failure) {
    error = failure.what();
  }
  return nullptr;
}

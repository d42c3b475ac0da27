#include "pages/charts_page.h"

#include "pages/read_failure.h"
#include "pages/score_items.h"
#include "utils/fixed_decimal.h"

#include "toolkit/focus_ring.h"
#include "toolkit/theme.h"

#include "barchart/bar_chart.h"

#include <QCursor>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace morv {

namespace {
constexpr int kValueAxisTop = 5;
}  // namespace

class ChartsPage::ChartsPageState {
 public:
  explicit ChartsPageState(ChartsPage& page) : page_(page) { build(); }

  // Reads the records and, while the screen is still there, hands the new averages to the chart.
  // A read that fails shows why in place of the chart: bars at 0 would say there are no records.
  QCoro::Task<void> _load();

 private:
  void build();
  // Brings the bars and the value axis in line with _avgByKey().
  void rebuild();
  void showBarTip(bool hovering, int index);

  // The average of each key of the short label table, in its order: every score of the records
  // added to the total of its key, each total divided by the number of all records.
  ScoreMap _avgByKey() const;

  ChartsPage& page_;
  std::vector<CheckinRecord> _records;
  const LabelTable& labels_ = shortScoreLabels();

  // Null when the chart library could not be loaded; the screen then says why.
  barchart::BarChart* chart_ = nullptr;
  QWidget* view_ = nullptr;  // the chart, or the text that says why there is none
  ReadFailureNotice* notice_ = nullptr;
};

ScoreMap ChartsPage::ChartsPageState::_avgByKey() const {
  const QStringList keys = labels_.keys();
  ScoreMap averages;
  if (_records.empty()) {
    for (const QString& key : keys) {
      averages.set(key, 0.0);
    }
    return averages;
  }
  std::vector<double> totals(static_cast<std::size_t>(keys.size()), 0.0);
  for (const CheckinRecord& record : _records) {
    qsizetype position = 0;
    for (const auto& [key, score] : record.scores()) {
      // Saved records hold the keys in the table's order, so the key's own position is tried
      // first. A key outside the ten has no bar and takes no part (the summary does the same).
      const qsizetype item =
          position < keys.size() && keys[position] == key ? position : keys.indexOf(key);
      if (item >= 0) {
        totals[static_cast<std::size_t>(item)] += score;
      }
      ++position;
    }
  }
  const double count = static_cast<double>(_records.size());
  for (qsizetype i = 0; i < keys.size(); ++i) {
    averages.set(keys[i], totals[static_cast<std::size_t>(i)] / count);
  }
  return averages;
}

void ChartsPage::ChartsPageState::build() {
  const toolkit::ColorScheme& scheme = toolkit::Theme::current();
  barchart::BarChartSpec spec;
  spec.seriesName = QStringLiteral("平均");
  spec.background = QColor::fromRgb(scheme.surface);
  spec.bar = QColor::fromRgb(scheme.primary);
  spec.labels = QColor::fromRgb(scheme.onSurfaceVariant);
  spec.grid = QColor::fromRgb(scheme.outlineVariant);
  // The i-th group stands at the value i; the axis draws every label in one font.
  spec.categoryFont = page_.font();
  for (qsizetype i = 0; i < labels_.size(); ++i) {
    const ChartAxisLabel label = bottomLabel(static_cast<double>(i));
    spec.categories.append(label.text);
    if (label.pixelSize > 0) {
      spec.categoryFont.setPixelSize(label.pixelSize);
    }
  }
  spec.valueFont = page_.font();
  spec.valueFont.setPixelSize(11);
  spec.valueTicks = kValueAxisTop + 1;
  spec.plotInsets = QMargins(kChartPadding + kLeftLabelsWidth, kChartPadding, kChartPadding,
                             kChartPadding + kBottomLabelsHeight);
  spec.animationMs = kAnimationMs;
  spec.onHover = [this](bool hovering, int index) { showBarTip(hovering, index); };

  try {
    std::unique_ptr<barchart::BarChart> chart = barchart::makeBarChart(spec);
    view_ = chart->widget();
    chart_ = chart.release();  // the page owns the view from here on
    view_->setObjectName(QStringLiteral("chartsView"));
    view_->setAccessibleName(QStringLiteral("統計グラフ（平均）"));
    // A stop of Tab, so that the keyboard reaches the values in its description.
    toolkit::FocusRing::setShape(view_, toolkit::FocusShape{.inward = true});
  } catch (const barchart::BarChartError& error) {
    auto* reason =
        new QLabel(QStringLiteral("グラフを表示できません: ") + QString::fromUtf8(error.what()));
    reason->setWordWrap(true);
    reason->setAlignment(Qt::AlignCenter);
    view_ = reason;
  }
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  notice_ = new ReadFailureNotice;
  column->addWidget(notice_, 1);
  column->addWidget(view_, 1);
  page_.setBody(body);
  rebuild();
}

void ChartsPage::ChartsPageState::rebuild() {
  if (chart_ == nullptr) {
    return;
  }
  const ScoreMap averages = _avgByKey();
  QStringList description;
  double lowest = 0.0;
  const QStringList keys = labels_.keys();
  for (qsizetype i = 0; i < keys.size(); ++i) {
    const double average = averages.value(keys[i]).value_or(0.0);
    chart_->setValue(static_cast<int>(i), average);
    lowest = std::min(lowest, average);
    description.append(labels_.at(keys[i]) + QLatin1Char(' ') + fixedDecimals(average, 1));
  }
  // The top stays at 5; the bottom follows the bars, which rise from 0.
  chart_->setValueRange(lowest, kValueAxisTop);
  view_->setAccessibleDescription(description.join(QStringLiteral(", ")));
}

void ChartsPage::ChartsPageState::showBarTip(bool hovering, int index) {
  if (!hovering || index < 0 || index >= labels_.size()) {
    QToolTip::hideText();
    return;
  }
  const QString key = labels_.entries()[static_cast<std::size_t>(index)].first;
  QToolTip::showText(QCursor::pos(),
                     labels_.at(key) + QLatin1Char(' ') + fixedDecimals(chart_->value(index), 1));
}

QCoro::Task<void> ChartsPage::ChartsPageState::_load() {
  QPointer<ChartsPage> page(&page_);
  RecordsRead read = co_await readStoredRecords();
  if (!page) {
    co_return;  // the state went with the screen
  }
  if (read.failure) {
    view_->hide();
    notice_->showFailure(*read.failure);
    co_return;
  }
  _records = std::move(read.records);
  rebuild();
}

ChartsPage::ChartsPage(QWidget* parent)
    : toolkit::Page(QStringLiteral("統計グラフ（平均）"), parent),
      state_(std::make_unique<ChartsPageState>(*this)) {}

ChartsPage::~ChartsPage() = default;

ChartAxisLabel ChartsPage::bottomLabel(double value) {
  const LabelTable& labels = shortScoreLabels();
  const double index = std::trunc(value);
  if (!(index >= 0.0) || index >= static_cast<double>(labels.size())) {
    return {};
  }
  return {labels.entries()[static_cast<std::size_t>(index)].second, 10};
}

void ChartsPage::showEvent(QShowEvent* event) {
  toolkit::Page::showEvent(event);
  if (!loadStarted_) {
    loadStarted_ = true;
    // Started after the empty chart had its chance to be painted, and not waited for.
    QTimer::singleShot(0, this, [this] { state_->_load(); });
  }
}

}  // namespace morv

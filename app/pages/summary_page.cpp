/*
 * Builds the summary screen in three stages. The first show puts up a spinner, then a zero-delay
 * timer starts an asynchronous read of the stored records. The result replaces the body with
 * either the per-item average rows and an overall bar, or a failure notice. A generation counter
 * and a QPointer guard make a read that resumes late do nothing. itemAverages and overallAverage
 * are static and need no widgets, and every body ends with the same back button, which pops the
 * navigator.
 */
#include "pages/summary_page.h"

#include "pages/read_failure.h"
#include "pages/score_items.h"
#include "utils/fixed_decimal.h"

#include "toolkit/button.h"
#include "toolkit/navigator.h"
#include "toolkit/progress_spinner.h"
#include "toolkit/scroll_view.h"
#include "toolkit/theme.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace morv {

namespace {

QLabel* textLabel(const QString& text, int pixelSize, bool bold, QRgb color) {
  auto* label = new QLabel(text);
  // Plain text, so characters in a label or value are never taken as markup.
  label->setTextFormat(Qt::PlainText);
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, QColor::fromRgb(color));
  label->setPalette(palette);
  return label;
}

QWidget* divider() {
  auto* line = new QWidget;
  line->setObjectName(QStringLiteral("summaryDivider"));
  line->setFixedHeight(1);
  // Without autofill the palette's Window colour is not painted, and the one-pixel line does not
  // show.
  line->setAutoFillBackground(true);
  QPalette palette = line->palette();
  palette.setColor(QPalette::Window, QColor::fromRgb(toolkit::Theme::current().outlineVariant));
  line->setPalette(palette);
  return line;
}

}  // namespace

SummaryPage::SummaryPage(QWidget* parent) : toolkit::Page(QStringLiteral("サマリー"), parent) {}

ScoreMap SummaryPage::itemAverages(const std::vector<CheckinRecord>& records) {
  // Taking the keys from scoreLabels() fixes both which items are averaged and their order in the
  // result.
  const QStringList keys = scoreLabels().keys();
  std::vector<double> totals(static_cast<std::size_t>(keys.size()), 0.0);
  for (const CheckinRecord& record : records) {
    // A record holds each key at most once, so taking its scores in its own order adds the same
    // values to every total as going through the table's keys; the saved order is the table's.
    qsizetype position = 0;
    for (const auto& [key, score] : record.scores()) {
      // Fast path: when the record's n-th key is the table's n-th key, no search is needed;
      // otherwise indexOf searches. For example, a record missing attitude has cleaning at
      // position 0, so that key and every later one fall back to indexOf. A trailing bonus key at
      // position 10 gets -1.
      const qsizetype item = position < keys.size() && keys[position] == key
                                 ? position
                                 : keys.indexOf(key);  // -1: not one of the ten
      if (item >= 0) {
        totals[static_cast<std::size_t>(item)] += score;
      }
      ++position;
    }
  }
  ScoreMap averages;
  // The divisor is all records, not only those holding the key: a speed of 4 in one record and
  // none in the other gives (4 + 0) / 2 = 2.0.
  const double count = static_cast<double>(records.size());
  for (qsizetype i = 0; i < keys.size(); ++i) {
    // The empty check avoids 0 / 0, which would give NaN; every key still gets an entry of 0.0.
    averages.set(keys[i], records.empty() ? 0.0 : totals[static_cast<std::size_t>(i)] / count);
  }
  return averages;
}

double SummaryPage::overallAverage(const ScoreMap& averages) {
  if (averages.isEmpty()) {
    return 0.0;
  }
  double sum = 0.0;
  for (const auto& [key, average] : averages) {
    sum += average;
  }
  // Each item weighs the same however many records scored it: nine averages of 2.0 and speed at
  // 3.0 give (18 + 3) / 10 = 2.1.
  return sum / static_cast<double>(averages.size());
}

void SummaryPage::showEvent(QShowEvent* event) {
  toolkit::Page::showEvent(event);
  // Later show events keep the body already built and start no new read.
  if (!shownOnce_) {
    shownOnce_ = true;
    build();
  }
}

void SummaryPage::build() {
  // Each build raises the counter, so a read started by an earlier build sees a different value
  // when it resumes and drops its result.
  const int generation = ++generation_;
  auto* pending = new QWidget;
  auto* centre = new QVBoxLayout(pending);
  centre->addWidget(new toolkit::ProgressSpinner, 0, Qt::AlignCenter);
  setBody(pending);
  // Read after the spinner had its chance to be painted: decoding a long list takes a while.
  QTimer::singleShot(0, this, [this, generation] { read(generation); });
}

QCoro::Task<void> SummaryPage::read(int generation) {
  // The coroutine may resume after the page is destroyed, so after the await only self is used,
  // and only once it has been checked.
  QPointer<SummaryPage> self(this);
  RecordsRead read = co_await readStoredRecords();
  if (!self || generation != self->generation_) {
    co_return;
  }
  if (read.failure) {
    self->showFailure(*read.failure);
    co_return;
  }
  self->showRecords(read.records);
  // Freeing a long list takes a while; let the averages be painted first.
  QTimer::singleShot(0, qApp, [doomed = std::move(read.records)] {});
}

void SummaryPage::showFailure(const QString& text) {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // No average bar: records that can't be read have no average, not 0.0.
  auto* notice = new ReadFailureNotice;
  notice->showFailure(text);
  column->addWidget(notice, 1);
  column->addWidget(backButtonBox());
  setBody(body);
}

void SummaryPage::showRecords(const std::vector<CheckinRecord>& records) {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Stays 0.0 when there are no records, so the bar reads 0.0 below the empty message.
  double overall = 0.0;
  if (records.empty()) {
    QLabel* empty = textLabel(QStringLiteral("まだセルフチェックの記録がありません。"), 16, false,
                              toolkit::Theme::current().onSurfaceVariant);
    empty->setObjectName(QStringLiteral("summaryEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setWordWrap(true);
    column->addWidget(empty, 1);
  } else {
    const ScoreMap averages = itemAverages(records);
    overall = overallAverage(averages);
    column->addWidget(rows(averages), 1);
  }
  column->addWidget(_avgBar(overall));
  column->addWidget(backButtonBox());
  setBody(body);
}

QWidget* SummaryPage::backButtonBox() {
  auto* buttonBox = new QWidget;
  auto* buttonRow = new QVBoxLayout(buttonBox);
  buttonRow->setContentsMargins(16, 12, 16, 16);
  buttonRow->addWidget(_backButton());
  return buttonBox;
}

QWidget* SummaryPage::rows(const ScoreMap& averages) {
  const toolkit::ColorScheme& scheme = toolkit::Theme::current();
  auto* list = new QWidget;
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(0, 4, 0, 4);
  column->setSpacing(0);
  bool first = true;
  // A divider goes before every row but the first, giving nine dividers between ten rows.
  for (const auto& [key, average] : averages) {
    if (!first) {
      column->addWidget(divider());
    }
    first = false;
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("summaryRow"));
    row->setProperty("itemKey", key);
    // at() throws for a key outside scoreLabels(); averages built by itemAverages hold only that
    // table's keys.
    const QString label = scoreLabels().at(key);
    const QString value = fixedDecimals(average, 1);
    row->setAccessibleName(label + QLatin1Char(' ') + value);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(16, 14, 24, 14);
    QLabel* title = textLabel(label, 16, false, scheme.onSurface);
    title->setObjectName(QStringLiteral("summaryRowTitle"));
    QLabel* number = textLabel(value, 16, true, scheme.onSurface);
    number->setObjectName(QStringLiteral("summaryRowValue"));
    line->addWidget(title, 1);
    line->addWidget(number);
    column->addWidget(row);
  }
  // The stretch keeps the rows packed at the top when they are shorter than the viewport.
  column->addStretch(1);

  auto* scroll = new toolkit::ScrollView(list);
  return scroll;
}

QWidget* SummaryPage::_avgBar(double value) {
  const toolkit::ColorScheme& scheme = toolkit::Theme::current();
  auto* bar = new QWidget;
  bar->setObjectName(QStringLiteral("summaryAverageBar"));
  bar->setAutoFillBackground(true);
  QPalette palette = bar->palette();
  palette.setColor(QPalette::Window, QColor::fromRgb(scheme.primaryContainer));
  bar->setPalette(palette);
  const QString number = fixedDecimals(value, 1);
  // The accessible name joins the caption and the value rounded to one decimal, e.g. 3.8.
  bar->setAccessibleName(QStringLiteral("平均スコア ") + number);
  auto* line = new QHBoxLayout(bar);
  line->setContentsMargins(16, 14, 24, 14);
  line->addWidget(textLabel(QStringLiteral("平均スコア"), 14, true, scheme.onPrimaryContainer), 1);
  QLabel* valueLabel = textLabel(number, 16, true, scheme.onPrimaryContainer);
  valueLabel->setObjectName(QStringLiteral("summaryAverageValue"));
  line->addWidget(valueLabel);
  return bar;
}

QWidget* SummaryPage::_backButton() {
  auto* button = new toolkit::Button(toolkit::ButtonVariant::Filled, QStringLiteral("戻る"),
                                     toolkit::Icon::ArrowBack);
  button->setObjectName(QStringLiteral("summaryBack"));
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // With this as context, the connection is dropped if the page is destroyed first.
  connect(button, &QPushButton::clicked, this, [this] { toolkit::Navigator::of(this)->pop(); });
  return button;
}

}  // namespace morv

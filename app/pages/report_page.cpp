#include "pages/report_page.h"

#include "pages/printing_client.h"
#include "pages/read_failure.h"
#include "pages/report_pdf.h"

#include "toolkit/button.h"
#include "toolkit/progress_spinner.h"
#include "toolkit/scroll_view.h"

#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <cstdio>
#include <exception>
#include <utility>
#include <vector>

namespace morv {

namespace {

// This screen catches nothing of its own; what fails ends up where unhandled errors go.
QCoro::Task<void> reportingFailure(QCoro::Task<void> action) {
  try {
    co_await std::move(action);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "morvane: unhandled error: %s\n", error.what());
  }
}

// The layout call-back of a print request: the bytes built for A4, whatever paper the plug-in
// asks for.
QCoro::Task<QByteArray> sameBytes(QByteArray bytes) {
  co_return bytes;
}

}  // namespace

class ReportPage::ReportPageState {
 public:
  explicit ReportPageState(ReportPage& page) : page_(page) { build(); }

  void firstShown() {
    if (!loadStarted_) {
      loadStarted_ = true;
      reportingFailure(_load());
    }
  }

 private:
  void build();
  void refresh();

  QCoro::Task<void> _load();
  QCoro::Task<QByteArray> _buildPdf(bool monthly);
  QCoro::Task<void> _report(bool monthly);
  // Shows the spinner while at least one report is being built.
  void buildingChanged(int change);

  ReportPage& page_;
  std::vector<CheckinRecord> _records;
  QLabel* count_ = nullptr;
  ReadFailureNotice* notice_ = nullptr;
  toolkit::ProgressSpinner* building_ = nullptr;
  int buildsUnderWay_ = 0;
  bool loadStarted_ = false;
};

void ReportPage::ReportPageState::build() {
  auto* list = new QWidget;
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(0);

  auto* weekly =
      new toolkit::Button(toolkit::ButtonVariant::Filled, QStringLiteral("週報（プレビュー/印刷）"),
                          toolkit::Icon::PictureAsPdf);
  QObject::connect(weekly, &QPushButton::clicked, &page_,
                   [this] { reportingFailure(_report(false)); });
  column->addWidget(weekly);
  column->addSpacing(8);

  auto* monthly =
      new toolkit::Button(toolkit::ButtonVariant::Filled, QStringLiteral("月報（プレビュー/印刷）"),
                          toolkit::Icon::Print);
  QObject::connect(monthly, &QPushButton::clicked, &page_,
                   [this] { reportingFailure(_report(true)); });
  column->addWidget(monthly);
  column->addSpacing(8);

  count_ = new QLabel;
  count_->setObjectName(QStringLiteral("recordCount"));
  column->addWidget(count_);
  // In place of the count when the records can't be read: "0 件" would say there are none.
  notice_ = new ReadFailureNotice;
  notice_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  notice_->setContentsMargins(0, 0, 0, 0);
  column->addWidget(notice_);
  // A long report is laid out off the UI thread; meanwhile the screen shows that it is working.
  building_ = new toolkit::ProgressSpinner;
  building_->setObjectName(QStringLiteral("reportBuilding"));
  building_->hide();
  column->addSpacing(8);
  column->addWidget(building_, 0, Qt::AlignHCenter);
  column->addStretch();

  auto* scroll = new toolkit::ScrollView(list);
  page_.setBody(scroll);
  refresh();
}

void ReportPage::ReportPageState::refresh() {
  const QString text = QStringLiteral("保存件数：%1 件").arg(_records.size());
  count_->setText(text);
  count_->setAccessibleName(text);
}

QCoro::Task<void> ReportPage::ReportPageState::_load() {
  QPointer<ReportPage> page(&page_);
  RecordsRead read = co_await readStoredRecords();
  // The state goes with the screen: a screen that was closed has nothing left to fill.
  if (!page) {
    co_return;
  }
  if (read.failure) {
    count_->hide();
    notice_->showFailure(*read.failure);
    co_return;
  }
  _records = std::move(read.records);
  refresh();
}

QCoro::Task<QByteArray> ReportPage::ReportPageState::_buildPdf(bool monthly) {
  // The records are read at the call, before the first wait: the build never touches the state
  // again.
  co_return co_await buildReportPdf(_records, monthly);
}

void ReportPage::ReportPageState::buildingChanged(int change) {
  buildsUnderWay_ += change;
  building_->setVisible(buildsUnderWay_ > 0);
}

QCoro::Task<void> ReportPage::ReportPageState::_report(bool monthly) {
  QPointer<ReportPage> page(&page_);
  // The state is used only to start the build and, while the screen is still there, for the
  // spinner: the request runs on its own, also after the screen has been closed.
  buildingChanged(+1);
  QByteArray bytes;
  {
    const auto built = qScopeGuard([page, this] {
      if (page) {
        buildingChanged(-1);
      }
    });
    QCoro::Task<QByteArray> building = _buildPdf(monthly);
    bytes = co_await std::move(building);
  }
  PrintOptions options;
  options.name = QStringLiteral("Document");
  options.format = printing::PageFormat::a4();
  // Made in its own statement: GCC 12 destroys a lambda's captures twice when the lambda is a
  // temporary inside a co_await expression.
  QCoro::Task<bool> request = Printing::layoutPdf(
      [bytes](printing::PageFormat) { return sameBytes(bytes); }, std::move(options));
  co_await std::move(request);
}

ReportPage::ReportPage(QWidget* parent)
    : toolkit::Page(QStringLiteral("PDFレポート"), parent),
      state_(std::make_unique<ReportPageState>(*this)) {}

ReportPage::~ReportPage() = default;

void ReportPage::showEvent(QShowEvent* event) {
  toolkit::Page::showEvent(event);
  state_->firstShown();
}

}  // namespace morv

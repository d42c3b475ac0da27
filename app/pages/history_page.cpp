#include "pages/history_page.h"

#include "pages/history_list.h"
#include "pages/read_failure.h"
#include "services/record_store.h"

#include "toolkit/app_bar.h"
#include "toolkit/dialog.h"
#include "toolkit/focus_ring.h"
#include "toolkit/icon_button.h"
#include "toolkit/refresh_indicator.h"
#include "toolkit/theme.h"

#include <QListView>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>
#include <vector>

namespace morv {

class HistoryPage::HistoryPageState {
 public:
  explicit HistoryPageState(HistoryPage& page)
      : page_(page), model_(std::make_unique<HistoryListModel>()) {
    build();
  }

  // Reads the records and, while the screen is still there, shows them in place of the list. A
  // read that fails keeps the list and says why above it, until a read works.
  QCoro::Task<void> _load();
  // Asks for a confirmation; only "削除" clears the stored records and reads them again.
  QCoro::Task<void> deleteAll();

 private:
  void build();

  HistoryPage& page_;
  ReadFailureNotice* notice_ = nullptr;
  // Holds the records read last, as the list's rows.
  std::unique_ptr<HistoryListModel> model_;
};

void HistoryPage::HistoryPageState::build() {
  auto* clearAll = new toolkit::IconButton(toolkit::Icon::DeleteSweep, QStringLiteral("全削除"));
  clearAll->setObjectName(QStringLiteral("historyDeleteAll"));
  QObject::connect(clearAll, &QToolButton::clicked, &page_, [this] { deleteAll(); });
  page_.appBar()->addActionWidget(clearAll);

  auto* list = new QListView;
  list->setObjectName(QStringLiteral("historyList"));
  list->setAccessibleName(QStringLiteral("履歴"));
  list->setModel(model_.get());
  list->setItemDelegate(new HistoryItemDelegate(page_.font(), list));
  list->setUniformItemSizes(false);
  list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setSelectionMode(QAbstractItemView::NoSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setFrameShape(QFrame::NoFrame);
  list->setFocusPolicy(Qt::StrongFocus);
  toolkit::FocusRing::setShape(list, toolkit::FocusShape{.inward = true});
  list->verticalScrollBar()->setSingleStep(24);
  QPalette palette = list->palette();
  palette.setColor(QPalette::Base, QColor::fromRgb(toolkit::Theme::current().surface));
  list->setPalette(palette);

  auto* refresh = new toolkit::RefreshIndicator(list, [this] { return _load(); });
  refresh->setObjectName(QStringLiteral("historyRefresh"));
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  notice_ = new ReadFailureNotice;
  column->addWidget(notice_);
  column->addWidget(refresh, 1);
  page_.setBody(body);
}

QCoro::Task<void> HistoryPage::HistoryPageState::_load() {
  QPointer<HistoryPage> page(&page_);
  RecordsRead read = co_await readStoredRecords();
  if (!page) {
    co_return;  // the state and its list went with the screen
  }
  if (read.failure) {
    notice_->showFailure(*read.failure);
    co_return;
  }
  notice_->clearFailure();
  model_->setRecords(std::move(read.records));
}

QCoro::Task<void> HistoryPage::HistoryPageState::deleteAll() {
  QPointer<HistoryPage> page(&page_);
  std::vector<toolkit::DialogAction<bool>> actions;
  actions.push_back({QStringLiteral("キャンセル"), false, toolkit::ButtonVariant::Text});
  actions.push_back({QStringLiteral("削除"), true, toolkit::ButtonVariant::Filled});
  const std::optional<bool> answer = co_await toolkit::showDialog<bool>(
      &page_, QStringLiteral("履歴を全削除しますか？"),
      QStringLiteral("この操作は取り消せません。"), std::move(actions));
  if (!answer.value_or(false)) {
    co_return;
  }
  co_await RecordStore::clear();
  if (!page) {
    co_return;
  }
  co_await _load();
}

HistoryPage::HistoryPage(QWidget* parent)
    : toolkit::Page(QStringLiteral("履歴"), parent),
      state_(std::make_unique<HistoryPageState>(*this)) {}

HistoryPage::~HistoryPage() = default;

void HistoryPage::showEvent(QShowEvent* event) {
  toolkit::Page::showEvent(event);
  if (!loadStarted_) {
    loadStarted_ = true;
    // Started after the empty list had its chance to be painted, and not waited for.
    QTimer::singleShot(0, this, [this] { state_->_load(); });
  }
}

}  // namespace morv

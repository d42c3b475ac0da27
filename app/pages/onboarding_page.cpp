#include "pages/onboarding_page.h"

#include "pages/busy_step.h"
#include "pages/home_page.h"
#include "pages/text_styles.h"
#include "utils/secure_random.h"
#include "utils/text_trim.h"

#include "firestore_client.h"
#include "toolkit/busy_layer.h"
#include "toolkit/button.h"
#include "toolkit/navigator.h"
#include "toolkit/scroll_view.h"
#include "toolkit/segmented_button.h"
#include "toolkit/snack_bar_host.h"
#include "toolkit/text_field.h"

#include <QLabel>
#include <QVBoxLayout>

#include <stdexcept>
#include <utility>

namespace morv {

QString _generateStoreCode() {
  QString code = QStringLiteral("MRV-");
  SecureRandom& random = SecureRandom::instance();
  for (int i = 0; i < 4; ++i) {
    code += QLatin1Char(storeCodeAlphabet[random.nextInt(32)]);
  }
  return code;
}

namespace {
std::function<QString()>& storeCodeSource() {
  static std::function<QString()> source;
  return source;
}

// A code that no store has: drawn again while the query that joining makes finds a store with it.
QCoro::Task<QString> unusedStoreCode(cloud::CollectionReference stores) {
  for (int draw = 0; draw < kStoreCodeDraws; ++draw) {
    const QString code = storeCodeSource() ? storeCodeSource()() : _generateStoreCode();
    const cloud::Query sameCode = stores.where("code", cloud::Value(code.toStdString())).limit(1);
    const cloud::QuerySnapshot taken = co_await sameCode.get();
    if (taken.empty()) {
      co_return code;
    }
  }
  throw std::runtime_error(
      QString::fromUtf8("使われていない店舗コードが見つかりませんでした（%1 回試しました）")
          .arg(kStoreCodeDraws)
          .toStdString());
}

cloud::Fields storeDocument(const QString& storeName, const QString& code) {
  return {
      {"name", cloud::Value(storeName.toStdString())},
      {"code", cloud::Value(code.toStdString())},
      {"createdAt", cloud::FieldValue::serverTimestamp()},
  };
}

cloud::Fields userDocument(const QString& userName, const char* role) {
  return {
      {"name", cloud::Value(userName.toStdString())},
      {"role", cloud::Value(role)},
      {"createdAt", cloud::FieldValue::serverTimestamp()},
  };
}
}  // namespace

void setStoreCodeSourceForTesting(std::function<QString()> source) {
  storeCodeSource() = std::move(source);
}

class OnboardingPage::OnboardingPageState {
 public:
  explicit OnboardingPageState(OnboardingPage& page) : page_(page) { build(); }

 private:
  void build();
  void buildForm();
  void onModePressed(int index);
  void setBusy(bool busy);

  QCoro::Task<void> _createStore();
  QCoro::Task<void> _joinStore();
  // The cloud and session steps of registering (with the store's name) and of joining (with its
  // code); they touch nothing of the screen until what they hand back is run.
  using Step = QCoro::Task<BusyStepDone> (OnboardingPageState::*)(StoreSession& session,
                                                                  QString first, QString userName);
  QCoro::Task<BusyStepDone> registerStore(StoreSession& session, QString storeName,
                                          QString userName);
  QCoro::Task<BusyStepDone> joinStore(StoreSession& session, QString code, QString userName);
  // Registering and joining alike: unless `firstText` or the user's name is blank once trimmed
  // (then `missing` is said and nothing is called), runs `step` with both as the busy step, whose
  // failure is said after `failurePrefix`.
  QCoro::Task<void> submit(QString firstText, const char* missing, Step step,
                           const char* failurePrefix);
  void _goToHome();
  void _showMessage(const QString& text);

  OnboardingPage& page_;
  bool _isManager = true;
  // The fields' texts, kept while a field is off screen.
  QString _storeNameController;
  QString _storeCodeController;
  QString _userNameController;
  bool _busy = false;

  toolkit::SegmentedButton* toggle_ = nullptr;
  QWidget* form_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  toolkit::BusyLayer* busyLayer_ = nullptr;
};

void OnboardingPage::OnboardingPageState::build() {
  auto* list = new QWidget;
  column_ = new QVBoxLayout(list);
  column_->setContentsMargins(16, 16, 16, 16);
  column_->setSpacing(12);
  toggle_ = new toolkit::SegmentedButton(
      {QStringLiteral("店長として登録"), QStringLiteral("クルーとして参加")});
  toggle_->setCurrentIndex(0);
  QObject::connect(toggle_, &toolkit::SegmentedButton::segmentPressed, &page_,
                   [this](int index) { onModePressed(index); });
  column_->addWidget(toggle_);
  buildForm();
  column_->addStretch();

  auto* scroll = new toolkit::ScrollView(list);
  busyLayer_ = new toolkit::BusyLayer(scroll);
  page_.setBody(busyLayer_);
}

// The form of the current mode, built from the kept texts.
void OnboardingPage::OnboardingPageState::buildForm() {
  if (form_ != nullptr) {
    delete form_;
  }
  form_ = new QWidget;
  auto* layout = new QVBoxLayout(form_);
  layout->setContentsMargins(0, 8, 0, 0);
  layout->setSpacing(12);

  auto heading = [](const QString& text, bool bold) {
    auto* label = new QLabel(text);
    label->setFont(headingFont(label->font(), bold));
    return label;
  };
  auto field = [](const QString& label, const QString& hint, QString& text) {
    auto* edit = new toolkit::TextField(label, hint);
    edit->setText(text);
    QObject::connect(edit, &QLineEdit::textChanged, edit,
                     [&text](const QString& changed) { text = changed; });
    return edit;
  };

  toolkit::TextField* first = nullptr;
  toolkit::Button* submit = nullptr;
  if (_isManager) {
    layout->addWidget(heading(QStringLiteral("店舗情報"), true));
    first = field(QStringLiteral("店舗名"), QStringLiteral("例）○○店"), _storeNameController);
    layout->addWidget(first);
    layout->addWidget(heading(QStringLiteral("店長のお名前"), false));
    submit = new toolkit::Button(toolkit::ButtonVariant::Filled,
                                 QStringLiteral("店舗を登録して開始"), toolkit::Icon::Storefront);
    QObject::connect(submit, &QPushButton::clicked, &page_, [this] { _createStore(); });
  } else {
    layout->addWidget(heading(QStringLiteral("店舗コードを入力"), true));
    first =
        field(QStringLiteral("店舗コード"), QStringLiteral("例）MRV-4821"), _storeCodeController);
    layout->addWidget(first);
    layout->addWidget(heading(QStringLiteral("あなたの名前"), false));
    submit = new toolkit::Button(toolkit::ButtonVariant::Filled,
                                 QStringLiteral("店舗に参加して開始"), toolkit::Icon::Login);
    QObject::connect(submit, &QPushButton::clicked, &page_, [this] { _joinStore(); });
  }
  toolkit::TextField* last = field(QStringLiteral("名前"), QString(), _userNameController);
  layout->addWidget(last);
  layout->addWidget(submit);
  // Enter in the last field presses the button, so the press's own checks and busy layer apply.
  QObject::connect(last, &QLineEdit::returnPressed, submit, &QAbstractButton::click);
  column_->insertWidget(1, form_);
  // A form that replaces another on screen shows at once, not on the next turn of the event loop.
  // The first one shows with the screen: shown now, it would be styled and laid out once here and
  // again for each container the screen is put into.
  if (column_->parentWidget()->isVisible()) {
    form_->show();
  }
  page_.setInitialFocus(first);
}

void OnboardingPage::OnboardingPageState::onModePressed(int index) {
  const bool manager = index == 0;
  toggle_->setCurrentIndex(index);
  if (manager == _isManager) {
    return;
  }
  _isManager = manager;
  buildForm();
  page_.initialFocus()->setFocus(Qt::OtherFocusReason);
}

void OnboardingPage::OnboardingPageState::setBusy(bool busy) {
  _busy = busy;
  busyLayer_->setBusy(busy);
}

QCoro::Task<void> OnboardingPage::OnboardingPageState::_createStore() {
  return submit(_storeNameController, "店舗名と店長名を入力してください。",
                &OnboardingPageState::registerStore, "店舗登録に失敗しました: ");
}

QCoro::Task<void> OnboardingPage::OnboardingPageState::_joinStore() {
  return submit(_storeCodeController, "店舗コードと名前を入力してください。",
                &OnboardingPageState::joinStore, "参加に失敗しました: ");
}

QCoro::Task<void> OnboardingPage::OnboardingPageState::submit(QString firstText,
                                                              const char* missing, Step step,
                                                              const char* failurePrefix) {
  const QString first = trimBlank(firstText);
  const QString userName = trimBlank(_userNameController);
  if (first.isEmpty() || userName.isEmpty()) {
    _showMessage(QString::fromUtf8(missing));
    co_return;
  }
  // Made outside the co_await, which would destroy its temporaries twice.
  QCoro::Task<void> running = runBusyStep(
      &page_, [this](bool busy) { setBusy(busy); },
      [this, step, first, userName] { return (this->*step)(page_.session_, first, userName); },
      QString::fromUtf8(failurePrefix));
  co_await std::move(running);
}

QCoro::Task<BusyStepDone> OnboardingPage::OnboardingPageState::registerStore(StoreSession& session,
                                                                             QString storeName,
                                                                             QString userName) {
  cloud::CollectionReference stores = cloud::Firestore::instance().collection("stores");
  const QString code = co_await unusedStoreCode(stores);
  cloud::DocumentReference store = co_await stores.add(storeDocument(storeName, code));
  const std::string storeId = store.id();
  co_await stores.doc(storeId).collection("users").add(userDocument(userName, "manager"));
  co_await session.save(code, QString::fromStdString(storeId), userName,
                        QString::fromUtf8("manager"));
  co_return [this, code] {
    _goToHome();
    _showMessage(QString::fromUtf8("店舗を登録しました。店舗コード: ") + code);
  };
}

QCoro::Task<BusyStepDone> OnboardingPage::OnboardingPageState::joinStore(StoreSession& session,
                                                                         QString code,
                                                                         QString userName) {
  cloud::CollectionReference stores = cloud::Firestore::instance().collection("stores");
  cloud::QuerySnapshot found =
      co_await stores.where("code", cloud::Value(code.toStdString())).limit(1).get();
  if (found.docs.empty()) {
    co_return [this] {
      _showMessage(QString::fromUtf8("店舗が見つかりません。コードを確認してください。"));
    };
  }
  const cloud::QueryDocumentSnapshot& store = found.docs.front();
  co_await store.reference.collection("users").add(userDocument(userName, "crew"));
  co_await session.save(code, QString::fromStdString(store.id), userName,
                        QString::fromUtf8("crew"));
  co_return [this] { _goToHome(); };
}

void OnboardingPage::OnboardingPageState::_goToHome() {
  toolkit::Navigator::of(&page_)->pushAndRemoveAll(std::make_unique<HomePage>(page_.session_));
}

void OnboardingPage::OnboardingPageState::_showMessage(const QString& text) {
  toolkit::SnackBarHost::of(&page_)->show(text);
}

OnboardingPage::OnboardingPage(StoreSession& sharedSession, QWidget* parent)
    : toolkit::Page(QStringLiteral("初期設定（Morvane コンビニ）"), parent),
      session_(sharedSession),
      state_(std::make_unique<OnboardingPageState>(*this)) {}

OnboardingPage::~OnboardingPage() = default;

}  // namespace morv

#include "pages/checkin_page.h"

#include "pages/busy_step.h"
#include "pages/score_items.h"
#include "services/record_store.h"
#include "utils/fixed_decimal.h"

#include "firestore_client.h"
#include "toolkit/app_bar.h"
#include "toolkit/busy_layer.h"
#include "toolkit/button.h"
#include "toolkit/card.h"
#include "toolkit/dialog.h"
#include "toolkit/discrete_slider.h"
#include "toolkit/filter_chip.h"
#include "toolkit/flow_layout.h"
#include "toolkit/icon_button.h"
#include "toolkit/navigator.h"
#include "toolkit/scroll_view.h"
#include "toolkit/snack_bar_host.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <chrono>
#include <utility>
#include <vector>

namespace morv {

namespace {
// The cloud copy of a check-in: its time, scores, tags and the user's name (null when none).
cloud::Fields checkinDocument(const CheckinRecord& record, const std::optional<QString>& userName) {
  cloud::Fields scores;
  for (const auto& [key, score] : record.scores()) {
    scores.emplace_back(key.toStdString(), cloud::Value(score));
  }
  cloud::Array tags;
  for (const QString& tag : record.tags()) {
    tags.emplace_back(tag.toStdString());
  }
  const std::chrono::microseconds createdAt(record.createdAt().toMicrosecondsSinceEpoch());
  return {
      {"createdAt", cloud::Value(cloud::timestampSinceEpoch(createdAt))},
      {"scores", cloud::Value(std::move(scores))},
      {"tags", cloud::Value(std::move(tags))},
      {"userName", userName ? cloud::Value(userName->toStdString()) : cloud::Value(cloud::Null{})},
  };
}
}  // namespace

class CheckinPage::CheckinPageState {
 public:
  explicit CheckinPageState(CheckinPage& page) : page_(page) {
    for (const QString& key : labels_.keys()) {
      _scores.emplace_back(key, 3.0);
    }
    build();
  }

 private:
  // The form's scores, always the ten items in display order.
  using Scores = std::vector<std::pair<QString, double>>;

  struct ItemCard {
    QLabel* value;
    toolkit::DiscreteSlider* slider;
  };

  void build();
  QWidget* _buildSlider(const QString& key);
  void refresh();
  void setScore(const QString& key, double value);
  void setTagSelected(const QString& tag, bool selected);
  void reset();
  void setSaving(bool saving);

  double _avg() const;
  QCoro::Task<void> _onSavePressed();
  // Stores the form as a new record, here and then in the store's cloud collection. Reads the
  // form before its first wait and touches nothing of the screen until what it hands back is run.
  QCoro::Task<BusyStepDone> saveRecord();
  // Static: the screen may be gone by the time the cloud step runs.
  static QCoro::Task<void> _saveToCloud(StoreSession& session, CheckinRecord record);
  QCoro::Task<void> _showTagHelp();

  CheckinPage& page_;
  const LabelTable& labels_ = scoreLabels();
  Scores _scores;
  const QStringList& tags_ = tagOptions();
  QStringList _selectedTags;  // in the order of selection
  bool _saving = false;

  std::vector<ItemCard> cards_;
  std::vector<toolkit::FilterChip*> chips_;
  toolkit::BusyLayer* busy_ = nullptr;
};

void CheckinPage::CheckinPageState::build() {
  toolkit::Page& page = page_;
  auto* help = new toolkit::IconButton(toolkit::Icon::HelpOutline, QStringLiteral("タグの説明"));
  QObject::connect(help, &QToolButton::clicked, &page, [this] { _showTagHelp(); });
  page.appBar()->addActionWidget(help);
  auto* summary = new toolkit::Button(toolkit::ButtonVariant::Text, QStringLiteral("サマリー"),
                                      toolkit::Icon::Analytics);
  QObject::connect(summary, &QPushButton::clicked, &page, [&page] {
    toolkit::Navigator::of(&page)->pushNamed(QStringLiteral("/summary"));
  });
  page.appBar()->addActionWidget(summary);

  auto* list = new QWidget;
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(16, 12, 16, 16);
  column->setSpacing(10);
  for (const auto& [key, score] : _scores) {
    column->addWidget(_buildSlider(key));
  }

  auto* chipsBox = new QWidget;
  auto* flow = new toolkit::FlowLayout(chipsBox, 8, 8);
  for (const QString& tag : tags_) {
    auto* chip = new toolkit::FilterChip(tag);
    QObject::connect(chip, &QPushButton::toggled, &page,
                     [this, tag](bool selected) { setTagSelected(tag, selected); });
    flow->addWidget(chip);
    chips_.push_back(chip);
  }
  column->addWidget(chipsBox);

  auto addButton = [&](toolkit::ButtonVariant variant, toolkit::Icon icon, const QString& label,
                       auto action) {
    auto* button = new toolkit::Button(variant, label, icon);
    QObject::connect(button, &QPushButton::clicked, &page, action);
    column->addWidget(button);
  };
  auto openRoute = [&page](const char* route) {
    return [&page, route] { toolkit::Navigator::of(&page)->pushNamed(QString::fromLatin1(route)); };
  };
  addButton(toolkit::ButtonVariant::Filled, toolkit::Icon::Save,
            QStringLiteral("保存（ローカル + クラウド）"), [this] { _onSavePressed(); });
  addButton(toolkit::ButtonVariant::Tonal, toolkit::Icon::History, QStringLiteral("履歴を見る"),
            openRoute("/history"));
  addButton(toolkit::ButtonVariant::Tonal, toolkit::Icon::BarChart, QStringLiteral("統計グラフ"),
            openRoute("/charts"));
  addButton(toolkit::ButtonVariant::Tonal, toolkit::Icon::PictureAsPdf,
            QStringLiteral("PDFレポート"), openRoute("/report"));
  addButton(toolkit::ButtonVariant::Outlined, toolkit::Icon::RestartAlt,
            QStringLiteral("リセット（全部 3）"), [this] { reset(); });
  column->addStretch();

  auto* scroll = new toolkit::ScrollView(list);
  busy_ = new toolkit::BusyLayer(scroll);
  page.setBody(busy_);
  refresh();
}

QWidget* CheckinPage::CheckinPageState::_buildSlider(const QString& key) {
  auto* card = new toolkit::Card(toolkit::Card::Variant::Flat);
  auto* header = new QHBoxLayout;
  auto* label = new QLabel(labels_.at(key));
  QFont labelFont = label->font();
  labelFont.setPixelSize(14);
  label->setFont(labelFont);
  auto* value = new QLabel;
  QFont valueFont = value->font();
  valueFont.setBold(true);
  value->setFont(valueFont);
  value->setObjectName(QStringLiteral("scoreValue"));
  header->addWidget(label);
  header->addStretch();
  header->addWidget(value);
  card->contentLayout()->setContentsMargins(16, 10, 16, 6);
  card->contentLayout()->addLayout(header);

  auto* slider = new toolkit::DiscreteSlider(1.0, 5.0, 4);
  slider->setLabel(labels_.at(key));
  slider->setObjectName(key);
  QObject::connect(slider, &toolkit::DiscreteSlider::valueChanged, &page_,
                   [this, key](double newValue) { setScore(key, newValue); });
  card->contentLayout()->addWidget(slider);
  cards_.push_back({value, slider});
  return card;
}

// Brings every control in line with the state.
void CheckinPage::CheckinPageState::refresh() {
  for (size_t i = 0; i < _scores.size(); ++i) {
    const double score = _scores[i].second;
    cards_[i].value->setText(fixedDecimals(score, 0));
    cards_[i].slider->setValue(score);
  }
  for (size_t i = 0; i < chips_.size(); ++i) {
    const bool selected = _selectedTags.contains(tags_[static_cast<qsizetype>(i)]);
    if (chips_[i]->isSelected() != selected) {
      QSignalBlocker quiet(chips_[i]);
      chips_[i]->setSelected(selected);
    }
  }
  busy_->setBusy(_saving);
}

void CheckinPage::CheckinPageState::setScore(const QString& key, double value) {
  for (auto& [entryKey, score] : _scores) {
    if (entryKey == key) {
      score = value;
    }
  }
  refresh();
}

void CheckinPage::CheckinPageState::setTagSelected(const QString& tag, bool selected) {
  if (selected) {
    if (!_selectedTags.contains(tag)) {
      _selectedTags.append(tag);
    }
  } else {
    _selectedTags.removeAll(tag);
  }
  refresh();
}

void CheckinPage::CheckinPageState::reset() {
  for (auto& [key, score] : _scores) {
    score = 3.0;
  }
  _selectedTags.clear();
  refresh();
}

void CheckinPage::CheckinPageState::setSaving(bool saving) {
  _saving = saving;
  refresh();
}

double CheckinPage::CheckinPageState::_avg() const {
  double sum = 0.0;
  for (const auto& [key, score] : _scores) {
    sum += score;
  }
  return sum / static_cast<double>(_scores.size());
}

QCoro::Task<void> CheckinPage::CheckinPageState::_onSavePressed() {
  // Made outside the co_await, which would destroy its temporaries twice.
  QCoro::Task<void> save = runBusyStep(
      &page_, [this](bool saving) { setSaving(saving); }, [this] { return saveRecord(); },
      QString::fromUtf8("保存に失敗しました: "));
  co_await std::move(save);
}

QCoro::Task<BusyStepDone> CheckinPage::CheckinPageState::saveRecord() {
  StoreSession& session = page_.session_;
  ScoreMap scores;
  for (const auto& [key, score] : _scores) {
    scores.set(key, score);
  }
  CheckinRecord record(DateTime::now(), std::move(scores), _selectedTags);
  co_await RecordStore::add(record);
  co_await _saveToCloud(session, record);
  co_return [this] {
    toolkit::SnackBarHost::of(&page_)->show(QString::fromUtf8("保存しました（平均 ") +
                                            fixedDecimals(_avg(), 1) + QString::fromUtf8("）"));
  };
}

QCoro::Task<void> CheckinPage::CheckinPageState::_saveToCloud(StoreSession& session,
                                                              CheckinRecord record) {
  const std::optional<QString> storeId = session.storeId();
  if (!storeId || storeId->isEmpty()) {
    co_return;
  }
  cloud::Fields fields = checkinDocument(record, session.userName());
  co_await cloud::Firestore::instance()
      .collection("stores")
      .doc(storeId->toStdString())
      .collection("checkins")
      .add(std::move(fields));
}

QCoro::Task<void> CheckinPage::CheckinPageState::_showTagHelp() {
  std::vector<toolkit::DialogButton> buttons(1);
  buttons[0].label = QString::fromUtf8("閉じる");
  co_await toolkit::showDialogChoice(&page_, QString::fromUtf8("タグの使い方"), tagHelpText(),
                                     std::move(buttons));
}

CheckinPage::CheckinPage(StoreSession& sharedSession, QWidget* parent)
    : toolkit::Page(QStringLiteral("セルフチェック"), parent),
      session_(sharedSession),
      state_(std::make_unique<CheckinPageState>(*this)) {}

CheckinPage::~CheckinPage() = default;

}  // namespace morv

#include "pages/home_page.h"

#include "pages/text_styles.h"
#include "toolkit/app_bar.h"
#include "toolkit/card.h"
#include "toolkit/list_tile.h"
#include "toolkit/navigator.h"
#include "toolkit/scroll_view.h"

#include <QLabel>
#include <QVBoxLayout>

namespace morv {

namespace {
QLabel* sectionHeading(const QString& text) {
  auto* heading = new QLabel(text);
  heading->setObjectName(QStringLiteral("sectionHeading"));
  heading->setFont(headingFont(heading->font(), true));
  heading->setContentsMargins(4, 12, 4, 4);
  return heading;
}
}  // namespace

HomePage::HomePage(StoreSession& sharedSession, QWidget* parent)
    : toolkit::Page(titleFor(sharedSession), parent), session_(sharedSession) {
  build();
}

QString HomePage::titleFor(const StoreSession& session) {
  const bool manager = session.userRole() && *session.userRole() == QStringLiteral("manager");
  return QStringLiteral("Morvane コンビニ ") +
         (manager ? QStringLiteral("（店長）") : QStringLiteral("（クルー）"));
}

void HomePage::showEvent(QShowEvent* event) {
  // The title follows the session whenever the menu shows again.
  appBar()->setTitle(titleFor(session_));
  toolkit::Page::showEvent(event);
}

QWidget* HomePage::_menuCard(toolkit::Icon icon, const QString& title, const QString& subtitle,
                             std::function<void()> action) {
  auto* card = new toolkit::Card(toolkit::Card::Variant::Elevated);
  auto* tile = new toolkit::ListTile(card);
  tile->setLeadingIcon(icon);
  tile->setTitle(title);
  tile->setSubtitle(subtitle);
  tile->setTrailingChevron(true);
  connect(tile, &toolkit::ListTile::clicked, this, [action = std::move(action)] { action(); });
  card->contentLayout()->addWidget(tile);
  return card;
}

void HomePage::build() {
  auto* list = new QWidget;
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(16, 8, 16, 16);
  column->setSpacing(8);

  auto open = [this](const QString& route) {
    return [this, route] { toolkit::Navigator::of(this)->pushNamed(route); };
  };
  column->addWidget(sectionHeading(QStringLiteral("クルー向け")));
  column->addWidget(_menuCard(toolkit::Icon::Tune, QStringLiteral("セルフチェック"),
                              QStringLiteral("自分の接客・清掃・スピードなどを記録"),
                              open(QStringLiteral("/checkin"))));
  column->addWidget(sectionHeading(QStringLiteral("店長向け")));
  column->addWidget(_menuCard(toolkit::Icon::Article, QStringLiteral("サマリー"),
                              QStringLiteral("各項目の平均や傾向を確認"),
                              open(QStringLiteral("/summary"))));
  column->addWidget(_menuCard(toolkit::Icon::History, QStringLiteral("履歴"),
                              QStringLiteral("日別のセルフチェック履歴一覧"),
                              open(QStringLiteral("/history"))));
  column->addWidget(_menuCard(toolkit::Icon::BarChart, QStringLiteral("統計グラフ"),
                              QStringLiteral("項目ごとの推移や比較をグラフで確認"),
                              open(QStringLiteral("/charts"))));
  column->addWidget(_menuCard(toolkit::Icon::PictureAsPdf, QStringLiteral("PDFレポート"),
                              QStringLiteral("週報・月報をPDFで保存 / 印刷"),
                              open(QStringLiteral("/report"))));
  column->addStretch();

  auto* scroll = new toolkit::ScrollView(list);
  setBody(scroll);
}

}  // namespace morv

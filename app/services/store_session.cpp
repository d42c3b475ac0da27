#include "services/store_session.h"

#include "preferences/preferences.h"

#include <utility>
#include <vector>

namespace morv {
namespace {

const QString kStoreIdKey = QStringLiteral("store_id");
const QString kStoreCodeKey = QStringLiteral("store_code");
const QString kUserNameKey = QStringLiteral("user_name");
const QString kUserRoleKey = QStringLiteral("user_role");

}  // namespace

QCoro::Task<void> StoreSession::load() {
  Preferences* prefs = co_await Preferences::instance();
  // All four are read before any field is set, so a failing read leaves the session as it was.
  std::optional<QString> storeId = prefs->getString(kStoreIdKey);
  prefs->getString(kStoreCodeKey);  // no field keeps it, but a value that isn't a text still fails
  std::optional<QString> userName = prefs->getString(kUserNameKey);
  std::optional<QString> userRole = prefs->getString(kUserRoleKey);
  storeId_ = std::move(storeId);
  userName_ = std::move(userName);
  userRole_ = std::move(userRole);
}

QCoro::Task<void> StoreSession::save(QString storeCode, QString storeId, QString userName,
                                     QString userRole) {
  Preferences* prefs = co_await Preferences::instance();
  // One replace of the file: a failure leaves no half-written session (a new store id with the
  // old role, say).
  std::vector<std::pair<QString, QString>> entries;
  entries.emplace_back(kStoreIdKey, storeId);
  entries.emplace_back(kStoreCodeKey, storeCode);
  entries.emplace_back(kUserNameKey, userName);
  entries.emplace_back(kUserRoleKey, userRole);
  co_await prefs->setStrings(std::move(entries));
  storeId_ = std::move(storeId);
  userName_ = std::move(userName);
  userRole_ = std::move(userRole);
}

}  // namespace morv

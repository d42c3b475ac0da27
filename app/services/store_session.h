// Where this machine belongs and who uses it: the store id, the user's name and role, kept in the
// preferences under "store_id", "user_name" and "user_role" (with the store code beside them under
// "store_code", which the session writes but never keeps).
//
// One session exists per run; the entry routine creates it empty, loads it, and every screen that
// needs it holds it by reference, so a save shows at once everywhere. UI thread only.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace morv {

class StoreSession {
 public:
  StoreSession() = default;
  StoreSession(const StoreSession&) = delete;
  StoreSession& operator=(const StoreSession&) = delete;

  // Reads the three fields from the preferences (a key that isn't stored gives an absent field);
  // the store code is read and dropped. Throws what the preferences throw, e.g.
  // PreferencesTypeError when one of the four values isn't a text; the fields are unchanged then.
  QCoro::Task<void> load();

  // Writes "store_id", "store_code", "user_name" and "user_role" in one replace of the file, then
  // sets the fields. When the write throws, all four keys and the fields keep their old values.
  // The session must outlive the returned task.
  QCoro::Task<void> save(QString storeCode, QString storeId, QString userName, QString userRole);

  // True when the store id is present and not empty.
  bool hasStore() const { return storeId_.has_value() && !storeId_->isEmpty(); }

  const std::optional<QString>& storeId() const { return storeId_; }
  const std::optional<QString>& userName() const { return userName_; }
  const std::optional<QString>& userRole() const { return userRole_; }

 private:
  std::optional<QString> storeId_;
  std::optional<QString> userName_;
  std::optional<QString> userRole_;
};

}  // namespace morv

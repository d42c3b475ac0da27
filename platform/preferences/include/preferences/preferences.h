// The machine's key-value preferences: text values under text keys, kept in one JSON file,
// "shared_preferences.json", in the application-data folder (QStandardPaths::AppDataLocation, named
// by the organisation and application names that the host sets). The file is one compact JSON
// object in UTF-8, keys in order, written by json/writer.h; any JSON text is read.
//
// One process-wide instance, owned by this module; use it on the UI thread only (checked in debug
// builds). Reads are served from memory; each open reads the file again when another process has
// changed it since. Every write or removal locks the file against the other processes of the
// profile, reads it again if one of them has changed it, applies the change to what is there and
// replaces the whole file durably (a new file for the owner only, synced, renamed into place, the
// folder synced), so that two instances never drop each other's values, and a crash or a full disk
// mid-write leaves the previous file whole. A write that can't be made throws with the system's
// reason and leaves the values as they were, so what is read keeps matching what is on disk.
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

#include "files/private_files.h"

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>
#include <vector>

namespace morv {

// The file can't be read, parsed or written.
class PreferencesError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A stored value isn't of the type that it is read as.
class PreferencesTypeError : public PreferencesError {
 public:
  using PreferencesError::PreferencesError;
};

class Preferences {
  struct ConstructionKey {
    explicit ConstructionKey() = default;
  };

 public:
  // A stored value: a text, or whatever else the file held, kept so that it is reported and
  // written back (in the writer's form, objects with their members sorted).
  using Value = std::variant<QString, nlohmann::json>;
  using Values = std::map<QString, Value>;

  // Only instance() makes one.
  Preferences(ConstructionKey, QString filePath, Values values, files::FileVersion version);
  Preferences(const Preferences&) = delete;
  Preferences& operator=(const Preferences&) = delete;

  // Opens the store: the first call in a run reads the whole file (absent means no values); later
  // calls return the same instance, read again when another process has replaced or changed the
  // file since it was last read or written here. Throws PreferencesError when the file exists but
  // can't be read or isn't a JSON object; the values are unchanged then, so the next call tries
  // again. The pointer stays valid for the rest of the run (until resetForTesting).
  static QCoro::Task<Preferences*> instance();

  // The text under `key`, or nothing when the key isn't stored. Throws PreferencesTypeError when
  // the stored value isn't a text.
  std::optional<QString> getString(const QString& key) const;

  // Stores `value` under `key`, replacing what was there, and writes the file. Throws
  // PreferencesError when the file can't be written, or when the key or value holds an unpaired
  // surrogate (which UTF-8 can't carry); the stored values are unchanged then.
  QCoro::Task<void> setString(QString key, QString value);

  // Stores every entry, in one replace of the file: afterwards either all of them are stored or,
  // when it throws as setString does, none is.
  QCoro::Task<void> setStrings(std::vector<std::pair<QString, QString>> entries);

  // Removes `key` (nothing happens when it isn't stored) and writes the file. Throws as setString.
  QCoro::Task<void> remove(QString key);

  // Replaces the text under `key` with what `change` makes of it (given nothing when the key isn't
  // stored; returning nothing removes it). The file stays locked against other processes from the
  // read to the write, so a change that one of them made meanwhile is the one that `change` sees.
  // Throws PreferencesTypeError when the stored value isn't a text, what `change` throws, or as
  // setString; nothing is written then.
  using Change = std::function<std::optional<QString>(const std::optional<QString>& current)>;
  QCoro::Task<void> update(QString key, Change change);

  // Where the values are kept.
  const QString& filePath() const { return filePath_; }

  // Test-only: forgets the process-wide instance, so that the next open reads the file again, and
  // drops the hook below.
  static void resetForTesting();

  // Test-only: `hook` runs on every write after the new contents are in the temporary file and
  // before that file replaces the old one, with the path of the file. A hook that throws stands for
  // a crash at that moment: the write is abandoned and the exception reaches the caller.
  static void setBeforeReplaceHookForTesting(std::function<void(const QString& filePath)> hook);

 private:
  // Reads the file again when it isn't the version last read or written here.
  void refresh();

  // Under the file's lock and on what is there: `apply` changes a copy of the values, which is
  // written as the whole file and then kept. Nothing changes when either step throws.
  void commit(const std::function<void(Values&)>& apply);

  // Writes `values` as the whole file; throws PreferencesError when it can't.
  void writeFile(const Values& values);

  QString filePath_;
  Values values_;
  files::FileVersion version_;  // of the file that values_ matches
  // The bytes of the last write, kept for the room they hold: a new buffer of megabytes on every
  // save would cost more in fresh memory pages than writing the file does.
  QByteArray writeBuffer_;
};

}  // namespace morv

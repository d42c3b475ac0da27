// The machine's key-value preferences: text values under text keys, kept in one JSON file,
// "shared_preferences.json", in the application-data folder (QStandardPaths::AppDataLocation, named
// by the organisation and application names that the host sets).
//
// One process-wide instance, loaded from the file on the first open of a run and owned by this
// module; use it on the UI thread only. Reads are served from memory and see every write at once.
// Every write or removal replaces the whole file atomically (a temporary file, then a rename), so a
// crash or a full disk mid-write leaves the previous file whole; a write that can't be made throws
// and leaves the values as they were, so what is read keeps matching what is on disk.
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <variant>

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
  // written back as it was.
  using Value = std::variant<QString, nlohmann::json>;
  using Values = std::map<QString, Value>;

  // Only instance() makes one.
  Preferences(ConstructionKey, QString filePath, Values values);
  Preferences(const Preferences&) = delete;
  Preferences& operator=(const Preferences&) = delete;

  // Opens the store: the first call in a run reads the whole file (absent means no values); later
  // calls return the same instance. Throws PreferencesError when the file exists but can't be read
  // or isn't a JSON object; nothing is kept then, so the next call tries again. The pointer stays
  // valid for the rest of the run (until resetForTesting).
  static QCoro::Task<Preferences*> instance();

  // The text under `key`, or nothing when the key isn't stored. Throws PreferencesTypeError when
  // the stored value isn't a text.
  std::optional<QString> getString(const QString& key) const;

  // Stores `value` under `key`, replacing what was there, and writes the file. Throws
  // PreferencesError when the file can't be written, or when the key or value holds an unpaired
  // surrogate (which UTF-8 can't carry); the stored values are unchanged then.
  QCoro::Task<void> setString(QString key, QString value);

  // Removes `key` (nothing happens when it isn't stored) and writes the file. Throws as setString.
  QCoro::Task<void> remove(QString key);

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
  // Writes the values as the whole file; throws PreferencesError when it can't.
  void writeFile() const;

  // Sets (or, given nothing, removes) `key` and writes the file; undoes the change when the write
  // fails.
  void commitChange(const QString& key, std::optional<QString> newValue);

  QString filePath_;
  Values values_;
  // The bytes of the last write, kept for the room they hold: a new buffer of megabytes on every
  // save would cost more in fresh memory pages than writing the file does.
  mutable QByteArray writeBuffer_;
};

}  // namespace morv

#include "preferences/preferences.h"

#include "json/reader.h"
#include "json/value.h"
#include "json/writer.h"
#include "threads/ui_thread.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>

#include <chrono>
#include <memory>
#include <utility>

namespace morv {
namespace {

const char kFileName[] = "shared_preferences.json";

std::unique_ptr<Preferences>& sharedInstance() {
  static std::unique_ptr<Preferences> instance;
  return instance;
}

std::function<void(const QString&)>& beforeReplaceHook() {
  static std::function<void(const QString&)> hook;
  return hook;
}

std::string quoted(const QString& text) {
  return "\"" + text.toStdString() + "\"";
}

// Writes the whole file, one compact JSON object in UTF-8, into `out`. Throws
// json::UnwritableError for a text that UTF-8 can't carry.
void serialize(const Preferences::Values& values, QByteArray& out) {
  qsizetype size = 2;
  for (const auto& [key, value] : values) {
    const QString* text = std::get_if<QString>(&value);
    size += 8 + 3 * (key.size() + (text ? text->size() : 16));
  }
  out.resize(0);      // keeps the room of the last write
  out.reserve(size);  // room that is never written costs no memory
  json::Utf8Writer writer(out, json::LoneSurrogates::refused);
  writer.beginObject();
  for (const auto& [key, value] : values) {
    writer.name(key);
    if (const QString* text = std::get_if<QString>(&value)) {
      writer.string(*text);
    } else {
      json::writeValue(writer, std::get<nlohmann::json>(value));
    }
  }
  writer.endObject();
}

// How long a write waits for another process of the profile to finish its own write, which takes
// a read and a write of the file: well under a second even for a list of 100,000 records.
constexpr std::chrono::seconds kLockTimeout{10};

Preferences::Values parse(const QByteArray& bytes, const QString& path) {
  const auto corrupt = [&path](const std::string& why) {
    return PreferencesError("preferences file " + quoted(path) + " is corrupt: " + why);
  };
  QStringDecoder decoder(QStringDecoder::Utf8);
  const QString text = decoder.decode(bytes);
  if (decoder.hasError()) {
    throw corrupt("it isn't UTF-8 text");
  }
  Preferences::Values values;
  try {
    json::Reader reader(text, {json::LoneSurrogates::refused, false});
    const json::Kind kind = reader.peek();
    if (kind != json::Kind::object) {
      reader.skipValue();
      reader.finish();
      throw corrupt(std::string("it holds a ") + json::kindName(kind) + ", not an object");
    }
    reader.beginObject();
    while (const std::optional<QStringView> name = reader.nextMember()) {
      QString key = name->toString();
      if (reader.peek() == json::Kind::string) {
        values.insert_or_assign(std::move(key), reader.readString().toString());
      } else {
        values.insert_or_assign(std::move(key), json::readValue<nlohmann::json>(reader));
      }
    }
    reader.finish();
  } catch (const json::SyntaxError& e) {
    throw corrupt(e.what());
  }
  return values;
}

PreferencesError writeError(const QString& path, const files::FileError& cause) {
  return PreferencesError("could not write preferences file " + quoted(path) + ": " +
                          cause.reason());
}

// The text under `key`; throws PreferencesTypeError when the value there isn't a text.
std::optional<QString> textIn(const Preferences::Values& values, const QString& key) {
  const auto it = values.find(key);
  if (it == values.end()) {
    return std::nullopt;
  }
  if (const QString* text = std::get_if<QString>(&it->second)) {
    return *text;
  }
  throw PreferencesTypeError("preference " + quoted(key) + " holds a " +
                             std::get<nlohmann::json>(it->second).type_name() + ", not a text");
}

// The values in `path` with the version read; none (and no version) when there is no file.
std::pair<Preferences::Values, files::FileVersion> readValues(const QString& path) {
  std::optional<files::FileContents> contents;
  try {
    contents = files::readFile(path);
  } catch (const files::FileError& e) {
    throw PreferencesError("could not read preferences file " + quoted(path) + ": " + e.reason());
  }
  if (!contents) {
    return {};
  }
  return {parse(contents->bytes, path), std::move(contents->version)};
}

}  // namespace

Preferences::Preferences(ConstructionKey, QString filePath, Values values,
                         files::FileVersion version)
    : filePath_(std::move(filePath)), values_(std::move(values)), version_(std::move(version)) {}

QCoro::Task<Preferences*> Preferences::instance() {
  MORV_DCHECK_ON_UI_THREAD();
  std::unique_ptr<Preferences>& instance = sharedInstance();
  if (!instance) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QString path = QDir(folder).filePath(QString::fromLatin1(kFileName));
    auto [values, version] = readValues(path);
    instance = std::make_unique<Preferences>(ConstructionKey{}, std::move(path), std::move(values),
                                             std::move(version));
  } else {
    instance->refresh();
  }
  co_return instance.get();
}

void Preferences::refresh() {
  if (version_.isCurrent(filePath_)) {
    return;
  }
  auto [values, version] = readValues(filePath_);
  values_ = std::move(values);
  version_ = std::move(version);
}

std::optional<QString> Preferences::getString(const QString& key) const {
  MORV_DCHECK_ON_UI_THREAD();
  return textIn(values_, key);
}

QCoro::Task<void> Preferences::setString(QString key, QString value) {
  commit([&](Values& values) { values.insert_or_assign(key, value); });
  co_return;
}

QCoro::Task<void> Preferences::setStrings(std::vector<std::pair<QString, QString>> entries) {
  commit([&](Values& values) {
    for (const auto& [key, value] : entries) {
      values.insert_or_assign(key, value);
    }
  });
  co_return;
}

QCoro::Task<void> Preferences::remove(QString key) {
  commit([&](Values& values) { values.erase(key); });
  co_return;
}

QCoro::Task<void> Preferences::update(QString key, Change change) {
  commit([&](Values& values) {
    std::optional<QString> next = change(textIn(values, key));
    if (next) {
      values.insert_or_assign(key, std::move(*next));
    } else {
      values.erase(key);
    }
  });
  co_return;
}

void Preferences::commit(const std::function<void(Values&)>& apply) {
  MORV_DCHECK_ON_UI_THREAD();
  const QString folder = QFileInfo(filePath_).absolutePath();
  std::optional<files::FileLock> lock;
  try {
    files::makePrivateFolder(folder);
    lock.emplace(filePath_ + QStringLiteral(".lock"), kLockTimeout);
  } catch (const files::FileError& e) {
    throw writeError(filePath_, e);
  }
  // What another process wrote since this one last looked is what the change applies to.
  refresh();
  Values values = values_;
  apply(values);
  writeFile(values);
  values_ = std::move(values);
}

void Preferences::writeFile(const Values& values) {
  try {
    serialize(values, writeBuffer_);
  } catch (const json::UnwritableError& e) {
    throw PreferencesError(std::string("cannot store the preferences: ") + e.what());
  }
  const std::function<void()> beforeRename = [this] {
    if (const auto& hook = beforeReplaceHook()) {
      hook(filePath_);
    }
  };
  try {
    version_ = files::replaceFile(filePath_, writeBuffer_, beforeRename);
  } catch (const files::FileError& e) {
    throw writeError(filePath_, e);
  }
}

void Preferences::resetForTesting() {
  sharedInstance().reset();
  beforeReplaceHook() = nullptr;
}

void Preferences::setBeforeReplaceHookForTesting(std::function<void(const QString&)> hook) {
  beforeReplaceHook() = std::move(hook);
}

}  // namespace morv

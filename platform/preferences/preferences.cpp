#include "preferences/preferences.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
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

class UnpairedSurrogate {};

// Appends `text` as a JSON string in UTF-8, escaping only what JSON requires. One pass from UTF-16,
// with no copy in between: the record list is a text of megabytes, written on every save. Throws
// UnpairedSurrogate for text that UTF-8 can't carry.
// ASCII characters written as themselves: all but control characters, '"' and '\\'.
constexpr std::array<bool, 128> kPlainAscii = [] {
  std::array<bool, 128> plain{};
  for (int c = 0x20; c < 0x80; ++c) {
    plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
  }
  return plain;
}();

void appendQuoted(QByteArray& out, const QString& text) {
  static const char kHex[] = "0123456789abcdef";
  // A UTF-16 unit takes at most six bytes (a control character's \u00xx). Room is made a chunk at a
  // time, so that it stays near what is used (QByteArray doesn't clear the room it adds).
  constexpr qsizetype kChunk = 4096;
  qsizetype used = out.size();
  const auto room = [&out, &used](qsizetype units) {
    if (out.size() < used + 6 * units + 2) {
      out.resize(used + 6 * units + 2);
    }
    return out.data() + used;
  };
  const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
  const char16_t* const end = p + text.size();
  char* o = room(0);
  *o++ = '"';
  used = o - out.data();
  while (p != end) {
    const char16_t* const chunkEnd = p + std::min<qsizetype>(kChunk, end - p);
    o = room(chunkEnd - p);
    while (p < chunkEnd) {
      // Runs of plain ASCII, the bulk of every text here, one table look-up a character.
      while (p != chunkEnd && *p < 0x80 && kPlainAscii[*p]) {
        *o++ = static_cast<char>(*p++);
      }
      if (p == chunkEnd) {
        break;
      }
      const char16_t c = *p++;
      if (c < 0x80) {
        if (c >= 0x20 && c != u'"' && c != u'\\') {
          *o++ = static_cast<char>(c);
          continue;
        }
        *o++ = '\\';
        switch (c) {
          case u'"':
            *o++ = '"';
            break;
          case u'\\':
            *o++ = '\\';
            break;
          case u'\n':
            *o++ = 'n';
            break;
          case u'\t':
            *o++ = 't';
            break;
          case u'\r':
            *o++ = 'r';
            break;
          default:
            *o++ = 'u';
            *o++ = '0';
            *o++ = '0';
            *o++ = kHex[c >> 4];
            *o++ = kHex[c & 0xF];
        }
      } else if (c < 0x800) {
        *o++ = static_cast<char>(0xC0 | (c >> 6));
        *o++ = static_cast<char>(0x80 | (c & 0x3F));
      } else if ((c & 0xF800) != 0xD800) {
        *o++ = static_cast<char>(0xE0 | (c >> 12));
        *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *o++ = static_cast<char>(0x80 | (c & 0x3F));
      } else {
        // The low half may lie just past the chunk; the chunk's room covers its four bytes.
        if (c >= 0xDC00 || p == end || (*p & 0xFC00) != 0xDC00) {
          throw UnpairedSurrogate{};
        }
        const char32_t cp = 0x10000 + ((char32_t{c} - 0xD800) << 10) + (char32_t{*p++} - 0xDC00);
        *o++ = static_cast<char>(0xF0 | (cp >> 18));
        *o++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *o++ = static_cast<char>(0x80 | (cp & 0x3F));
      }
    }
    used = o - out.data();
  }
  o = room(0);
  *o++ = '"';
  out.resize(o - out.data());
}

// Writes the whole file, one compact JSON object, into `out`.
void serialize(const Preferences::Values& values, QByteArray& out) {
  qsizetype size = 2;
  for (const auto& [key, value] : values) {
    const QString* text = std::get_if<QString>(&value);
    size += 8 + 3 * (key.size() + (text ? text->size() : 16));
  }
  out.resize(0);      // keeps the room of the last write
  out.reserve(size);  // room that is never written costs no memory
  out += '{';
  for (const auto& [key, value] : values) {
    if (out.size() > 1) {
      out += ',';
    }
    appendQuoted(out, key);
    out += ':';
    if (const QString* text = std::get_if<QString>(&value)) {
      appendQuoted(out, *text);
    } else {
      out += std::get<nlohmann::json>(value).dump();
    }
  }
  out += '}';
}

// How long a write waits for another process of the profile to finish its own write, which takes
// a read and a write of the file: well under a second even for a list of 100,000 records.
constexpr std::chrono::seconds kLockTimeout{10};

Preferences::Values parse(const QByteArray& bytes, const QString& path) {
  nlohmann::json json;
  try {
    json = nlohmann::json::parse(bytes.constBegin(), bytes.constEnd());
  } catch (const nlohmann::json::exception& e) {
    throw PreferencesError("preferences file " + quoted(path) + " is corrupt: " + e.what());
  }
  if (!json.is_object()) {
    throw PreferencesError("preferences file " + quoted(path) + " is corrupt: it holds a " +
                           json.type_name() + ", not an object");
  }
  Preferences::Values values;
  for (auto& [key, value] : json.items()) {
    if (value.is_string()) {
      values.emplace(QString::fromStdString(key),
                     QString::fromStdString(value.get_ref<const std::string&>()));
    } else {
      values.emplace(QString::fromStdString(key), std::move(value));
    }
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
  } catch (const UnpairedSurrogate&) {
    throw PreferencesError("cannot store a preference text that holds an unpaired surrogate");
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

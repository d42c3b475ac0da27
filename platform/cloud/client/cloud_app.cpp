#include "cloud_app.h"

#include "app_side_bindings.h"
#include "channels.h"
#include "document_backend.h"
#include "internal/protocol.h"

#include <QFile>
#include <QStandardPaths>

#include <map>
#include <optional>
#include <string>

namespace morv::cloud {
namespace {

using channels::ChannelError;
using channels::MethodChannel;

struct KnownApps {
  bool learned = false;
  std::map<std::string, AppOptions> apps;
};

KnownApps& knownApps() {
  static KnownApps known;
  return known;
}

[[noreturn]] void optionsError(const QString& path, const std::string& why) {
  throw CloudError("invalid-argument", "cloud options file \"" + path.toStdString() + "\" " + why);
}

[[noreturn]] void coreError(const ChannelError& error) {
  throw CloudError(error.code(), "[core/" + error.code() + "] " + error.detail());
}

std::string duplicateAppText() {
  return std::string("[core/duplicate-app] A cloud app named \"") + kDefaultAppName +
         "\" already exists with different options";
}

}  // namespace

QString cloudOptionsPath() {
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
         QStringLiteral("/cloud_options.json");
}

AppOptions loadCloudOptions(const QString& path) {
  QFile file(path);
  if (!file.exists()) {
    return AppOptions{};
  }
  if (!file.open(QIODevice::ReadOnly)) {
    optionsError(path, "can't be read: " + file.errorString().toStdString());
  }
  const QByteArray bytes = file.readAll();
  Json json;
  try {
    json = Json::parse(bytes.constBegin(), bytes.constEnd());
  } catch (const Json::exception& error) {
    optionsError(path, std::string("is not valid JSON: ") + error.what());
  }
  if (!json.is_object()) {
    optionsError(path, "must hold a JSON object");
  }
  const Json known = protocol::encodeOptions(AppOptions{});
  for (const auto& member : json.items()) {
    if (!known.contains(member.key())) {
      optionsError(path, "holds the unknown option \"" + member.key() + "\"");
    }
    if (!member.value().is_string()) {
      optionsError(path, "holds the option \"" + member.key() + "\" that is not a text");
    }
  }
  AppOptions options = protocol::decodeOptions(json);
  // An empty id means no project: the embedded local store serves.
  if (!options.projectId.empty()) {
    if (std::optional<std::string> problem = projectIdProblem(options.projectId)) {
      optionsError(path,
                   "holds the option \"projectId\" that no Cloud Firestore project can "
                   "have: it " +
                       *problem);
    }
  }
  return options;
}

AppOptions loadCloudOptions() {
  return loadCloudOptions(cloudOptionsPath());
}

QCoro::Task<void> CloudApp::initializeDefault(AppOptions options) {
  MethodChannel core(engine::AppBindings::instance().messenger(), protocol::kCoreChannel);
  if (!knownApps().learned) {
    Json listed;
    try {
      listed = co_await core.invoke(protocol::kListApps, nullptr);
    } catch (const ChannelError& error) {
      coreError(error);
    }
    if (!listed.is_array()) {
      throw CloudError("internal", "[core/internal] the host's list of apps is not a list");
    }
    std::map<std::string, AppOptions> apps;
    for (const Json& app : listed) {
      apps[protocol::textMember(app, "name")] =
          protocol::decodeOptions(app.value("options", Json()));
    }
    // Another call may have learned meanwhile; what the host said last wins either way.
    knownApps().apps = std::move(apps);
    knownApps().learned = true;
  }

  if (!knownApps().apps.contains(kDefaultAppName)) {
    Json args = Json::object();
    args["name"] = kDefaultAppName;
    args["options"] = protocol::encodeOptions(options);
    Json created;
    try {
      created = co_await core.invoke(protocol::kInitializeApp, std::move(args));
    } catch (const ChannelError& error) {
      coreError(error);
    }
    knownApps().apps[kDefaultAppName] = protocol::decodeOptions(created.value("options", Json()));
  }

  const AppOptions& existing = knownApps().apps.at(kDefaultAppName);
  if (existing.apiKey != options.apiKey || existing.storageBucket != options.storageBucket) {
    throw CloudError("duplicate-app", duplicateAppText());
  }
}

std::optional<AppOptions> CloudApp::defaultAppOptions() {
  auto found = knownApps().apps.find(kDefaultAppName);
  if (found == knownApps().apps.end()) {
    return std::nullopt;
  }
  return found->second;
}

void CloudApp::resetForTesting() {
  knownApps() = KnownApps{};
}

}  // namespace morv::cloud

// The application's side of the cloud client: its connection options and its default app.
//
// The apps themselves live in the host's cloud core plug-in for the whole process; this side
// learns once per run which ones exist and remembers them. UI thread only.
#pragma once

#include "app_options.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace morv::cloud {

// Where the deployment's connection options are kept: "cloud_options.json" in the
// application-data folder (QStandardPaths::AppDataLocation).
QString cloudOptionsPath();

// Reads the seven options from `path`, a JSON object whose members are among apiKey, appId,
// messagingSenderId, projectId, authDomain, storageBucket and measurementId, each a text; a
// member left out is empty. A missing file gives all seven empty: no cloud project is configured.
// Throws CloudError("invalid-argument") naming the file when it can't be read, isn't a JSON
// object, holds a member that isn't a text, or a member of another name (a misspelt key would
// otherwise silently leave the machine without its project), and naming the key as well when
// projectId is neither empty nor an id that a project can have (see projectIdProblem).
AppOptions loadCloudOptions(const QString& path);
AppOptions loadCloudOptions();

class CloudApp {
 public:
  // Makes sure the default app exists with `options`. The first call of a run asks the host which
  // apps it already holds; when it holds no default app, it is asked to create one with
  // `options`. The default app that exists (found or just created) is then kept only when its
  // apiKey and then its storageBucket equal those of `options` as exact text; otherwise this
  // throws CloudError("duplicate-app"). Other failures (no cloud plug-in in the host, a refused
  // request) throw CloudError with the host's code. what() reads "[core/<code>] <text>".
  static QCoro::Task<void> initializeDefault(AppOptions options);

  // The options of the default app as this side knows them; nothing before initializeDefault.
  static std::optional<AppOptions> defaultAppOptions();

  // Forgets what was learned from the host, as if the run started again.
  static void resetForTesting();
};

}  // namespace morv::cloud

// A running application in the test process: a headless engine with the real cloud plug-ins (on
// the embedded local store of the test's private profile), the module bound to it, the cloud app
// initialised, fresh preferences, and MorvApp as the root once `startApp` is called. The test
// plays the host: it registers the plug-ins through their entries, and the screens reach them
// through the engine.
#pragma once

#include "main.h"

#include "app_side_bindings.h"
#include "cloud_app.h"
#include "cloud_plugins.h"
#include "cloud_plugins_testing.h"
#include "coro_test.h"
#include "engine.h"
#include "firestore_client.h"
#include "preferences/preferences.h"
#include "services/store_session.h"
#include "testing/fresh_profile.h"
#include "toolkit/material_app.h"
#include "toolkit/navigator.h"
#include "toolkit/snack_bar_host.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStandardPaths>
#include <QTest>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace morv::testing {

class AppFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("MORV_NO_ANIMATIONS", "1");
    resetProfile();
    cloud::CloudApp::resetForTesting();
    MorvCloudCorePluginClearAppsForTesting();
    engine = std::make_unique<engine::Engine>(QDir::tempPath(), QStringList(), 1024, 768);
    MorvCloudFirestorePluginRegisterWithRegistrar(
        engine->registrar(MORV_CLOUD_FIRESTORE_PLUGIN_NAME));
    MorvCloudCorePluginRegisterWithRegistrar(engine->registrar(MORV_CLOUD_CORE_PLUGIN_NAME));
    engine::AppBindings::attach(engine->appBinding());
    runTask(cloud::CloudApp::initializeDefault(cloudOptions()));
  }

  // The connection options of the run; none name a project, so the local store serves.
  virtual cloud::AppOptions cloudOptions() const { return {}; }

  // Starts again as a second machine that shares the cloud (and its local store file): new
  // preferences, a new run.
  void restartAsAnotherMachine();

  // What the cloud holds, through the application's own client as the screens reach it: the
  // documents of `collection` whose `field` equals `value`, at most `limit`; and a new document.
  static std::vector<cloud::Document> cloudDocuments(const std::string& collection,
                                                     const std::string& field, cloud::Value value,
                                                     int limit);
  static void addCloudDocument(const std::string& collection, cloud::Fields fields);

  void TearDown() override {
    engine.reset();
    Preferences::resetForTesting();
  }

  // Loads the session from the preferences and shows the shell, as the entry routine does.
  MorvApp& startApp() {
    auto session = std::make_unique<StoreSession>();
    runTask(session->load());
    auto* app = new MorvApp(std::move(session));
    engine::AppBindings::instance().setRoot(app);
    engine->view()->show();
    QCoreApplication::processEvents();
    return *app;
  }

  MorvApp& app() const { return *static_cast<MorvApp*>(engine->root()); }
  toolkit::Navigator& navigator() const { return *app().navigator(); }
  QString snackText() const { return app().snackBars()->currentText(); }

  template <typename Page>
  Page* currentPage() const {
    return qobject_cast<Page*>(navigator().currentPage());
  }

  // The one child of `parent` whose accessible name is `name`; fails the test otherwise.
  template <typename Widget>
  static Widget* byName(QWidget* parent, const QString& name) {
    Widget* found = nullptr;
    for (Widget* candidate : parent->findChildren<Widget*>()) {
      if (candidate->accessibleName() == name && candidate->isVisibleTo(parent)) {
        EXPECT_EQ(found, nullptr) << "two widgets named " << name.toStdString();
        found = candidate;
      }
    }
    if (found == nullptr) {
      std::string shown;
      for (Widget* candidate : parent->findChildren<Widget*>()) {
        shown += " [" + candidate->accessibleName().toStdString() +
                 (candidate->isVisibleTo(parent) ? "]" : " (hidden)]");
      }
      ADD_FAILURE() << "no visible widget named " << name.toStdString() << "; there are" << shown;
    }
    return found;
  }

  std::unique_ptr<engine::Engine> engine;
};

inline void AppFixture::restartAsAnotherMachine() {
  const QString cloudFile = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                                .filePath(QStringLiteral(MORV_CLOUD_LOCAL_STORE_FILE));
  const QString kept = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                           .filePath(QStringLiteral("morv_cloud_kept.sqlite3"));
  TearDown();  // closes the store
  QFile::remove(kept);
  const bool hadStore = QFile::rename(cloudFile, kept);
  SetUp();
  if (hadStore) {
    QDir().mkpath(QFileInfo(cloudFile).path());
    QFile::rename(kept, cloudFile);
  }
  startApp();
}

inline std::vector<cloud::Document> AppFixture::cloudDocuments(const std::string& collection,
                                                               const std::string& field,
                                                               cloud::Value value, int limit) {
  const cloud::Query query = cloud::Firestore::instance()
                                 .collection(collection)
                                 .where(field, std::move(value))
                                 .limit(limit);
  std::vector<cloud::Document> documents;
  for (const cloud::QueryDocumentSnapshot& document : runTask(query.get()).docs) {
    documents.push_back({document.reference.path(), document.id, document.fields});
  }
  return documents;
}

inline void AppFixture::addCloudDocument(const std::string& collection, cloud::Fields fields) {
  runTask(cloud::Firestore::instance().collection(collection).add(std::move(fields)));
}

}  // namespace morv::testing

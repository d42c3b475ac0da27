// A private, empty profile for one test or benchmark process, so that processes running side by
// side never share a file and none touches the user's own: a temporary folder stands in for the
// home folder and every XDG folder, and the application is named as morvhost names it, so that
// the folders inside the profile are the application's own.
//
// Made before the application object (Qt reads the folders from the environment), kept until the
// application object is gone; the folder and all in it are removed at destruction.
#pragma once

#include "version_info.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdlib>

namespace morv::testing {

// The company and product names of the program's version information, as morvhost sets them.
inline void nameTheApplication() {
  QCoreApplication::setOrganizationName(QStringLiteral(MORV_COMPANY_NAME));
  QCoreApplication::setApplicationName(QStringLiteral(MORV_PRODUCT_NAME));
}

// Qt's offscreen platform, unless QT_QPA_PLATFORM names another. Before the application object.
inline void preferTheOffscreenPlatform() {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
}

class PrivateProfile {
 public:
  // Points HOME and the XDG data, config, cache and runtime folders into a new empty folder, and
  // names the application. Nothing is pointed anywhere when no folder could be made.
  PrivateProfile() {
    if (!folder_.isValid()) {
      return;
    }
    const QByteArray root = folder_.path().toUtf8();
    setenv("HOME", root.constData(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").constData(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").constData(), 1);
    setenv("XDG_RUNTIME_DIR", root.constData(), 1);
    nameTheApplication();
  }

  PrivateProfile(const PrivateProfile&) = delete;
  PrivateProfile& operator=(const PrivateProfile&) = delete;

  // False when the folder couldn't be made; the process should then stop.
  bool isValid() const { return folder_.isValid(); }

 private:
  QTemporaryDir folder_;
};

}  // namespace morv::testing

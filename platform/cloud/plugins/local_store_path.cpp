// The store's place, without the store: the plug-in names the file at start, while the store and
// SQLite are loaded only when a call needs them.

#include "backend_factory.h"
#include "cloud_plugins.h"

#include <QStandardPaths>

namespace morv::cloud {

QString localStorePath() {
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
         QStringLiteral("/" MORV_CLOUD_LOCAL_STORE_FILE);
}

}  // namespace morv::cloud

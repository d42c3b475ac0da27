// The store's place, without the store: the plug-in names the file at start, while the store and
// SQLite are loaded only when a call needs them.

#include "local_document_store.h"

#include <QStandardPaths>

namespace morv::cloud {

QString LocalDocumentStore::defaultPath() {
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
         QStringLiteral("/cloud_local.sqlite3");
}

}  // namespace morv::cloud

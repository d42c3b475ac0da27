#include "local_document_store.h"

#include "files/private_files.h"
#include "value_codec.h"

#include <QFileInfo>
#include <QString>

#include <sqlite3.h>

#include <set>
#include <thread>
#include <utility>

namespace morv::cloud {
namespace {

constexpr int kSchemaVersion = 1;
constexpr int kIdAttempts = 5;
constexpr auto kBusyPause = std::chrono::milliseconds(10);

// A document's fields are kept whole in `documents`, in the typed JSON form that keeps their
// order and kinds; `document_fields` repeats each top-level field in the same form, so that an
// equality query is an indexed comparison of texts.
constexpr const char* kSchema = R"sql(
CREATE TABLE documents (
  collection TEXT NOT NULL,
  id TEXT NOT NULL,
  fields TEXT NOT NULL,
  created_us INTEGER NOT NULL,
  PRIMARY KEY (collection, id)
) WITHOUT ROWID;
CREATE TABLE document_fields (
  collection TEXT NOT NULL,
  id TEXT NOT NULL,
  name TEXT NOT NULL,
  value TEXT NOT NULL,
  PRIMARY KEY (collection, id, name)
) WITHOUT ROWID;
CREATE INDEX document_fields_by_value ON document_fields (collection, name, value, id);
PRAGMA user_version = 1;
)sql";

std::string errorCode(int result) {
  switch (result & 0xff) {
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return "permission-denied";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return "data-loss";
    case SQLITE_FULL:
      return "resource-exhausted";
    case SQLITE_INTERRUPT:
      return "cancelled";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_PROTOCOL:
      return "unavailable";
    default:
      return "internal";
  }
}

[[noreturn]] void invalidArgument(const std::string& message) {
  throw CloudError("invalid-argument", message);
}

void checkCollectionPath(const std::string& path) {
  size_t segments = 0;
  size_t start = 0;
  while (true) {
    const size_t slash = path.find('/', start);
    if ((slash == std::string::npos ? path.size() : slash) == start) {
      invalidArgument("\"" + path + "\" is not a collection path: it has an empty segment");
    }
    ++segments;
    if (slash == std::string::npos) {
      break;
    }
    start = slash + 1;
  }
  if (segments % 2 == 0) {
    invalidArgument("\"" + path + "\" is not a collection path: it names a document");
  }
}

void checkFields(const Fields& fields, bool insideArray);

void checkValue(const Value& value, bool insideArray) {
  if (value.is<ServerTimestamp>() && insideArray) {
    invalidArgument("a server timestamp can't be used inside an array");
  }
  if (value.is<Array>()) {
    for (const Value& item : value.as<Array>()) {
      checkValue(item, true);
    }
  } else if (value.is<Fields>()) {
    checkFields(value.as<Fields>(), insideArray);
  }
}

// Field names are non-empty and unique within their map, at every depth.
void checkFields(const Fields& fields, bool insideArray) {
  std::set<std::string> names;
  for (const auto& [name, value] : fields) {
    if (name.empty()) {
      invalidArgument("a field name must not be empty");
    }
    if (!names.insert(name).second) {
      invalidArgument("the field \"" + name + "\" is given twice");
    }
    checkValue(value, insideArray);
  }
}

Value resolveServerTimestamps(const Value& value, const Timestamp& now) {
  if (value.is<ServerTimestamp>()) {
    return now;
  }
  if (value.is<Fields>()) {
    Fields resolved;
    for (const auto& [name, item] : value.as<Fields>()) {
      resolved.emplace_back(name, resolveServerTimestamps(item, now));
    }
    return resolved;
  }
  return value;
}

// JSON text for SQLite; a text that isn't UTF-8 can't be a cloud value.
std::string toText(const Json& json) {
  try {
    return json.dump();
  } catch (const Json::type_error& error) {
    invalidArgument(std::string("a text is not valid UTF-8: ") + error.what());
  }
}

int64_t nowMicroseconds() {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

namespace internal {

// One open SQLite connection to the store's file.
class LocalStoreConnection {
 public:
  LocalStoreConnection(const std::string& path, const std::atomic<bool>& cancelled, sqlite3* db)
      : path_(path), cancelled_(cancelled), db_(db) {}
  ~LocalStoreConnection() { sqlite3_close_v2(db_); }
  LocalStoreConnection(const LocalStoreConnection&) = delete;
  LocalStoreConnection& operator=(const LocalStoreConnection&) = delete;

  sqlite3* db() const { return db_; }

  // Throws the CloudError for a failed SQLite call, with SQLite's own message.
  [[noreturn]] void fail(int result, const std::string& what) const {
    std::string code = cancelled_ ? "cancelled" : errorCode(result);
    throw CloudError(std::move(code), "the local document store \"" + path_ + "\" " + what + ": " +
                                          sqlite3_errmsg(db_));
  }

  void execute(const char* sql, const char* what) {
    const int result = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (result != SQLITE_OK) {
      fail(result, what);
    }
  }

 private:
  const std::string& path_;
  const std::atomic<bool>& cancelled_;
  sqlite3* db_;
};

}  // namespace internal

namespace {

using Connection = internal::LocalStoreConnection;

class Statement {
 public:
  Statement(Connection& connection, const char* sql, std::string what)
      : connection_(connection), what_(std::move(what)) {
    const int result = sqlite3_prepare_v2(connection_.db(), sql, -1, &statement_, nullptr);
    if (result != SQLITE_OK) {
      connection_.fail(result, what_);
    }
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  void bind(int index, const std::string& text) {
    check(sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                            SQLITE_TRANSIENT));
  }
  void bind(int index, int64_t value) { check(sqlite3_bind_int64(statement_, index, value)); }

  // True while a row is there; throws on failure.
  bool step() {
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) {
      return true;
    }
    if (result == SQLITE_DONE) {
      return false;
    }
    connection_.fail(result, what_);
  }
  // The raw result, for callers that handle a failure themselves.
  int stepResult() { return sqlite3_step(statement_); }
  void reset() { sqlite3_reset(statement_); }

  std::string text(int column) const {
    const auto* bytes = sqlite3_column_text(statement_, column);
    return bytes == nullptr
               ? std::string()
               : std::string(reinterpret_cast<const char*>(bytes),
                             static_cast<size_t>(sqlite3_column_bytes(statement_, column)));
  }
  int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }

 private:
  void check(int result) {
    if (result != SQLITE_OK) {
      connection_.fail(result, what_);
    }
  }

  Connection& connection_;
  std::string what_;
  sqlite3_stmt* statement_ = nullptr;
};

// A write transaction that holds the file's write lock from its start, so that two writers
// wait for each other instead of failing on a lock upgrade. Rolled back unless committed.
class WriteTransaction {
 public:
  explicit WriteTransaction(Connection& connection) : connection_(connection) {
    connection_.execute("BEGIN IMMEDIATE", "can't be written");
  }
  ~WriteTransaction() {
    if (!committed_) {
      sqlite3_exec(connection_.db(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
  }
  WriteTransaction(const WriteTransaction&) = delete;
  WriteTransaction& operator=(const WriteTransaction&) = delete;

  void commit() {
    connection_.execute("COMMIT", "can't be written");
    committed_ = true;
  }

 private:
  Connection& connection_;
  bool committed_ = false;
};

int64_t schemaVersion(Connection& connection) {
  Statement version(connection, "PRAGMA user_version", "can't be read");
  return version.step() ? version.integer(0) : 0;
}

}  // namespace

LocalDocumentStore::LocalDocumentStore(std::string path, std::chrono::milliseconds busyTimeout)
    : path_(std::move(path)), busyTimeout_(busyTimeout) {}

LocalDocumentStore::~LocalDocumentStore() = default;

int LocalDocumentStore::onBusy(void* self, int attempts) {
  auto* store = static_cast<LocalDocumentStore*>(self);
  if (store->cancelled_ || attempts * kBusyPause >= store->busyTimeout_) {
    return 0;
  }
  std::this_thread::sleep_for(kBusyPause);
  return store->cancelled_ ? 0 : 1;
}

Connection& LocalDocumentStore::open() {
  if (connection_) {
    int moved = 0;
    if (sqlite3_file_control(connection_->db(), "main", SQLITE_FCNTL_HAS_MOVED, &moved) !=
            SQLITE_OK ||
        moved == 0) {
      return *connection_;
    }
    // The file was deleted or replaced while open: the old one would take no more writes ("readonly
    // database") and keep serving what is gone. Work on the file at the path again.
    std::lock_guard lock(connectionMutex_);
    connection_.reset();
  }
  const QString file = QString::fromStdString(path_);
  // Made for the owner only; SQLite gives its journal the mode of the database file.
  try {
    files::makePrivateFolder(QFileInfo(file).absolutePath());
    files::createPrivateFile(file);
  } catch (const files::FileError& e) {
    throw CloudError("unavailable",
                     "the local document store \"" + path_ + "\" can't be opened: " + e.reason());
  }
  sqlite3* db = nullptr;
  const int result =
      sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (result != SQLITE_OK) {
    const std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(result);
    sqlite3_close_v2(db);
    throw CloudError(errorCode(result),
                     "the local document store \"" + path_ + "\" can't be opened: " + message);
  }
  auto connection = std::make_unique<Connection>(path_, cancelled_, db);
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_handler(db, &LocalDocumentStore::onBusy, this);

  // A read first: a file that is already set up opens even when it is read-only.
  int64_t version = schemaVersion(*connection);
  if (version == 0) {
    WriteTransaction transaction(*connection);
    version = schemaVersion(*connection);  // another process may have set it up meanwhile
    if (version == 0) {
      connection->execute(kSchema, "can't be set up");
      version = kSchemaVersion;
    }
    transaction.commit();
  }
  if (version != kSchemaVersion) {
    throw CloudError("failed-precondition", "the local document store \"" + path_ +
                                                "\" has the unknown layout version " +
                                                std::to_string(version));
  }

  std::lock_guard lock(connectionMutex_);
  connection_ = std::move(connection);
  return *connection_;
}

Document LocalDocumentStore::add(const std::string& collectionPath, const Fields& fields) {
  const std::lock_guard serial(callMutex_);
  if (cancelled_) {
    throw CloudError("cancelled", "the local document store \"" + path_ + "\" is closing");
  }
  checkCollectionPath(collectionPath);
  checkFields(fields, false);
  Connection& connection = open();

  WriteTransaction transaction(connection);
  // The time is taken once the write lock is held, so that writes of all processes get their
  // times in the order in which they are made.
  const int64_t micros = nowMicroseconds();
  Fields stored;
  stored.reserve(fields.size());
  for (const auto& [name, value] : fields) {
    stored.emplace_back(name, resolveServerTimestamps(
                                  value, timestampSinceEpoch(std::chrono::microseconds(micros))));
  }
  const std::string fieldsText = toText(encodeFields(stored));

  Statement insertDocument(connection,
                           "INSERT INTO documents (collection, id, fields, created_us) "
                           "VALUES (?1, ?2, ?3, ?4)",
                           "can't be written");
  insertDocument.bind(1, collectionPath);
  insertDocument.bind(3, fieldsText);
  insertDocument.bind(4, micros);
  std::string id;
  for (int attempt = 1;; ++attempt) {
    id = generateDocumentId();
    insertDocument.bind(2, id);
    const int result = insertDocument.stepResult();
    if (result == SQLITE_DONE) {
      break;
    }
    // An id drawn twice is drawn again.
    if ((result & 0xff) != SQLITE_CONSTRAINT || attempt == kIdAttempts) {
      connection.fail(result, "can't be written");
    }
    insertDocument.reset();
  }

  Statement insertField(connection,
                        "INSERT INTO document_fields (collection, id, name, value) "
                        "VALUES (?1, ?2, ?3, ?4)",
                        "can't be written");
  for (const auto& [name, value] : stored) {
    insertField.reset();
    insertField.bind(1, collectionPath);
    insertField.bind(2, id);
    insertField.bind(3, name);
    insertField.bind(4, toText(encodeValue(value)));
    insertField.step();
  }
  transaction.commit();
  return Document{collectionPath + "/" + id, id, std::move(stored)};
}

std::vector<Document> LocalDocumentStore::queryEqual(const std::string& collectionPath,
                                                     const std::string& field, const Value& value,
                                                     int limit) {
  const std::lock_guard serial(callMutex_);
  if (cancelled_) {
    throw CloudError("cancelled", "the local document store \"" + path_ + "\" is closing");
  }
  checkCollectionPath(collectionPath);
  if (field.empty()) {
    invalidArgument("a field name must not be empty");
  }
  if (limit < 1) {
    invalidArgument("a query's limit must be at least 1, not " + std::to_string(limit));
  }
  const std::string valueText = toText(encodeValue(value));
  Connection& connection = open();

  Statement select(connection,
                   "SELECT d.id, d.fields FROM document_fields f "
                   "JOIN documents d ON d.collection = f.collection AND d.id = f.id "
                   "WHERE f.collection = ?1 AND f.name = ?2 AND f.value = ?3 "
                   "ORDER BY f.id LIMIT ?4",
                   "can't be read");
  select.bind(1, collectionPath);
  select.bind(2, field);
  select.bind(3, valueText);
  select.bind(4, int64_t{limit});
  std::vector<Document> documents;
  while (select.step()) {
    std::string id = select.text(0);
    Fields fields;
    try {
      fields = decodeFields(Json::parse(select.text(1)));
    } catch (const std::exception& error) {
      throw CloudError("data-loss", "the local document store \"" + path_ +
                                        "\" holds a damaged document " + collectionPath + "/" + id +
                                        ": " + error.what());
    }
    documents.push_back(Document{collectionPath + "/" + id, id, std::move(fields)});
  }
  return documents;
}

void LocalDocumentStore::cancelPending() {
  cancelled_ = true;
  std::lock_guard lock(connectionMutex_);
  if (connection_) {
    sqlite3_interrupt(connection_->db());
  }
}

}  // namespace morv::cloud

// The host's cloud database plug-in: serves "add" and "query" on the channel
// "morv/cloud_firestore" for the apps of the cloud core.
//
// One plug-in per engine, made at registration and ended by the engine's destruction call-back.
// Calls are decoded on the UI thread and run on the plug-in's own worker threads, each call on a
// worker of its own, so that a call whose server never answers (until its deadline) holds up no
// other; workers are started as calls need them, up to kMaxWorkers, and kept for later calls. One
// backend is kept per app; answers go back to the UI thread through the engine's task runner. At
// the end the backends cancel what is in flight, calls not yet started are dropped, and the
// workers are joined before the engine's messenger goes away.

#include "backend_factory.h"
#include "channels.h"
#include "cloud_core_plugin.h"
#include "cloud_plugins.h"
#include "cloud_plugins_testing.h"
#include "internal/call_answer.h"
#include "internal/protocol.h"
#include "plugin_reply.h"
#include "threads/ui_thread.h"
#include "value_codec.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace morv::cloud {
namespace {

using plugin::PluginReply;

class CloudDatabasePlugin {
 public:
  // More calls at once than this wait for a worker to come free: calls are started by the user,
  // and each ends by its deadline.
  static constexpr size_t kMaxWorkers = 16;

  explicit CloudDatabasePlugin(MorvRegistrarRef registrar)
      : registrar_(registrar),
        messenger_(MorvRegistrarGetMessenger(registrar)),
        localStorePath_(localStorePath().toStdString()) {
    MorvMessengerSetMessageHandler(messenger_, protocol::kFirestoreChannel,
                                   &CloudDatabasePlugin::onMessage, this);
  }

  ~CloudDatabasePlugin() { shutDown(); }
  CloudDatabasePlugin(const CloudDatabasePlugin&) = delete;
  CloudDatabasePlugin& operator=(const CloudDatabasePlugin&) = delete;

  // UI thread. The order matters: no new call may start, the ones in flight are cancelled, and
  // only once every worker has stopped are the answers they left (and the backends) released.
  void shutDown() {
    MORV_DCHECK_ON_UI_THREAD();
    std::vector<std::thread> workers;
    std::deque<Job> dropped;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) {
        return;
      }
      stopping_ = true;
      dropped.swap(jobs_);
      workers.swap(workers_);
    }
    MorvMessengerSetMessageHandler(messenger_, protocol::kFirestoreChannel, nullptr, nullptr);
    {
      std::lock_guard lock(backendsMutex_);
      closing_ = true;
      for (auto& [name, slot] : backends_) {
        if (slot.backend) {  // none yet while it is made, or when making it failed
          slot.backend->cancelPending();
        }
      }
      for (const std::weak_ptr<DocumentBackend>& replaced : replaced_) {
        if (std::shared_ptr<DocumentBackend> backend = replaced.lock()) {
          backend->cancelPending();
        }
      }
    }
    wake_.notify_all();
    for (std::thread& worker : workers) {
      worker.join();
    }
    dropped.clear();
    deliverFinished();
    backends_.clear();
  }

 private:
  using Operation = std::function<Json(DocumentBackend&)>;

  struct Job {
    std::string appName;
    AppOptions options;
    Operation operation;
    PluginReply reply;
  };

  struct Finished {
    PluginReply reply;
    QByteArray answer;
  };

  struct AppBackend {
    AppOptions options;
    // Shared with the calls that run on it: a backend replaced meanwhile lives until they end.
    std::shared_ptr<DocumentBackend> backend;
    bool making = false;  // a worker is making the app's backend
  };

  // A C call-back of the engine: nothing is thrown back into it. A call that fails here (memory
  // ran out) is answered "cancelled" as its reply goes.
  static void onMessage(MorvMessengerRef messenger, const char*, const uint8_t* message,
                        size_t size, MorvResponseHandle* response, void* self) {
    try {
      static_cast<CloudDatabasePlugin*>(self)->accept(PluginReply(messenger, response), message,
                                                      size);
    } catch (...) {
    }
  }

  // UI thread: decodes the call, then queues it for the worker.
  void accept(PluginReply reply, const uint8_t* message, size_t size) {
    MORV_DCHECK_ON_UI_THREAD();
    std::optional<Job> job;
    const QByteArray refusal = internal::answerCall(
        message, size, [&](const std::string& method, const Json& args) -> Json {
          const std::string appName = protocol::textMember(args, "app");
          std::optional<AppOptions> options = CloudAppRegistry::find(appName);
          if (!options) {
            throw CloudError("no-app", "No cloud app named \"" + appName + "\" has been created");
          }
          job.emplace(Job{appName, std::move(*options), decodeOperation(method, args), {}});
          return nullptr;
        });
    if (!job) {
      reply.send(refusal);
      return;
    }
    job->reply = std::move(reply);
    std::optional<std::string> noThread;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) {
        return;  // the reply goes out as "cancelled"
      }
      // Every waiting call has an idle worker of its own, or a new one.
      if (jobs_.size() + 1 > idleWorkers_ && workers_.size() < kMaxWorkers) {
        try {
          workers_.emplace_back([this] { runWorker(); });
        } catch (const std::system_error& error) {
          // Nothing may be thrown back to the engine. Without any worker the call would wait for
          // ever; otherwise a busy worker takes it when it is free.
          if (workers_.empty()) {
            noThread = error.what();
          }
        }
      }
      if (!noThread) {
        jobs_.push_back(std::move(*job));
      }
    }
    if (noThread) {
      job->reply.send(channels::codec::encodeError("resource-exhausted",
                                                   "no thread for the call: " + *noThread));
      return;
    }
    wake_.notify_one();
  }

  static Operation decodeOperation(const std::string& method, const Json& args) {
    std::string collection = protocol::textMember(args, "collection");
    if (method == protocol::kAdd) {
      Fields fields = decodeFields(args.contains("fields") ? args["fields"] : Json());
      return [collection = std::move(collection),
              fields = std::move(fields)](DocumentBackend& backend) -> Json {
        Document document = backend.add(collection, fields);
        Json added = Json::object();
        added["id"] = document.id;
        added["path"] = document.path;
        return added;
      };
    }
    if (method == protocol::kQuery) {
      std::string field = protocol::textMember(args, "field");
      Value value = decodeValue(args.contains("value") ? args["value"] : Json());
      int limit = std::numeric_limits<int>::max();
      if (auto given = args.find("limit"); given != args.end() && !given->is_null()) {
        if (!given->is_number_integer() || given->get<int64_t>() < 1 ||
            given->get<int64_t>() > std::numeric_limits<int>::max()) {
          throw CloudError("invalid-argument", "a query's limit must be a whole number from 1");
        }
        limit = given->get<int>();
      }
      return [collection = std::move(collection), field = std::move(field),
              value = std::move(value), limit](DocumentBackend& backend) -> Json {
        Json documents = Json::array();
        for (const Document& document : backend.queryEqual(collection, field, value, limit)) {
          documents.push_back(encodeDocument(document));
        }
        Json found = Json::object();
        found["documents"] = std::move(documents);
        return found;
      };
    }
    throw CloudError("unimplemented", "the cloud database has no method \"" + method + "\"");
  }

  // Worker thread.
  void runWorker() {
    while (true) {
      std::optional<Job> job;
      {
        std::unique_lock lock(mutex_);
        ++idleWorkers_;
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        --idleWorkers_;
        if (stopping_) {
          return;
        }
        job.emplace(std::move(jobs_.front()));
        jobs_.pop_front();
      }
      QByteArray answer;
      try {
        const std::shared_ptr<DocumentBackend> backend = backendFor(job->appName, job->options);
        answer = channels::codec::encodeResult(job->operation(*backend));
      } catch (const std::exception& error) {
        answer = internal::errorReply(error);
      } catch (...) {
        answer = channels::codec::encodeError("internal", "the cloud database call failed");
      }
      bool post = false;
      {
        std::lock_guard lock(mutex_);
        finished_.push_back(Finished{std::move(job->reply), std::move(answer)});
        post = !deliveryPosted_;
        deliveryPosted_ = true;
      }
      if (post) {
        // The task names the registrar, not this object: it may still be queued when this
        // plug-in has been replaced by a new registration.
        MorvRegistrarPostTask(registrar_, &deliverFinishedOf, registrar_);
      }
    }
  }

  // Worker thread. A backend is made on the first call for its app (again when the app's options
  // changed) and kept. Making one may load the Firestore library and read the system's
  // certificates, which takes a while: that is done outside the lock, so that calls on other apps
  // and shutDown() don't wait for it, by one worker per app at a time (the others wait for what it
  // made), and published under the lock before the backend can block.
  std::shared_ptr<DocumentBackend> backendFor(const std::string& appName,
                                              const AppOptions& options) {
    std::unique_lock lock(backendsMutex_);
    AppBackend& slot = backends_[appName];  // stays put: backends_ only grows while workers run
    backendMade_.wait(lock, [&slot] { return !slot.making; });
    if (slot.backend && slot.options == options) {
      return slot.backend;
    }
    slot.making = true;
    lock.unlock();
    std::shared_ptr<DocumentBackend> made;
    std::exception_ptr failure;
    try {
      made = makeBackend(options, localStorePath_, callDeadline());
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    slot.making = false;
    backendMade_.notify_all();
    if (failure) {
      std::rethrow_exception(failure);  // the next call tries again
    }
    if (slot.backend) {
      // Calls may still run on it; shutDown() must reach them too.
      std::erase_if(replaced_, [](const auto& backend) { return backend.expired(); });
      replaced_.push_back(slot.backend);
    }
    slot.backend = made;
    slot.options = options;
    if (closing_) {
      made->cancelPending();
    }
    return made;
  }

  static void deliverFinishedOf(void* registrar);

 public:
  // UI thread.
  void deliverFinished() {
    MORV_DCHECK_ON_UI_THREAD();
    std::deque<Finished> ready;
    {
      std::lock_guard lock(mutex_);
      ready.swap(finished_);
      deliveryPosted_ = false;
    }
    for (Finished& finished : ready) {
      finished.reply.send(finished.answer);
    }
  }

 private:
  MorvRegistrarRef registrar_;
  MorvMessengerRef messenger_;
  std::string localStorePath_;

  std::mutex mutex_;  // guards the queues, the workers and the flags below
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  std::deque<Finished> finished_;
  std::vector<std::thread> workers_;
  size_t idleWorkers_ = 0;
  bool stopping_ = false;
  bool deliveryPosted_ = false;

  std::mutex backendsMutex_;  // guards backends_, replaced_ and closing_ against shutDown()
  std::condition_variable backendMade_;
  std::map<std::string, AppBackend> backends_;
  std::vector<std::weak_ptr<DocumentBackend>> replaced_;
  bool closing_ = false;
};

// The plug-ins by registrar; one owner, on the UI thread.
std::map<MorvRegistrarRef, std::unique_ptr<CloudDatabasePlugin>>& plugins() {
  static std::map<MorvRegistrarRef, std::unique_ptr<CloudDatabasePlugin>> instances;
  return instances;
}

// The engine's task: nothing is thrown back into it.
void CloudDatabasePlugin::deliverFinishedOf(void* registrar) {
  auto found = plugins().find(static_cast<MorvRegistrarRef>(registrar));
  if (found != plugins().end()) {
    try {
      found->second->deliverFinished();
    } catch (...) {
      // What wasn't delivered answers "cancelled" as it goes.
    }
  }
}

void onEngineDestroyed(void* registrar) {
  MORV_DCHECK_ON_UI_THREAD();
  try {
    plugins().erase(static_cast<MorvRegistrarRef>(registrar));
  } catch (...) {
  }
}

}  // namespace
}  // namespace morv::cloud

extern "C" void MorvCloudFirestorePluginRegisterWithRegistrar(MorvRegistrarRef registrar) {
  using morv::cloud::CloudDatabasePlugin;
  MORV_DCHECK_ON_UI_THREAD();
  if (registrar == nullptr) {
    return;
  }
  try {
    auto& plugins = morv::cloud::plugins();
    plugins.erase(registrar);  // registered again: the earlier one ends first
    plugins.emplace(registrar, std::make_unique<CloudDatabasePlugin>(registrar));
    MorvRegistrarSetDestructionCallback(registrar, &morv::cloud::onEngineDestroyed, registrar);
  } catch (...) {
    // Nothing is thrown across the C interface: without its plug-in the channel has no handler,
    // and the application's calls fail with "no-handler".
  }
}

extern "C" void MorvCloudFirestorePluginSetCallDeadlineForTesting(int64_t milliseconds) {
  morv::cloud::setCallDeadline(std::chrono::milliseconds(milliseconds));
}

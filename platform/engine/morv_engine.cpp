// The C interface over Engine. Nothing is thrown across it: every entry that can throw (most of
// them allocate) catches everything at the boundary and gives its failure result; the others only
// read or store pointers. Every entry but MorvRegistrarPostTask checks that it runs on the UI
// thread.

#include "morv_engine.h"

#include "engine.h"
#include "font_preparation.h"
#include "monitor_dpi.h"
#include "threads/ui_thread.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <ios>
#include <memory>

struct MorvViewController {
  std::unique_ptr<morv::engine::Engine> engine;
  bool ready = false;
};

namespace {

using morv::engine::Engine;

Engine* toEngine(MorvEngineRef engine) {
  return reinterpret_cast<Engine*>(engine);
}
MorvEngineRef toHandle(Engine* engine) {
  return reinterpret_cast<MorvEngineRef>(engine);
}
// A registrar's messenger is its engine's plug-in end; the handle is the registrar itself.
MorvRegistrar* toRegistrar(MorvMessengerRef messenger) {
  return reinterpret_cast<MorvRegistrar*>(messenger);
}

QString resolveAgainstProgram(const char* path) {
  const QString text = QString::fromUtf8(path == nullptr ? "" : path);
  const QString normalised = QDir::fromNativeSeparators(text);
  if (QFileInfo(normalised).isAbsolute()) {
    return normalised;
  }
  return QDir(QCoreApplication::applicationDirPath()).filePath(normalised);
}

}  // namespace

extern "C" {

uint32_t MorvGetDpiForMonitor(void* monitor) {
  MORV_DCHECK_ON_UI_THREAD();
  try {
    return morv::engine::monitorDpi(monitor);
  } catch (...) {
    return 96;
  }
}

void MorvEngineResyncOutputStreams(void) {
  MORV_DCHECK_ON_UI_THREAD();
  try {
    std::ios::sync_with_stdio(true);
  } catch (...) {
    // The streams stay as they were; flushing needs nothing of them.
  }
  std::fflush(stdout);
  std::fflush(stderr);
}

MorvViewControllerRef MorvViewControllerCreate(int width, int height,
                                               const MorvEngineProject* project) {
  MORV_DCHECK_ON_UI_THREAD();
  try {
    auto controller = std::make_unique<MorvViewController>();
    if (project == nullptr || qApp == nullptr) {
      return controller.release();
    }
    // Before the module loads, so that the system's fonts are ready by the time its first screen
    // needs them.
    morv::engine::startFontPreparation();
    QStringList arguments;
    for (int i = 0; i < project->entrypoint_argc; ++i) {
      arguments << QString::fromUtf8(project->entrypoint_argv[i]);
    }
    auto engine = std::make_unique<Engine>(resolveAgainstProgram(project->assets_path),
                                           std::move(arguments), width, height);
    if (engine->loadModule(resolveAgainstProgram(project->app_module_path))) {
      engine->startModule();
      controller->ready = true;
    }
    controller->engine = std::move(engine);
    return controller.release();
  } catch (...) {
    return nullptr;
  }
}

void MorvViewControllerDestroy(MorvViewControllerRef controller) {
  MORV_DCHECK_ON_UI_THREAD();
  // Destructors don't throw.
  std::unique_ptr<MorvViewController> owned(controller);
}

MorvEngineRef MorvViewControllerGetEngine(MorvViewControllerRef controller) {
  MORV_DCHECK_ON_UI_THREAD();
  if (controller == nullptr || !controller->ready) {
    return nullptr;
  }
  return toHandle(controller->engine.get());
}

MorvViewRef MorvViewControllerGetView(MorvViewControllerRef controller) {
  MORV_DCHECK_ON_UI_THREAD();
  if (controller == nullptr || !controller->ready || controller->engine->view() == nullptr) {
    return nullptr;
  }
  return reinterpret_cast<MorvViewRef>(controller->engine->view());
}

void MorvViewControllerForceRedraw(MorvViewControllerRef controller) {
  MORV_DCHECK_ON_UI_THREAD();
  if (controller == nullptr || !controller->engine) {
    return;
  }
  try {
    if (QWidget* view = controller->engine->view()) {
      view->update();
    }
    controller->engine->scheduleFrame();
  } catch (...) {
    // No frame: the next change of the view asks for one again.
  }
}

bool MorvViewControllerHandleTopLevelWindowProc(MorvViewControllerRef, void*, uint32_t, uintptr_t,
                                                intptr_t, intptr_t*) {
  MORV_DCHECK_ON_UI_THREAD();
  // The view is an ordinary child widget: Qt delivers its input directly, so no top-level message
  // needs the engine's attention.
  return false;
}

void* MorvViewGetNativeWindow(MorvViewRef view) {
  MORV_DCHECK_ON_UI_THREAD();
  return view;
}

void MorvEngineReloadSystemFonts(MorvEngineRef engine) {
  MORV_DCHECK_ON_UI_THREAD();
  if (engine == nullptr) {
    return;
  }
  try {
    toEngine(engine)->reloadSystemFonts();
  } catch (...) {
    // The view keeps the fonts it had.
  }
}

void MorvEngineSetNextFrameCallback(MorvEngineRef engine, MorvVoidCallback callback,
                                    void* user_data) {
  MORV_DCHECK_ON_UI_THREAD();
  if (engine == nullptr || callback == nullptr) {
    return;
  }
  try {
    toEngine(engine)->setNextFrameCallback([callback, user_data] { callback(user_data); });
  } catch (...) {
    // Not set: the earlier call-back, if any, stays.
  }
}

MorvRegistrarRef MorvEngineGetRegistrarForPlugin(MorvEngineRef engine, const char* plugin_name) {
  MORV_DCHECK_ON_UI_THREAD();
  if (engine == nullptr || plugin_name == nullptr) {
    return nullptr;
  }
  try {
    return toEngine(engine)->registrar(plugin_name);
  } catch (...) {
    return nullptr;
  }
}

MorvMessengerRef MorvRegistrarGetMessenger(MorvRegistrarRef registrar) {
  MORV_DCHECK_ON_UI_THREAD();
  return reinterpret_cast<MorvMessengerRef>(registrar);
}

void* MorvRegistrarGetView(MorvRegistrarRef registrar) {
  MORV_DCHECK_ON_UI_THREAD();
  return registrar == nullptr ? nullptr : registrar->engine->view();
}

void MorvRegistrarPostTask(MorvRegistrarRef registrar, MorvVoidCallback task, void* user_data) {
  if (registrar == nullptr || task == nullptr) {
    return;
  }
  try {
    registrar->engine->postTask([task, user_data] { task(user_data); });
  } catch (...) {
    // Dropped, as a task still queued when the engine goes is.
  }
}

void MorvRegistrarSetDestructionCallback(MorvRegistrarRef registrar, MorvVoidCallback callback,
                                         void* user_data) {
  MORV_DCHECK_ON_UI_THREAD();
  if (registrar == nullptr) {
    return;
  }
  registrar->onDestroy = callback;
  registrar->onDestroyData = user_data;
}

void MorvMessengerSetMessageHandler(MorvMessengerRef messenger, const char* channel,
                                    MorvMessageHandler handler, void* user_data) {
  MORV_DCHECK_ON_UI_THREAD();
  MorvRegistrar* registrar = toRegistrar(messenger);
  if (registrar == nullptr || channel == nullptr) {
    return;
  }
  try {
    if (handler == nullptr) {
      registrar->engine->setPluginHandler(channel, {});
      return;
    }
    registrar->engine->setPluginHandler(
        channel, [messenger, handler, user_data, name = std::string(channel)](
                     const QByteArray& message, morv::channels::Responder respond) {
          auto response =
              std::make_unique<MorvResponseHandle>(MorvResponseHandle{std::move(respond)});
          handler(messenger, name.c_str(), reinterpret_cast<const uint8_t*>(message.constData()),
                  static_cast<size_t>(message.size()), response.release(), user_data);
        });
  } catch (...) {
    // The channel keeps the handler it had.
  }
}

void MorvMessengerSendResponse(MorvMessengerRef, MorvResponseHandle* response, const uint8_t* data,
                               size_t data_size) {
  MORV_DCHECK_ON_UI_THREAD();
  morv::engine::sendResponse(response, data, data_size);
}

void MorvMessengerSend(MorvMessengerRef messenger, const char* channel, const uint8_t* message,
                       size_t message_size, MorvReplyCallback reply, void* user_data) {
  MORV_DCHECK_ON_UI_THREAD();
  MorvRegistrar* registrar = toRegistrar(messenger);
  if (registrar == nullptr || channel == nullptr) {
    return;
  }
  morv::engine::sendOrAnswerEmpty(
      [&](morv::channels::ReplyHandler onReply) {
        registrar->engine->deliverToApp(channel,
                                        QByteArray(reinterpret_cast<const char*>(message),
                                                   static_cast<qsizetype>(message_size)),
                                        std::move(onReply));
      },
      reply, user_data);
}

}  // extern "C"

// The C interface over Engine. Nothing is thrown across it.

#include "morv_engine.h"

#include "engine.h"
#include "font_preparation.h"
#include "monitor_dpi.h"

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
  return morv::engine::monitorDpi(monitor);
}

void MorvEngineResyncOutputStreams(void) {
  std::ios::sync_with_stdio(true);
  std::fflush(stdout);
  std::fflush(stderr);
}

MorvViewControllerRef MorvViewControllerCreate(int width, int height,
                                               const MorvEngineProject* project) {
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
  std::unique_ptr<MorvViewController> owned(controller);
}

MorvEngineRef MorvViewControllerGetEngine(MorvViewControllerRef controller) {
  if (controller == nullptr || !controller->ready) {
    return nullptr;
  }
  return toHandle(controller->engine.get());
}

MorvViewRef MorvViewControllerGetView(MorvViewControllerRef controller) {
  if (controller == nullptr || !controller->ready || controller->engine->view() == nullptr) {
    return nullptr;
  }
  return reinterpret_cast<MorvViewRef>(controller->engine->view());
}

void MorvViewControllerForceRedraw(MorvViewControllerRef controller) {
  if (controller == nullptr || !controller->engine) {
    return;
  }
  if (QWidget* view = controller->engine->view()) {
    view->update();
  }
  controller->engine->scheduleFrame();
}

bool MorvViewControllerHandleTopLevelWindowProc(MorvViewControllerRef, void*, uint32_t, uintptr_t,
                                                intptr_t, intptr_t*) {
  // The view is an ordinary child widget: Qt delivers its input directly, so no top-level message
  // needs the engine's attention.
  return false;
}

void* MorvViewGetNativeWindow(MorvViewRef view) {
  return view;
}

void MorvEngineReloadSystemFonts(MorvEngineRef engine) {
  if (engine != nullptr) {
    toEngine(engine)->reloadSystemFonts();
  }
}

void MorvEngineSetNextFrameCallback(MorvEngineRef engine, MorvVoidCallback callback,
                                    void* user_data) {
  if (engine == nullptr || callback == nullptr) {
    return;
  }
  toEngine(engine)->setNextFrameCallback([callback, user_data] { callback(user_data); });
}

MorvRegistrarRef MorvEngineGetRegistrarForPlugin(MorvEngineRef engine, const char* plugin_name) {
  if (engine == nullptr || plugin_name == nullptr) {
    return nullptr;
  }
  return toEngine(engine)->registrar(plugin_name);
}

MorvMessengerRef MorvRegistrarGetMessenger(MorvRegistrarRef registrar) {
  return reinterpret_cast<MorvMessengerRef>(registrar);
}

void* MorvRegistrarGetView(MorvRegistrarRef registrar) {
  return registrar == nullptr ? nullptr : registrar->engine->view();
}

void MorvRegistrarPostTask(MorvRegistrarRef registrar, MorvVoidCallback task, void* user_data) {
  if (registrar == nullptr || task == nullptr) {
    return;
  }
  registrar->engine->postTask([task, user_data] { task(user_data); });
}

void MorvRegistrarSetDestructionCallback(MorvRegistrarRef registrar, MorvVoidCallback callback,
                                         void* user_data) {
  if (registrar == nullptr) {
    return;
  }
  registrar->onDestroy = callback;
  registrar->onDestroyData = user_data;
}

void MorvMessengerSetMessageHandler(MorvMessengerRef messenger, const char* channel,
                                    MorvMessageHandler handler, void* user_data) {
  MorvRegistrar* registrar = toRegistrar(messenger);
  if (registrar == nullptr || channel == nullptr) {
    return;
  }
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
}

void MorvMessengerSendResponse(MorvMessengerRef, MorvResponseHandle* response, const uint8_t* data,
                               size_t data_size) {
  if (response == nullptr) {
    return;
  }
  std::unique_ptr<MorvResponseHandle> owned(response);
  owned->respond(
      QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(data_size)));
}

void MorvMessengerSend(MorvMessengerRef messenger, const char* channel, const uint8_t* message,
                       size_t message_size, MorvReplyCallback reply, void* user_data) {
  MorvRegistrar* registrar = toRegistrar(messenger);
  if (registrar == nullptr || channel == nullptr) {
    return;
  }
  registrar->engine->deliverToApp(
      channel,
      QByteArray(reinterpret_cast<const char*>(message), static_cast<qsizetype>(message_size)),
      [reply, user_data](std::optional<QByteArray> answer) {
        if (reply == nullptr) {
          return;
        }
        if (!answer) {
          reply(nullptr, 0, user_data);
          return;
        }
        reply(reinterpret_cast<const uint8_t*>(answer->constData()),
              static_cast<size_t>(answer->size()), user_data);
      });
}

}  // extern "C"

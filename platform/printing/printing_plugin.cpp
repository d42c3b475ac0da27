#include "printing_plugin.h"

#include "channels.h"
#include "lazy_library.h"
#include "print_preview_module.h"
#include "printing_protocol.h"
#include "threads/ui_thread.h"

#include <cstdint>
#include <exception>
#include <string>

namespace morv::printing {
namespace {

engine::LazyLibrary& previewLibrary() {
  static engine::LazyLibrary library(MORV_PRINT_PREVIEW_MODULE_FILE);
  return library;
}

void answerWithError(MorvMessengerRef messenger, MorvResponseHandle* response,
                     const std::string& message) {
  const QByteArray reply = channels::codec::encodeError("unavailable", message);
  MorvMessengerSendResponse(messenger, response,
                            reinterpret_cast<const uint8_t*>(reply.constData()),
                            static_cast<size_t>(reply.size()));
}

// Every request goes to the preview library, which is loaded the first time one comes. A C
// call-back of the engine: nothing is thrown back into it.
void onMessage(MorvMessengerRef messenger, const char* channel, const uint8_t* message, size_t size,
               MorvResponseHandle* response, void* registrar) {
  MORV_DCHECK_ON_UI_THREAD();
  MorvMessageHandler handle = nullptr;
  try {
    handle = reinterpret_cast<MorvMessageHandler>(
        previewLibrary().resolve(MORV_PRINT_PREVIEW_HANDLE_MESSAGE));
  } catch (const std::exception& error) {
    try {
      answerWithError(messenger, response,
                      std::string("printing is not available: ") + error.what());
    } catch (...) {
      // Memory ran out: an empty answer still frees the handle, and the application reports it
      // as a malformed reply.
      MorvMessengerSendResponse(messenger, response, nullptr, 0);
    }
    return;
  }
  handle(messenger, channel, message, size, response, registrar);
}

void onEngineDestroyed(void* registrar) {
  MORV_DCHECK_ON_UI_THREAD();
  // Nothing was printed through an engine if the library was never needed.
  if (!previewLibrary().isLoaded()) {
    return;
  }
  try {
    reinterpret_cast<MorvVoidCallback>(
        previewLibrary().resolve(MORV_PRINT_PREVIEW_ENGINE_DESTROYED))(registrar);
  } catch (...) {
    // A loaded library without the entry has no dialogs to close either.
  }
}

}  // namespace
}  // namespace morv::printing

// Can't throw: the engine's C interface doesn't.
extern "C" void MorvPrintingPluginRegisterWithRegistrar(MorvRegistrarRef registrar) {
  MORV_DCHECK_ON_UI_THREAD();
  MorvMessengerSetMessageHandler(MorvRegistrarGetMessenger(registrar), morv::printing::kChannel,
                                 &morv::printing::onMessage, registrar);
  MorvRegistrarSetDestructionCallback(registrar, &morv::printing::onEngineDestroyed, registrar);
}

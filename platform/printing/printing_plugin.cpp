#include "printing_plugin.h"

#include "channels.h"
#include "lazy_library.h"
#include "print_preview_module.h"
#include "printing_protocol.h"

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

// Every request goes to the preview library, which is loaded the first time one comes.
void onMessage(MorvMessengerRef messenger, const char* channel, const uint8_t* message, size_t size,
               MorvResponseHandle* response, void* registrar) {
  MorvMessageHandler handle = nullptr;
  try {
    handle = reinterpret_cast<MorvMessageHandler>(
        previewLibrary().resolve(MORV_PRINT_PREVIEW_HANDLE_MESSAGE));
  } catch (const std::exception& error) {
    answerWithError(messenger, response, std::string("printing is not available: ") + error.what());
    return;
  }
  handle(messenger, channel, message, size, response, registrar);
}

void onEngineDestroyed(void* registrar) {
  // Nothing was printed through an engine if the library was never needed.
  if (!previewLibrary().isLoaded()) {
    return;
  }
  try {
    reinterpret_cast<MorvVoidCallback>(
        previewLibrary().resolve(MORV_PRINT_PREVIEW_ENGINE_DESTROYED))(registrar);
  } catch (const std::exception&) {
    // A loaded library without the entry has no dialogs to close either.
  }
}

}  // namespace
}  // namespace morv::printing

extern "C" void MorvPrintingPluginRegisterWithRegistrar(MorvRegistrarRef registrar) {
  MorvMessengerSetMessageHandler(MorvRegistrarGetMessenger(registrar), morv::printing::kChannel,
                                 &morv::printing::onMessage, registrar);
  MorvRegistrarSetDestructionCallback(registrar, &morv::printing::onEngineDestroyed, registrar);
}

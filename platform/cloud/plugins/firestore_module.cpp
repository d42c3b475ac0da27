// The exported entry of the Firestore backend's library.

#include "firestore_module.h"

#include "firestore_backend.h"

#include <cstring>
#include <exception>
#include <string_view>

namespace {
// Takes a view, so that copying allocates nothing: it also runs when memory ran out.
void copyText(std::string_view text, char* buffer, size_t size) {
  if (buffer == nullptr || size == 0) {
    return;
  }
  const size_t length = std::min(text.size(), size - 1);
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
}
}  // namespace

extern "C" MORV_FIRESTORE_EXPORT void* MorvCreateFirestoreBackend(const void* options,
                                                                  long long call_deadline_ms,
                                                                  char* code, size_t code_size,
                                                                  char* message,
                                                                  size_t message_size) {
  try {
    return morv::cloud::makeFirestoreBackend(*static_cast<const morv::cloud::AppOptions*>(options),
                                             std::chrono::milliseconds(call_deadline_ms))
        .release();
  } catch (const morv::cloud::CloudError& error) {
    copyText(error.code(), code, code_size);
    copyText(error.what(), message, message_size);
  } catch (const std::exception& error) {
    copyText("internal", code, code_size);
    copyText(error.what(), message, message_size);
  } catch (...) {
    copyText("internal", code, code_size);
    copyText("the Cloud Firestore backend could not be made", message, message_size);
  }
  return nullptr;
}

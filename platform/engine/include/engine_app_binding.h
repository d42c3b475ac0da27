/*
 * The engine's side of its C interface toward the application module: what the engine hands the
 * module before it runs the module's entry routine. The module's C++ view of it is
 * app_side_bindings.h.
 *
 * The engine loads the module, calls its exported `MorvAppBind` with this table (which stays valid
 * for the engine's lifetime), then calls `MorvAppMain`. Everything runs on the UI thread.
 */
#ifndef MORV_ENGINE_APP_BINDING_H_
#define MORV_ENGINE_APP_BINDING_H_

#include "module_entry.h"
#include "morv_engine.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Marks the module's two entries, MorvAppBind and MorvAppMain, which the engine looks up by name.
 */
#define MORV_APP_EXPORT MORV_MODULE_EXPORT

typedef void (*MorvAppMessageHandler)(const char* channel, const uint8_t* message,
                                      size_t message_size, MorvResponseHandle* response,
                                      void* user_data);

typedef struct {
  size_t struct_size;
  void* engine;
  const char* assets_path; /* absolute */
  int argc;
  const char** argv;
  /* Hands the module's root widget (a QWidget*) to the view; the engine owns it from then on. */
  void (*set_root)(void* engine, void* root_widget);
  /* The entry routine stopped with an error; the engine reports it instead of a screen. */
  void (*report_start_failure)(void* engine, const char* message);
  /* Sends to the plug-in side of `channel`; `reply` gets NULL data when no plug-in handles it. */
  void (*send)(void* engine, const char* channel, const uint8_t* message, size_t message_size,
               MorvReplyCallback reply, void* user_data);
  void (*set_message_handler)(void* engine, const char* channel, MorvAppMessageHandler handler,
                              void* user_data);
  void (*send_response)(void* engine, MorvResponseHandle* response, const uint8_t* data,
                        size_t data_size);
} MorvAppBinding;

typedef void (*MorvAppBindFunction)(const MorvAppBinding* binding);
typedef void (*MorvAppMainFunction)(void);

#ifdef __cplusplus
}
#endif

#endif /* MORV_ENGINE_APP_BINDING_H_ */

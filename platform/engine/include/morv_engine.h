/*
 * The UI engine's C interface, toward the host program and the native plug-ins.
 *
 * A plain C ABI, so that any host binary can load any engine build. Every handle is opaque and
 * owned by the engine library; the host owns only the view controller it created, which it releases
 * with MorvViewControllerDestroy. All calls are made on the UI thread (debug and sanitizer builds
 * check it and abort), except MorvRegistrarPostTask, which any thread may call. No call throws;
 * failures are reported by null handles, false results or a reply without data.
 */
#ifndef MORV_ENGINE_H_
#define MORV_ENGINE_H_

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#if defined(MORV_ENGINE_BUILDING)
#define MORV_ENGINE_EXPORT __declspec(dllexport)
#else
#define MORV_ENGINE_EXPORT __declspec(dllimport)
#endif
#else
#define MORV_ENGINE_EXPORT __attribute__((visibility("default")))
#endif

typedef struct MorvViewController* MorvViewControllerRef;
typedef struct MorvEngine* MorvEngineRef;
typedef struct MorvView* MorvViewRef;
typedef struct MorvRegistrar* MorvRegistrarRef;
typedef struct MorvMessenger* MorvMessengerRef;
typedef struct MorvResponseHandle MorvResponseHandle;

/* Where the application lives. Paths may be relative; they are resolved against the folder of the
 * running program. The two settings reach the engine unchanged and select nothing today. */
typedef struct {
  size_t struct_size;
  const char* assets_path;       /* the engine's assets folder */
  const char* unicode_data_path; /* the engine's Unicode data file; optional */
  const char* app_module_path;   /* the application module */
  const char* entrypoint;        /* NULL: the module's default entry routine */
  int entrypoint_argc;
  const char** entrypoint_argv; /* UTF-8 */
  int32_t setting_a;
  int32_t setting_b;
} MorvEngineProject;

/* The DPI of a monitor: on Windows an HMONITOR, on Linux a QScreen*. 96 means a scale of 1 and is
 * also the answer when the system can't say. NULL gives the primary's. */
MORV_ENGINE_EXPORT uint32_t MorvGetDpiForMonitor(void* monitor);

/* Re-synchronises the engine's own output streams with the process's stdout and stderr. */
MORV_ENGINE_EXPORT void MorvEngineResyncOutputStreams(void);

/* Creates the engine and its view at width x height physical pixels and starts the application
 * module. Returns NULL only when memory runs out; a controller whose engine or view could not be
 * made returns NULL from the getters below. The first call also starts loading the system's fonts
 * on a thread of the engine's own, which reads the environment: the process must not change its
 * environment from then on. */
MORV_ENGINE_EXPORT MorvViewControllerRef MorvViewControllerCreate(int width, int height,
                                                                  const MorvEngineProject* project);
MORV_ENGINE_EXPORT void MorvViewControllerDestroy(MorvViewControllerRef controller);
MORV_ENGINE_EXPORT MorvEngineRef MorvViewControllerGetEngine(MorvViewControllerRef controller);
MORV_ENGINE_EXPORT MorvViewRef MorvViewControllerGetView(MorvViewControllerRef controller);
MORV_ENGINE_EXPORT void MorvViewControllerForceRedraw(MorvViewControllerRef controller);

/* Offers a top-level window message to the engine. On Linux `message` is a QEvent::Type and
 * `lparam` the QEvent*. Returns true when the engine handled it, with its result in *result. */
MORV_ENGINE_EXPORT bool MorvViewControllerHandleTopLevelWindowProc(MorvViewControllerRef controller,
                                                                   void* window, uint32_t message,
                                                                   uintptr_t wparam,
                                                                   intptr_t lparam,
                                                                   intptr_t* result);

/* The view's native window: on Linux a QWidget* that the host reparents into its window. */
MORV_ENGINE_EXPORT void* MorvViewGetNativeWindow(MorvViewRef view);

MORV_ENGINE_EXPORT void MorvEngineReloadSystemFonts(MorvEngineRef engine);

/* Runs `callback(user_data)` once, after the engine's next frame. A later call replaces it. */
typedef void (*MorvVoidCallback)(void* user_data);
MORV_ENGINE_EXPORT void MorvEngineSetNextFrameCallback(MorvEngineRef engine,
                                                       MorvVoidCallback callback, void* user_data);

/* The registrar of a named plug-in; the same name gives the same registrar for one engine. */
MORV_ENGINE_EXPORT MorvRegistrarRef MorvEngineGetRegistrarForPlugin(MorvEngineRef engine,
                                                                    const char* plugin_name);

/* ---- Plug-in side ---- */

MORV_ENGINE_EXPORT MorvMessengerRef MorvRegistrarGetMessenger(MorvRegistrarRef registrar);

/* The view's native window (a QWidget* on Linux), for plug-ins that open dialogs over it. */
MORV_ENGINE_EXPORT void* MorvRegistrarGetView(MorvRegistrarRef registrar);

/* Runs `task(user_data)` on the UI thread, soon. Thread-safe. Tasks still queued when the engine is
 * destroyed are dropped without being run. */
MORV_ENGINE_EXPORT void MorvRegistrarPostTask(MorvRegistrarRef registrar, MorvVoidCallback task,
                                              void* user_data);

/* Runs `callback(user_data)` once, when the engine shuts down, before the messenger goes away. */
MORV_ENGINE_EXPORT void MorvRegistrarSetDestructionCallback(MorvRegistrarRef registrar,
                                                            MorvVoidCallback callback,
                                                            void* user_data);

/* A message arrives on `channel`: the handler must answer it exactly once, on the UI thread, with
 * MorvMessengerSendResponse (now or later). */
typedef void (*MorvMessageHandler)(MorvMessengerRef messenger, const char* channel,
                                   const uint8_t* message, size_t message_size,
                                   MorvResponseHandle* response, void* user_data);

/* Installs (or with NULL removes) the handler of `channel` on this side of the messenger. */
MORV_ENGINE_EXPORT void MorvMessengerSetMessageHandler(MorvMessengerRef messenger,
                                                       const char* channel,
                                                       MorvMessageHandler handler, void* user_data);

MORV_ENGINE_EXPORT void MorvMessengerSendResponse(MorvMessengerRef messenger,
                                                  MorvResponseHandle* response, const uint8_t* data,
                                                  size_t data_size);

/* The reply to a sent message; data is NULL when the other side has no handler for the channel. */
typedef void (*MorvReplyCallback)(const uint8_t* reply, size_t reply_size, void* user_data);

/* Sends a message to the application module's handler of `channel`; `reply` (may be NULL) runs on
 * the UI thread when the module answers. */
MORV_ENGINE_EXPORT void MorvMessengerSend(MorvMessengerRef messenger, const char* channel,
                                          const uint8_t* message, size_t message_size,
                                          MorvReplyCallback reply, void* user_data);

#ifdef __cplusplus
}
#endif

#endif /* MORV_ENGINE_H_ */

/*
 * The printing plug-in's preview and printing, in a library of its own beside the plug-in
 * (libmorvprintpreview.so, morvprintpreview.dll). The plug-in loads it on its first print request,
 * so that Qt Print Support and Qt PDF cost nothing at start or on a machine that never prints.
 *
 * Both entries run on the UI thread and never throw.
 */
#ifndef MORV_PRINT_PREVIEW_MODULE_H_
#define MORV_PRINT_PREVIEW_MODULE_H_

#include "module_entry.h"

#define MORV_PRINT_PREVIEW_MODULE_FILE MORV_MODULE_FILE("morvprintpreview")

/* A MorvMessageHandler for the channel "morv/printing"; its user data is the plug-in's registrar.
 */
#define MORV_PRINT_PREVIEW_HANDLE_MESSAGE "MorvPrintPreviewHandleMessage"
/* A MorvVoidCallback for when the engine of a registrar (its user data) goes: closes that engine's
 * dialogs and answers its unfinished requests with an error. */
#define MORV_PRINT_PREVIEW_ENGINE_DESTROYED "MorvPrintPreviewEngineDestroyed"

#endif /* MORV_PRINT_PREVIEW_MODULE_H_ */

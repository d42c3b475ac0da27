/*
 * The printing plug-in, a shared library beside the host: previews and prints the PDF documents
 * that the application module hands over on the channel "morv/printing" (printing_protocol.h).
 *
 * For each "layoutPdf" request it asks the application for the document's bytes ("onLayout" with
 * the page format), shows them in a print preview dialog over the engine's view, prints them on
 * the printer the user picks, and answers whether the document was printed. With dynamic layout on
 * it asks again whenever the paper in the dialog changes. Any failure (no bytes, bytes that aren't
 * a PDF, a printer error) answers the request with an error.
 *
 * Headless runs and tests: when the environment variable MORV_PRINT_TO_FILE names a file, no
 * dialog opens; the bytes of the first layout are checked to be a PDF, written to that file, and
 * the request answers true.
 *
 * Registered once per engine; everything runs on the UI thread. When the engine shuts down, open
 * dialogs close and unfinished requests answer with an error.
 *
 * The plug-in itself only registers and passes the requests on: the preview, Qt Print Support and
 * Qt PDF live in libmorvprintpreview.so beside it, loaded on the first request. When that library
 * can't be loaded, the request answers with the error "unavailable".
 */
#ifndef MORV_PRINTING_PLUGIN_H_
#define MORV_PRINTING_PLUGIN_H_

#include "morv_engine.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#if defined(MORV_PRINTING_BUILDING)
#define MORV_PRINTING_EXPORT __declspec(dllexport)
#else
#define MORV_PRINTING_EXPORT __declspec(dllimport)
#endif
#else
#define MORV_PRINTING_EXPORT __attribute__((visibility("default")))
#endif

#define MORV_PRINTING_PLUGIN_NAME "PrintingPlugin"

MORV_PRINTING_EXPORT void MorvPrintingPluginRegisterWithRegistrar(MorvRegistrarRef registrar);

#ifdef __cplusplus
}
#endif

#endif /* MORV_PRINTING_PLUGIN_H_ */

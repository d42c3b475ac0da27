/*
 * The Firestore backend as a library of its own, loaded by the host's database plug-in the first
 * time a configured project is used, so that gRPC costs nothing at start or on a machine that
 * keeps its documents in the embedded local store.
 */
#ifndef MORV_FIRESTORE_MODULE_H_
#define MORV_FIRESTORE_MODULE_H_

#include "module_entry.h"

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The library's file, beside the host program, and the mark of its one entry. */
#define MORV_FIRESTORE_MODULE_FILE MORV_MODULE_FILE("morvfirestore")
#define MORV_FIRESTORE_EXPORT MORV_MODULE_EXPORT
#define MORV_FIRESTORE_MODULE_ENTRY "MorvCreateFirestoreBackend"

/* Makes the backend for `options` (a const morv::cloud::AppOptions*) whose calls fail when they
 * have not ended `call_deadline_ms` milliseconds after they started. Returns a new
 * morv::cloud::DocumentBackend* that the caller owns, or NULL with the error's code and text
 * written (zero-terminated, cut to fit) into the two buffers. Never throws. */
typedef void* (*MorvCreateFirestoreBackendFunction)(const void* options, long long call_deadline_ms,
                                                    char* code, size_t code_size, char* message,
                                                    size_t message_size);

#ifdef __cplusplus
}
#endif

#endif /* MORV_FIRESTORE_MODULE_H_ */

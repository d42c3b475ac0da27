/*
 * The embedded local document store as a library of its own (libmorvlocalstore.so,
 * morvlocalstore.dll, beside the host), loaded by the database plug-in on the first call of an app
 * without a cloud project, so that SQLite costs nothing at start.
 */
#ifndef MORV_LOCAL_STORE_MODULE_H_
#define MORV_LOCAL_STORE_MODULE_H_

#include "module_entry.h"

#define MORV_LOCAL_STORE_MODULE_FILE MORV_MODULE_FILE("morvlocalstore")
#define MORV_LOCAL_STORE_MODULE_ENTRY "MorvCreateLocalDocumentStore"

/* Makes the store on the file `path` (UTF-8; opened on the store's first call). Returns a new
 * morv::cloud::DocumentBackend* that the caller owns, or NULL when it can't be made (memory ran
 * out). Never throws.
 */
typedef void* (*MorvCreateLocalDocumentStoreFunction)(const char* path);

#endif /* MORV_LOCAL_STORE_MODULE_H_ */

/*
 * Our libraries whose entries are looked up by name once they are loaded (LazyLibrary, the
 * engine's application module): what marks an entry as exported, and the file name that a library
 * has on each system.
 */
#ifndef MORV_MODULE_ENTRY_H_
#define MORV_MODULE_ENTRY_H_

#if defined(_WIN32)
/* Only what is marked is exported: a DLL with no mark at all would export every function. */
#define MORV_MODULE_EXPORT __declspec(dllexport)
#define MORV_MODULE_FILE(name) name ".dll"
#else
/* Our libraries are built with hidden symbols: only what is marked is seen. */
#define MORV_MODULE_EXPORT __attribute__((visibility("default")))
#define MORV_MODULE_FILE(name) "lib" name ".so"
#endif

#endif /* MORV_MODULE_ENTRY_H_ */

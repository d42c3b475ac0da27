/*
 * The registration entries of the cloud plug-ins that the host links in.
 */
#ifndef MORV_CLOUD_PLUGINS_H_
#define MORV_CLOUD_PLUGINS_H_

#include "morv_engine.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MORV_CLOUD_FIRESTORE_PLUGIN_NAME "CloudFirestorePlugin"
#define MORV_CLOUD_CORE_PLUGIN_NAME "CloudCorePlugin"

/* The embedded local store's file in the application-data folder, where the database plug-in
 * keeps the documents of an app without a cloud project. */
#define MORV_CLOUD_LOCAL_STORE_FILE "cloud_local.sqlite3"

void MorvCloudFirestorePluginRegisterWithRegistrar(MorvRegistrarRef registrar);
void MorvCloudCorePluginRegisterWithRegistrar(MorvRegistrarRef registrar);

#ifdef __cplusplus
}
#endif

#endif /* MORV_CLOUD_PLUGINS_H_ */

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

void MorvCloudFirestorePluginRegisterWithRegistrar(MorvRegistrarRef registrar);
void MorvCloudCorePluginRegisterWithRegistrar(MorvRegistrarRef registrar);

#ifdef __cplusplus
}
#endif

#endif /* MORV_CLOUD_PLUGINS_H_ */

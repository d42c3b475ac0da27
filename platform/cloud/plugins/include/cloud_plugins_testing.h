/*
 * Tests: what a test that plays the host may set in the cloud plug-ins, reached as the host reaches
 * their registration entries. Any thread.
 */
#ifndef MORV_CLOUD_PLUGINS_TESTING_H_
#define MORV_CLOUD_PLUGINS_TESTING_H_

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Forgets every app of the process, as if it started again. */
void MorvCloudCorePluginClearAppsForTesting(void);

/* The deadline, in milliseconds, of each call of the backends that the database plug-in makes from
 * now on (kDefaultCallDeadline of document_backend.h until set). */
void MorvCloudFirestorePluginSetCallDeadlineForTesting(int64_t milliseconds);

#ifdef __cplusplus
}
#endif

#endif /* MORV_CLOUD_PLUGINS_TESTING_H_ */

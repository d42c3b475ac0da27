// Stand in for the cloud client's two native plug-ins (which need Qt and gRPC for Windows) in the
// Windows host's tests: linked into the host as the real ones are, they log their registration.

#include "cloud_plugins.h"

#include "test_log.h"

using morv::testing::PointerText;
using morv::testing::WriteTestLog;

extern "C" {

void MorvCloudFirestorePluginRegisterWithRegistrar(MorvRegistrarRef registrar) {
  WriteTestLog("MorvCloudFirestorePluginRegisterWithRegistrar registrar=" + PointerText(registrar));
}

void MorvCloudCorePluginRegisterWithRegistrar(MorvRegistrarRef registrar) {
  WriteTestLog("MorvCloudCorePluginRegisterWithRegistrar registrar=" + PointerText(registrar));
}

}  // extern "C"

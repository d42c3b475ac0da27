// Stands in for the printing plug-in (which needs Qt for Windows) in the Windows host's tests:
// morvprinting.dll beside the host, bound by a load-time import as the real one is; it logs its
// registration.

#include "printing_plugin.h"

#include "test_log.h"

extern "C" void MorvPrintingPluginRegisterWithRegistrar(MorvRegistrarRef registrar) {
  morv::testing::WriteTestLog("MorvPrintingPluginRegisterWithRegistrar registrar=" +
                              morv::testing::PointerText(registrar));
}

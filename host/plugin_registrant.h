// Connects the native plug-ins to a newly created engine, always in the same order.
#pragma once

#include "morv_engine.h"

#include <span>

namespace morv::host {

struct NativePlugin {
  const char* registrarName;
  void (*registerWithRegistrar)(MorvRegistrarRef registrar);
};

// The plug-ins the host links in, in the order of registration: cloud document database, cloud
// core, printing.
std::span<const NativePlugin> NativePlugins();

// Registers each plug-in of `plugins` with the registrar that `engine` gives for its name, one
// after the other. Nothing is checked: whatever registrar the engine gives is handed on.
void RegisterPlugins(MorvEngineRef engine, std::span<const NativePlugin> plugins);

// RegisterPlugins with NativePlugins().
void RegisterNativePlugins(MorvEngineRef engine);

}  // namespace morv::host

/*
 * Builds the Linux paths by joining `data` with a slash, so "data" gives "data/libapp.so".
 */
#include "engine_project.h"

namespace morv::host {

EngineProject::EngineProject(const std::string& data)
    : assetsPath_(data + "/assets"),
      unicodeDataPath_(data + "/unicode.dat"),
      appModulePath_(data + "/libapp.so") {}

}  // namespace morv::host

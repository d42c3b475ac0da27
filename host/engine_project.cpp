/*
 * Builds the engine's C project description; every pointer in it borrows from this object's
 * strings or from the caller's argv vector.
 */
#include "engine_project.h"

namespace morv::host {

MorvEngineProject EngineProject::toC(std::vector<const char*>& argv) const {
  // Cleared first, so a reused vector holds just these arguments.
  argv.clear();
  for (const std::string& argument : arguments_) {
    argv.push_back(argument.c_str());
  }
  MorvEngineProject project{};
  project.struct_size = sizeof(MorvEngineProject);
  project.assets_path = assetsPath_.c_str();
  project.unicode_data_path = unicodeDataPath_.c_str();
  project.app_module_path = appModulePath_.c_str();
  project.entrypoint = nullptr;
  project.entrypoint_argc = static_cast<int>(argv.size());
  project.entrypoint_argv = argv.data();
  project.setting_a = settingA_;
  project.setting_b = settingB_;
  return project;
}

}  // namespace morv::host

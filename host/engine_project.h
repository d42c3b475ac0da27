// Where the application lives, as the host describes it to the engine.
#pragma once

#include "morv_engine.h"

#include <string>
#include <vector>

namespace morv::host {

class EngineProject {
 public:
  // The three paths inside the relative folder `data`, in the platform's own form ("data\\assets"
  // on Windows); the two settings at 0 and no entry arguments.
  explicit EngineProject(const std::string& data);

  void setEntryArguments(std::vector<std::string> arguments) { arguments_ = std::move(arguments); }
  const std::vector<std::string>& entryArguments() const { return arguments_; }
  const std::string& assetsPath() const { return assetsPath_; }
  const std::string& unicodeDataPath() const { return unicodeDataPath_; }
  const std::string& appModulePath() const { return appModulePath_; }

  // The C form, valid while this object and `argv` live.
  MorvEngineProject toC(std::vector<const char*>& argv) const;

 private:
  std::string assetsPath_;
  std::string unicodeDataPath_;
  std::string appModulePath_;
  std::vector<std::string> arguments_;
  int32_t settingA_ = 0;
  int32_t settingB_ = 0;
};

}  // namespace morv::host

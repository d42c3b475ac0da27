// The company and product names in the version block of a Windows program file, which name the
// folder of the application's preferences ("<roaming application data>\<company>\<product>").
//
// Qt doesn't take them from there: left unset, its organisation name is empty and its application
// name is the program file's base name. So on Windows the engine, which makes the application
// object in the host's process, hands these two to Qt; the host sets neither. Windows only.
#pragma once

#include <optional>
#include <string>

namespace morv::engine {

struct ProgramNames {
  std::string company;  // CompanyName, UTF-8
  std::string product;  // ProductName, UTF-8
};

// The names from the first string table that the version block of `file` lists under its
// translations; nothing when the file has no version block or the table lacks either name.
std::optional<ProgramNames> programNames(const std::wstring& file);

// programNames of the running program's file.
std::optional<ProgramNames> runningProgramNames();

}  // namespace morv::engine

// What each platform's form of native_files.h gives the parts that are the same on both, and the
// helpers they share.
#pragma once

#include "files/native_files.h"

#include <filesystem>
#include <string>

namespace morv::files::native::internal {

// `path` in double quotes, in UTF-8.
std::string quoted(const std::filesystem::path& path);

[[noreturn]] void fail(const std::string& what, const std::string& reason);

// The system's text for its error `code` (errno, or GetLastError()).
std::string systemText(int code);

enum class Entry { missing, folder, other };

// What is at `path`; `missing` as well when it can't be looked up (making it then fails).
Entry entryAt(const std::filesystem::path& path);

// Makes the one folder `path` for its owner; false when something is there already. Throws
// FileError (starting with `what`) otherwise.
bool makeFolder(const std::filesystem::path& path, const std::string& what);

// Opens the lock file `path`, made for its owner when missing.
OpenFile openLockFile(const std::filesystem::path& path, const std::string& what);

// Takes the lock without waiting: false when another holder has it.
bool tryLock(const OpenFile& file, const std::string& what);

// Closes a handle or descriptor.
void closeHandle(std::intptr_t handle) noexcept;

// Undoes a mapping of mapForReading.
void unmapView(const char* data, std::size_t size) noexcept;

}  // namespace morv::files::native::internal

// Helpers of the Windows host's tests: the log that the stand-ins write, the environment that
// steers them, the registry values of the current user, message pumping, temporary folders and
// programs started with an exact command line. Main thread only.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace morv::testing {

// One line of the log: the call's name, then key=value fields.
struct LogEntry {
  std::string name;
  std::map<std::string, std::string> fields;
  std::string text;

  // The field's value; empty when the line has no such field.
  std::string field(const std::string& key) const;
};

// Sets MORV_TEST_LOG to a fresh file for its lifetime, and deletes the file at the end.
class TestLog {
 public:
  TestLog();
  ~TestLog();
  TestLog(const TestLog&) = delete;
  TestLog& operator=(const TestLog&) = delete;

  std::vector<LogEntry> Entries() const;
  // The entries called `name`.
  std::vector<LogEntry> Entries(const std::string& name) const;
  // The names of the entries, in order, leaving out the top-level hook's, which come with every
  // message of the window.
  std::vector<std::string> Calls() const;
  // Empties the log.
  void Clear();

 private:
  std::wstring path_;
};

// Sets an environment variable of the process (which programs it starts inherit) for its
// lifetime, then restores the earlier value.
class ScopedVariable {
 public:
  ScopedVariable(const wchar_t* name, const std::wstring& value);
  ~ScopedVariable();
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  std::wstring name_;
  std::optional<std::wstring> previous_;
};

// One value under HKEY_CURRENT_USER, put back as it was (or removed) at the end.
class ScopedUserRegistryValue {
 public:
  ScopedUserRegistryValue(std::wstring key, std::wstring name);
  ~ScopedUserRegistryValue();
  ScopedUserRegistryValue(const ScopedUserRegistryValue&) = delete;
  ScopedUserRegistryValue& operator=(const ScopedUserRegistryValue&) = delete;

  void SetDword(DWORD value);
  void SetString(const std::wstring& value);
  void Remove();

 private:
  std::wstring key_;
  std::wstring name_;
  bool existed_ = false;
  DWORD type_ = 0;
  std::vector<BYTE> data_;
};

// A new empty folder under the temporary folder, removed with everything in it at the end.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  // With its final backslash.
  const std::wstring& path() const { return path_; }

 private:
  std::wstring path_;
};

// The folder of the running test program, with its final backslash: the tests' folder, where
// morvhost.exe and the stand-ins are.
std::wstring ProgramFolder();

// Copies `file` from the tests' folder into `folder`.
void CopyFromTests(const std::wstring& file, const std::wstring& folder);

// Dispatches the thread's messages until `done` holds or `timeout` has passed; returns `done()`.
bool PumpMessagesUntil(const std::function<bool()>& done,
                       std::chrono::milliseconds timeout = std::chrono::seconds(5));
// Dispatches the thread's messages for `duration`.
void PumpMessagesFor(std::chrono::milliseconds duration);

struct ProgramRun {
  DWORD exitCode = 0;
  std::string output;  // standard output and error
};

// Starts `program` with exactly `commandLine` (which begins with the program's name, as Windows
// passes it) in `workingFolder` (empty: the current one) and waits for it to end. Throws
// std::runtime_error when it can't be started or doesn't end within `timeout` (it is killed).
ProgramRun RunProgram(const std::wstring& program, const std::wstring& commandLine,
                      const std::wstring& workingFolder = {},
                      std::chrono::milliseconds timeout = std::chrono::seconds(30));

// `text` in UTF-8, for messages.
std::string Narrow(const std::wstring& text);

}  // namespace morv::testing

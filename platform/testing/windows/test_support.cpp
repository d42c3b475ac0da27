#include "test_support.h"

#include "test_log.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace morv::testing {

namespace {

std::wstring UniqueName(const wchar_t* prefix) {
  static unsigned counter = 0;
  return prefix + std::to_wstring(GetCurrentProcessId()) + L"-" +
         std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(++counter);
}

std::wstring TemporaryRoot() {
  wchar_t path[MAX_PATH];
  GetTempPathW(MAX_PATH, path);
  return path;
}

void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") {
        continue;
      }
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(folder + name + L"\\");
      } else {
        DeleteFileW((folder + name).c_str());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(folder.c_str());
}

}  // namespace

std::string LogEntry::field(const std::string& key) const {
  const auto found = fields.find(key);
  return found == fields.end() ? std::string() : found->second;
}

TestLog::TestLog() : path_(TemporaryRoot() + UniqueName(L"morv-test-log-") + L".txt") {
  SetEnvironmentVariableW(kTestLogVariable, path_.c_str());
}

TestLog::~TestLog() {
  SetEnvironmentVariableW(kTestLogVariable, nullptr);
  DeleteFileW(path_.c_str());
}

std::vector<LogEntry> TestLog::Entries() const {
  std::vector<LogEntry> entries;
  std::ifstream file(path_.c_str());
  std::string line;
  while (std::getline(file, line)) {
    LogEntry entry;
    entry.text = line;
    std::istringstream words(line);
    std::string word;
    bool first = true;
    while (words >> word) {
      const size_t equals = word.find('=');
      if (equals != std::string::npos && !first) {
        entry.fields[word.substr(0, equals)] = word.substr(equals + 1);
      } else if (first) {
        entry.name = word;
      } else {
        entry.name += " " + word;
      }
      first = false;
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<LogEntry> TestLog::Entries(const std::string& name) const {
  std::vector<LogEntry> named;
  for (LogEntry& entry : Entries()) {
    if (entry.name == name) {
      named.push_back(std::move(entry));
    }
  }
  return named;
}

std::vector<std::string> TestLog::Calls() const {
  std::vector<std::string> names;
  for (const LogEntry& entry : Entries()) {
    if (entry.name != "MorvViewControllerHandleTopLevelWindowProc") {
      names.push_back(entry.name);
    }
  }
  return names;
}

void TestLog::Clear() {
  DeleteFileW(path_.c_str());
}

ScopedVariable::ScopedVariable(const wchar_t* name, const std::wstring& value) : name_(name) {
  wchar_t buffer[32768];
  const DWORD length = GetEnvironmentVariableW(name, buffer, 32768);
  if (length > 0 && length < 32768) {
    previous_ = std::wstring(buffer, length);
  }
  SetEnvironmentVariableW(name, value.c_str());
}

ScopedVariable::~ScopedVariable() {
  SetEnvironmentVariableW(name_.c_str(), previous_ ? previous_->c_str() : nullptr);
}

ScopedUserRegistryValue::ScopedUserRegistryValue(std::wstring key, std::wstring name)
    : key_(std::move(key)), name_(std::move(name)) {
  DWORD size = 0;
  if (RegGetValueW(HKEY_CURRENT_USER, key_.c_str(), name_.c_str(), RRF_RT_ANY, &type_, nullptr,
                   &size) == ERROR_SUCCESS) {
    data_.resize(size);
    existed_ = RegGetValueW(HKEY_CURRENT_USER, key_.c_str(), name_.c_str(), RRF_RT_ANY, &type_,
                            data_.data(), &size) == ERROR_SUCCESS;
    data_.resize(size);
  }
}

ScopedUserRegistryValue::~ScopedUserRegistryValue() {
  if (existed_) {
    RegSetKeyValueW(HKEY_CURRENT_USER, key_.c_str(), name_.c_str(), type_, data_.data(),
                    static_cast<DWORD>(data_.size()));
  } else {
    Remove();
  }
}

void ScopedUserRegistryValue::SetDword(DWORD value) {
  if (RegSetKeyValueW(HKEY_CURRENT_USER, key_.c_str(), name_.c_str(), REG_DWORD, &value,
                      sizeof value) != ERROR_SUCCESS) {
    throw std::runtime_error("can't write the registry value " + Narrow(name_));
  }
}

void ScopedUserRegistryValue::SetString(const std::wstring& value) {
  if (RegSetKeyValueW(HKEY_CURRENT_USER, key_.c_str(), name_.c_str(), REG_SZ, value.c_str(),
                      static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) != ERROR_SUCCESS) {
    throw std::runtime_error("can't write the registry value " + Narrow(name_));
  }
}

void ScopedUserRegistryValue::Remove() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key_.c_str(), 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
    RegDeleteValueW(key, name_.c_str());
    RegCloseKey(key);
  }
}

TemporaryFolder::TemporaryFolder() : path_(TemporaryRoot() + UniqueName(L"morv-test-") + L"\\") {
  if (!CreateDirectoryW(path_.c_str(), nullptr)) {
    throw std::runtime_error("can't make the folder " + Narrow(path_));
  }
}

TemporaryFolder::~TemporaryFolder() {
  RemoveTree(path_);
}

std::wstring ProgramFolder() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring program(path, length);
  return program.substr(0, program.find_last_of(L"\\/") + 1);
}

void CopyFromTests(const std::wstring& file, const std::wstring& folder) {
  if (!CopyFileW((ProgramFolder() + file).c_str(), (folder + file).c_str(), FALSE)) {
    throw std::runtime_error("can't copy " + Narrow(file) + " to " + Narrow(folder));
  }
}

bool PumpMessagesUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(timeout.count());
  while (!done()) {
    if (GetTickCount64() >= end) {
      return false;
    }
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

void PumpMessagesFor(std::chrono::milliseconds duration) {
  PumpMessagesUntil([] { return false; }, duration);
}

ProgramRun RunProgram(const std::wstring& program, const std::wstring& commandLine,
                      const std::wstring& workingFolder, std::chrono::milliseconds timeout) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) {
    throw std::runtime_error("can't make a pipe");
  }
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  PROCESS_INFORMATION process{};
  std::wstring mutableLine = commandLine;
  const BOOL started =
      CreateProcessW(program.c_str(), mutableLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                     workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup, &process);
  const DWORD startError = GetLastError();
  CloseHandle(writeEnd);
  if (!started) {
    CloseHandle(readEnd);
    throw std::runtime_error("can't start " + Narrow(program) + ": error " +
                             std::to_string(startError));
  }
  CloseHandle(process.hThread);

  ProgramRun run;
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(timeout.count());
  bool finished = false;
  for (;;) {
    DWORD available = 0;
    while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
      char buffer[4096];
      DWORD got = 0;
      if (!ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) || got == 0) {
        break;
      }
      run.output.append(buffer, got);
    }
    if (finished) {
      break;
    }
    finished = WaitForSingleObject(process.hProcess, 20) == WAIT_OBJECT_0;
    if (!finished && GetTickCount64() >= end) {
      TerminateProcess(process.hProcess, 0xDEAD);
      WaitForSingleObject(process.hProcess, INFINITE);
      CloseHandle(process.hProcess);
      CloseHandle(readEnd);
      throw std::runtime_error(Narrow(program) + " didn't end in time; its output: " + run.output);
    }
  }
  // Text written in text mode ends its lines with CR LF.
  for (size_t found = run.output.find("\r\n"); found != std::string::npos;
       found = run.output.find("\r\n", found)) {
    run.output.erase(found, 1);
  }
  GetExitCodeProcess(process.hProcess, &run.exitCode);
  CloseHandle(process.hProcess);
  CloseHandle(readEnd);
  return run;
}

std::string Narrow(const std::wstring& text) {
  if (text.empty()) {
    return {};
  }
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), narrow.data(),
                      length, nullptr, nullptr);
  return narrow;
}

}  // namespace morv::testing

// morvhost.exe itself, started as Windows starts a program, with exact command lines; and the
// resources of its file.

#include "test_engine_control.h"
#include "test_log.h"
#include "test_support.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using morv::testing::CopyFromTests;
using morv::testing::HexText;
using morv::testing::Narrow;
using morv::testing::ProgramFolder;
using morv::testing::ProgramRun;
using morv::testing::RunProgram;
using morv::testing::ScopedVariable;
using morv::testing::TemporaryFolder;
using morv::testing::TestLog;

constexpr DWORD kDllNotFound = 0xC0000135;  // STATUS_DLL_NOT_FOUND

// Starts morvhost.exe of `folder`, in that folder, with `arguments` after its quoted name.
ProgramRun RunHost(const std::wstring& arguments, const std::wstring& folder = ProgramFolder()) {
  // The command line begins with the program's quoted full path, as Windows builds it when it
  // starts a program, so the host's own splitting skips it as argument zero.
  const std::wstring program = folder + L"morvhost.exe";
  std::wstring commandLine = L"\"" + program + L"\"";
  // With no arguments nothing follows the quoted name, not even a space.
  if (!arguments.empty()) {
    commandLine += L" " + arguments;
  }
  return RunProgram(program, commandLine, folder);
}

// Runs the built morvhost.exe as a separate process and reads what it did from the entries written
// to the test log.
class MorvhostProgram : public ::testing::Test {
 protected:
  size_t Count(const std::string& name) const { return log.Entries(name).size(); }

  // A fresh log for each test; tests that start the program more than once clear it between runs.
  TestLog log;
  // The engine closes the window after its first frame, as a user would.
  ScopedVariable closeAfterFrame{morv::testing::kEngineCloseVariable, L"1"};
};

TEST_F(MorvhostProgram, RunsTheLoopUntilTheWindowIsClosedThenExitsWithZero) {
  const ProgramRun run = RunHost(L"");
  EXPECT_EQ(run.exitCode, 0u) << run.output;

  // Opened hidden at (10, 10) with 1280 x 720 on this 96-DPI display (the engine asked the
  // system), shown by the frame after the call-back.
  const auto dpi = log.Entries("MorvGetDpiForMonitor");
  ASSERT_EQ(dpi.size(), 1u);
  EXPECT_EQ(dpi[0].field("dpi"), "96");
  const auto frames = log.Entries("frame");
  ASSERT_EQ(frames.size(), 1u);
  // The rectangle is left, top, right, bottom: at 96 DPI the scale is 1, so 10 + 1280 gives 1290
  // and 10 + 720 gives 730.
  EXPECT_EQ(frames[0].field("rectangle"), "10,10,1290,730");
  EXPECT_EQ(frames[0].field("visible"), "0");
  // The frame itself still sees a hidden window; only the call-back that follows it shows the
  // window.
  EXPECT_EQ(log.Entries("after next-frame callback")[0].field("visible"), "1");
  EXPECT_EQ(Count("message loop running"), 1u);

  // Closing released the view controller before the quit message, while the window still was.
  const auto destroyed = log.Entries("MorvViewControllerDestroy");
  ASSERT_EQ(destroyed.size(), 1u);
  // A 0 means the controller was destroyed before the quit message was posted.
  EXPECT_EQ(destroyed[0].field("quit-posted"), "0");
  // The destroyed controller's parent is the same window handle that the frame entry logged.
  EXPECT_EQ(destroyed[0].field("parent"), frames[0].field("window"));
  EXPECT_EQ(destroyed[0].field("parent-alive"), "1");
  EXPECT_EQ(Count("MorvPrintingPluginRegisterWithRegistrar"), 1u);
}

// For a missing engine and for a missing view, the controller is still created and destroyed
// exactly once. No registrar is asked for, no plug-in registers, no frame comes and no message
// loop runs, and the exit code is 1.
TEST_F(MorvhostProgram, WithoutEngineOrViewExitsWithOneAndRunsNoLoop) {
  for (const wchar_t* missing : {L"engine", L"view"}) {
    ScopedVariable fail(morv::testing::kEngineFailVariable, missing);
    // The fixture's log lasts across both iterations, so it is cleared before each run.
    log.Clear();
    const ProgramRun run = RunHost(L"");
    EXPECT_EQ(run.exitCode, 1u) << Narrow(missing) << run.output;
    EXPECT_EQ(Count("MorvViewControllerCreate"), 1u) << Narrow(missing);
    EXPECT_EQ(Count("message loop running"), 0u) << Narrow(missing);
    EXPECT_EQ(Count("MorvEngineGetRegistrarForPlugin"), 0u) << Narrow(missing);
    EXPECT_EQ(Count("MorvCloudFirestorePluginRegisterWithRegistrar"), 0u) << Narrow(missing);
    EXPECT_EQ(Count("MorvPrintingPluginRegisterWithRegistrar"), 0u) << Narrow(missing);
    EXPECT_EQ(Count("frame"), 0u) << Narrow(missing);
    EXPECT_EQ(Count("MorvViewControllerDestroy"), 1u) << Narrow(missing);
  }
}

// The cases follow the Windows splitting rules. A quoted "" is an empty argument. A lone surrogate
// empties only its own argument. \" inside quotes gives a literal quote. A backslash not followed
// by a quote, as at the end of c:\data\, stays as it is.
TEST_F(MorvhostProgram, HandsTheArgumentsAfterItsNameToTheEngineAsUtf8) {
  struct Case {
    const char* what;
    std::wstring arguments;
    std::vector<std::string> expected;
  } cases[] = {
      {"an empty one between two", L"a \"\" b", {"a", "", "b"}},
      {"Japanese",
       L"\u5e97 \"\u30b3\u30f3\u30d3\u30cb 1\"",
       {"\xe5\xba\x97", "\xe3\x82\xb3\xe3\x83\xb3\xe3\x83\x93\xe3\x83\x8b 1"}},
      {"an unpaired surrogate", L"first \xd83d last", {"first", "", "last"}},
      {"quotes and backslashes", L"\"x \\\"y\\\"\" c:\\data\\", {"x \"y\"", "c:\\data\\"}},
      {"none", L"", {}},
  };
  for (const Case& c : cases) {
    log.Clear();
    const ProgramRun run = RunHost(c.arguments);
    ASSERT_EQ(run.exitCode, 0u) << c.what << run.output;
    const auto created = log.Entries("MorvViewControllerCreate");
    ASSERT_EQ(created.size(), 1u) << c.what;
    // The engine must receive exactly as many arguments as expected, the empty ones counted.
    EXPECT_EQ(created[0].field("argc"), std::to_string(c.expected.size())) << c.what;
    std::vector<std::string> got;
    // Each argument entry logs its UTF-8 bytes in HexText form, so the expected strings go through
    // HexText before the comparison.
    for (const auto& argument : log.Entries("argument")) {
      got.push_back(argument.field("utf8"));
    }
    std::vector<std::string> expected;
    for (const std::string& argument : c.expected) {
      expected.push_back(HexText(argument));
    }
    EXPECT_EQ(got, expected) << c.what;
  }
}

// A temporary folder holds only the program, the engine library and the printing library. The
// first run shows that these three suffice, and the second shows that the printing library is
// loaded with the program itself.
TEST_F(MorvhostProgram, DoesNotStartWithoutThePrintingPlugin) {
  TemporaryFolder folder;
  for (const wchar_t* file : {L"morvhost.exe", L"morvengine.dll", L"morvprinting.dll"}) {
    CopyFromTests(file, folder.path());
  }
  // With everything beside it, the copy runs...
  ProgramRun run = RunHost(L"", folder.path());
  ASSERT_EQ(run.exitCode, 0u) << run.output;
  // At least one entry proves that the copy's own code ran and wrote to this log.
  ASSERT_GT(Count("MorvViewControllerCreate"), 0u);

  // ...without its printing plug-in the system refuses to start it: none of its code runs.
  ASSERT_TRUE(DeleteFileW((folder.path() + L"morvprinting.dll").c_str()));
  log.Clear();
  run = RunHost(L"", folder.path());
  // The system loader fails the start before any of the program's code runs, so the exit code is
  // this status and the log stays empty.
  EXPECT_EQ(run.exitCode, kDllNotFound) << run.output;
  EXPECT_TRUE(log.Entries().empty());
}

// ---- The resources of morvhost.exe ----

class MorvhostResources : public ::testing::Test {
 protected:
  // Loaded as a data file and image resource, the executable's resources can be read without
  // running any of its code; a failed load stops the test.
  void SetUp() override {
    module = LoadLibraryExW(path.c_str(), nullptr,
                            LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr) << Narrow(path);
  }
  void TearDown() override {
    if (module != nullptr) {
      FreeLibrary(module);
    }
  }

  // The bytes of one resource.
  std::string Resource(LPCWSTR type, LPCWSTR name) const {
    HRSRC found = FindResourceW(module, name, type);
    if (found == nullptr) {
      return {};
    }
    HGLOBAL loaded = LoadResource(module, found);
    return std::string(static_cast<const char*>(LockResource(loaded)),
                       SizeofResource(module, found));
  }

  std::wstring path = ProgramFolder() + L"morvhost.exe";
  HMODULE module = nullptr;
};

TEST_F(MorvhostResources, TheVersionBlockNamesCompanyProductAndVersion) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<BYTE> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  // The high word holds the major version and the low word the minor, so 1.0 is 0x00010000; the
  // low DWORD holds the third and fourth parts, here both 0.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);  // 1.0
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00000000u);  // .0.0
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00000000u);
  // No flags at all, so none of the debug, prerelease or patched markings are set.
  EXPECT_EQ(fixed->dwFileFlags, 0u);
  EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

  struct Translation {
    WORD language;
    WORD codePage;
  }* translations = nullptr;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translations), &length));
  // The returned length equals one Translation, so the block lists exactly one language and
  // code-page pair.
  ASSERT_EQ(length, sizeof(Translation));
  EXPECT_EQ(translations[0].language, 0x0409);
  EXPECT_EQ(translations[0].codePage, 1200);

  // CompanyName and ProductName also name the folder of the application's preferences: Qt takes
  // them from here when the host sets none.
  const std::pair<const wchar_t*, const wchar_t*> strings[] = {
      {L"CompanyName", L"Orsel Partners"},
      {L"FileDescription", L"Morvane"},
      {L"FileVersion", L"1.0.0"},
      {L"InternalName", L"Morvane"},
      {L"OriginalFilename", L"Morvane.exe"},
      {L"ProductName", L"Morvane"},
      {L"ProductVersion", L"1.0.0"},
  };
  for (const auto& [name, value] : strings) {
    wchar_t* got = nullptr;
    // The string table's name is the language 0409 followed by the code page 1200 in hex, 04b0,
    // which gives 040904b0.
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
    ASSERT_TRUE(
        VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&got), &length))
        << Narrow(name);
    EXPECT_EQ(std::wstring(got), value) << Narrow(name);
  }
}

TEST_F(MorvhostResources, TheManifestAsksForInvokerRightsPerMonitorV2AndWindows10) {
  // The manifest must first exist as a resource before it is parsed as an activation context.
  const std::string manifest = Resource(RT_MANIFEST, CREATEPROCESS_MANIFEST_RESOURCE_ID);
  ASSERT_FALSE(manifest.empty());

  // As the system's loader reads it.
  ACTCTXW description{};
  description.cbSize = sizeof description;
  description.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  description.lpSource = path.c_str();
  description.lpResourceName = CREATEPROCESS_MANIFEST_RESOURCE_ID;
  // Building an activation context from the resource makes the system parse the manifest as it
  // does at start-up, so the assertions test the effective settings rather than the text.
  HANDLE context = CreateActCtxW(&description);
  ASSERT_NE(context, INVALID_HANDLE_VALUE) << GetLastError();

  wchar_t awareness[64] = {};
  SIZE_T written = 0;
  EXPECT_TRUE(QueryActCtxSettingsW(0, context,
                                   L"http://schemas.microsoft.com/SMI/2016/WindowsSettings",
                                   L"dpiAwareness", awareness, 64, &written));
  EXPECT_STREQ(awareness, L"PerMonitorV2");

  ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION runLevel{};
  ASSERT_TRUE(QueryActCtxW(0, context, nullptr, RunlevelInformationInActivationContext, &runLevel,
                           sizeof runLevel, nullptr));
  // The program asks for no elevation and no UI access.
  EXPECT_EQ(runLevel.RunLevel, ACTCTX_RUN_LEVEL_AS_INVOKER);
  EXPECT_EQ(runLevel.UiAccess, 0u);

  // The layout that the system fills, today's (mingw-w64's headers lack MaxVersionTested).
  struct CompatibilityElement {
    GUID Id;
    ACTCTX_COMPATIBILITY_ELEMENT_TYPE Type;
    ULONGLONG MaxVersionTested;
  };
  struct CompatibilityInformation {
    DWORD ElementCount;
    // Room for up to four elements; the system must report exactly one.
    CompatibilityElement Elements[4];
  } compatibility{};
  ASSERT_TRUE(QueryActCtxW(0, context, nullptr, CompatibilityInformationInActivationContext,
                           &compatibility, sizeof compatibility, nullptr));
  const CompatibilityInformation* information = &compatibility;
  ASSERT_EQ(information->ElementCount, 1u);
  const GUID windows10 = {
      0x8e0f7a12, 0xbfb3, 0x4fe8, {0xb9, 0xa5, 0x48, 0xfd, 0x50, 0xa1, 0x5a, 0x9a}};
  // The single element is an operating-system entry naming the Windows 10 GUID.
  EXPECT_EQ(information->Elements[0].Type, ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS);
  EXPECT_TRUE(IsEqualGUID(information->Elements[0].Id, windows10));
  ReleaseActCtx(context);
}

#pragma pack(push, 2)
// Packed on two bytes to match the stored icon-directory entry: 1 + 1 + 1 + 1 + 2 + 2 + 4 + 2 = 14
// bytes, with the icon's resource id as the last field.
struct IconGroupEntry {
  BYTE width;
  BYTE height;
  BYTE colourCount;
  BYTE reserved;
  WORD planes;
  WORD bitCount;
  DWORD bytesInResource;
  WORD id;
};
// The 6-byte header followed by room for one entry; the test copies only this much, which is
// enough because it asserts a count of 1.
struct IconGroup {
  WORD reserved;
  WORD type;
  WORD count;
  IconGroupEntry entries[1];
};
#pragma pack(pop)

// Reads four bytes at offset, most significant first, as PNG stores its numbers; for example the
// bytes 00 00 00 30 give 48.
uint32_t BigEndian(const std::string& bytes, size_t offset) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
  }
  return value;
}

TEST_F(MorvhostResources, Icon101IsOne48PixelImageOf32BitsStoredAsPng) {
  const std::string group = Resource(RT_GROUP_ICON, MAKEINTRESOURCEW(101));
  ASSERT_GE(group.size(), sizeof(IconGroup));
  IconGroup header;
  std::memcpy(&header, group.data(), sizeof header);
  EXPECT_EQ(header.type, 1);
  ASSERT_EQ(header.count, 1);
  const IconGroupEntry& entry = header.entries[0];
  EXPECT_EQ(entry.width, 48);
  EXPECT_EQ(entry.height, 48);
  EXPECT_EQ(entry.bitCount, 32);
  EXPECT_EQ(entry.planes, 1);

  const std::string image = Resource(RT_ICON, MAKEINTRESOURCEW(entry.id));
  ASSERT_EQ(image.size(), entry.bytesInResource);
  // 33 bytes cover the 8-byte signature and the whole IHDR chunk: a 4-byte length, a 4-byte type,
  // 13 bytes of data and a 4-byte CRC, so every byte read below lies inside the image.
  ASSERT_GT(image.size(), 33u);
  EXPECT_EQ(image.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(image.substr(12, 4), "IHDR");
  // After the signature, the length and the type, the IHDR data starts at offset 16 with the
  // width, followed by the height at 20.
  EXPECT_EQ(BigEndian(image, 16), 48u);
  EXPECT_EQ(BigEndian(image, 20), 48u);
  EXPECT_EQ(image[24], 8);  // bits per channel
  EXPECT_EQ(image[25], 6);  // red, green, blue and alpha: 32 bits a pixel

  // And the system makes an icon of it.
  HICON icon = CreateIconFromResourceEx(reinterpret_cast<BYTE*>(const_cast<char*>(image.data())),
                                        static_cast<DWORD>(image.size()), TRUE, 0x00030000, 48, 48,
                                        LR_DEFAULTCOLOR);
  ASSERT_NE(icon, nullptr);
  ICONINFO information{};
  ASSERT_TRUE(GetIconInfo(icon, &information));
  BITMAP bitmap{};
  // GetIconInfo creates the colour and mask bitmaps for the caller, which must delete both
  // afterwards.
  GetObjectW(information.hbmColor, sizeof bitmap, &bitmap);
  EXPECT_EQ(bitmap.bmWidth, 48);
  EXPECT_EQ(bitmap.bmHeight, 48);
  DeleteObject(information.hbmColor);
  DeleteObject(information.hbmMask);
  DestroyIcon(icon);
}

}  // namespace

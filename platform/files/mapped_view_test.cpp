// The mapped view on both systems: built into the Linux tests and into the Windows ones under Wine.

#include "files/native_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>
#endif

namespace {

namespace native = morv::files::native;
using morv::files::FileError;
using std::filesystem::path;

// The system's codes for a missing file and a missing folder.
#if defined(_WIN32)
constexpr int kNoFile = ERROR_FILE_NOT_FOUND;
constexpr int kNoFolder = ERROR_PATH_NOT_FOUND;
#else
constexpr int kNoFile = ENOENT;
constexpr int kNoFolder = ENOENT;
#endif

std::string utf8(const path& file) {
  const std::u8string name = file.u8string();
  return std::string(name.begin(), name.end());
}

std::string_view viewed(const native::MappedView& view) {
  return {view.data(), view.size()};
}

class MappedViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    folder_ = std::filesystem::temp_directory_path() /
              ("morv-mapped-" + std::to_string(stamp) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    ASSERT_TRUE(std::filesystem::create_directory(folder_)) << utf8(folder_);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  path write(const path& name, const std::string& bytes) const {
    const path file = folder_ / name;
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    EXPECT_TRUE(out) << utf8(file);
    return file;
  }

  path folder_;
};

TEST_F(MappedViewTest, MapsTheWholeFileAsItIs) {
  std::string large(3 * 1024 * 1024 + 17,
                    '\0');  // more than a page, and not a whole number of them
  for (std::size_t i = 0; i < large.size(); ++i) {
    large[i] = static_cast<char>((i * 131 + i / 4096) & 0xff);
  }
  const std::pair<path, std::string> cases[] = {
      {path(u8"font.ttf"), std::string("font\0bytes", 10)},
      {path(u8"large.bin"), large},
      // The name arrives in UTF-8 and is opened by its own characters.
      {path(u8"\u5e97\u8217-\u30d5\u30a9\u30f3\u30c8.ttf"), "\xe5\xba\x97"},  // 店舗-フォント.ttf
  };
  for (const auto& [name, bytes] : cases) {
    const path file = write(name, bytes);
    const native::MappedView view = native::mapForReading(file);
    EXPECT_EQ(view.size(), bytes.size()) << utf8(name);
    EXPECT_TRUE(viewed(view) == bytes) << utf8(name);
  }
}

TEST_F(MappedViewTest, AnEmptyFileGivesNoBytes) {
  const native::MappedView view = native::mapForReading(write("empty.bin", ""));
  EXPECT_EQ(view.size(), 0u);
  EXPECT_EQ(view.data(), nullptr);
}

TEST_F(MappedViewTest, TheBytesMoveWithTheView) {
  native::MappedView first = native::mapForReading(write("a.bin", "first"));
  native::MappedView second = native::mapForReading(write("b.bin", "second"));
  native::MappedView moved(std::move(first));
  EXPECT_EQ(first.size(), 0u);
  EXPECT_EQ(viewed(moved), "first");
  moved = std::move(second);  // the first mapping goes
  EXPECT_EQ(viewed(moved), "second");
  EXPECT_EQ(second.data(), nullptr);
}

TEST_F(MappedViewTest, AMissingFileOrFolderFailsWithTheSystemsReasonAndThePath) {
  const std::pair<path, int> cases[] = {
      {folder_ / "missing.ttf", kNoFile},
      {folder_ / u8"\u7121\u3044" / "font.ttf", kNoFolder},  // 無い
  };
  for (const auto& [file, code] : cases) {
    try {
      native::mapForReading(file);
      ADD_FAILURE() << "mapped " << utf8(file);
    } catch (const FileError& e) {
      const std::string reason = std::system_category().message(code);
      EXPECT_FALSE(reason.empty());
      EXPECT_EQ(e.reason(), reason) << utf8(file);
      EXPECT_EQ(std::string(e.what()), "could not read \"" + utf8(file) + "\": " + reason);
    }
  }
}

}  // namespace

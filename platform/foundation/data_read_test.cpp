/*
 * Tests whole-file reads through file URLs made from paths in a per-test folder. read parses the
 * text first and answers nothing for text that does not parse, so a refused URL and an unparsable
 * one look the same here.
 */
#include "platform/foundation/data_read.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace foundation {
namespace {

class ReadData : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps two test processes from sharing a folder.
    dir = std::filesystem::temp_directory_path() / ("data_read_test." + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::optional<std::vector<std::uint8_t>> read(const std::string& text) {
    auto url = Url::parse(text);
    return url ? readData(*url) : std::nullopt;
  }
  std::filesystem::path dir;
};

TEST_F(ReadData, ReadsAFileWhole) {
  // The explicit length 6 keeps the leading zero byte, which a plain C string would cut off.
  std::ofstream(dir / "a b.bin", std::ios::binary) << std::string("\0\1\2xyz", 6);
  auto data = read(fileUrlForPath(dir / "a b.bin"));
  ASSERT_TRUE(data);
  EXPECT_EQ(*data, (std::vector<std::uint8_t>{0, 1, 2, 'x', 'y', 'z'}));
  std::ofstream(dir / "empty");
  // An empty file reads as an empty vector, not as nothing.
  EXPECT_EQ(read(fileUrlForPath(dir / "empty")), std::vector<std::uint8_t>{});
}

TEST_F(ReadData, RefusesWhatIsNoReadableFile) {
  EXPECT_FALSE(read(fileUrlForPath(dir / "missing")));
  EXPECT_FALSE(read(fileUrlForPath(dir)));                       // a folder
  // A bare path parses as a URL without the file scheme, so it is refused.
  EXPECT_FALSE(read((dir / "missing").string()));                // a bare path is no file URL
  EXPECT_FALSE(read("http://localhost" + (dir / "x").string()));  // nor is another scheme
  EXPECT_FALSE(read("file://elsewhere" + (dir / "x").string()));  // nor a file on another host
}

}  // namespace
}  // namespace foundation

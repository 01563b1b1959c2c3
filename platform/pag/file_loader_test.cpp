/*
 * Runs loads through the environment's loader and pumps the main queue until each completion has
 * run. The tests cover the default loader's own thread, the main queue's pending work while a load
 * is in flight, failures that complete with no file, what readFileAtPath accepts, and a manually
 * completed loader installed in the default's place.
 */
#include "platform/pag/file_loader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include <unistd.h>

#include "platform/environment/environment.h"
#include "platform/pag/testing/manual_file_loader.h"
#include "platform/pag/testing/pag_fixtures.h"

namespace pag {
namespace {

// Each test gets its own temporary directory, named with the process id and the test's name so
// parallel runs and tests do not share files; the destructor removes it.
class FileLoaderTest : public ::testing::Test {
 protected:
  FileLoaderTest() { std::filesystem::create_directories(dir); }
  ~FileLoaderTest() override { std::filesystem::remove_all(dir); }

  std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const auto path = (dir / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  platform::Environment env;
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("pag-loader-" + std::to_string(::getpid()) +
                               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

TEST_F(FileLoaderTest, LoadsOnAThreadOfItsOwn) {
  for (const auto& fixture : testing::fixtureFigures()) {
    std::atomic<bool> done = false;
    std::shared_ptr<File> loaded;
    std::thread::id loadedOn;
    loadFileAsync(testing::fixturePath(fixture.name), [&](std::shared_ptr<File> file) {
      loaded = std::move(file);
      loadedOn = std::this_thread::get_id();
      done = true;
    });
    // Pumps the main queue until the completion has set the flag.
    ASSERT_TRUE(env.mainQueue().runUntil([&] { return done.load(); })) << fixture.name;
    // The completion ran on the loader's thread, not the test's.
    EXPECT_NE(loadedOn, std::this_thread::get_id());
    ASSERT_NE(loaded, nullptr) << fixture.name;
    EXPECT_EQ(loaded->width(), fixture.width);
    EXPECT_EQ(loaded->height(), fixture.height);
    EXPECT_EQ(loaded->duration(), fixture.durationUs);
    EXPECT_EQ(loaded->frameRate(), fixture.frameRate);
  }
}

// A headless application must not end while a file is being read: the main queue expects the load
// until its completion has run.
TEST_F(FileLoaderTest, ALoadInFlightIsPendingMainQueueWork) {
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  std::atomic<bool> done = false;
  // The completion blocks on the gate, which keeps the load in flight on the loader thread while
  // the main queue is checked.
  loadFileAsync("/no/such/file.pag", [&, opened](std::shared_ptr<File>) {
    opened.wait();
    done = true;
  });
  EXPECT_TRUE(env.mainQueue().hasPendingWork());
  gate.set_value();
  // Pending work ends only once the completion has returned and the loader has dropped its
  // expectation.
  ASSERT_TRUE(env.mainQueue().runUntil([&] { return done.load() && !env.mainQueue().hasPendingWork(); }));
}

TEST_F(FileLoaderTest, AFailedLoadCompletesWithNone) {
  std::atomic<int> completions = 0;
  std::atomic<bool> anyLoaded = false;
  // A URL is not a local regular file, so it fails like a missing one.
  for (const std::string& path : {(dir / "missing.pag").string(), std::string("https://example.invalid/a.pag")}) {
    loadFileAsync(path, [&](std::shared_ptr<File> file) {
      if (file) anyLoaded = true;
      ++completions;
    });
  }
  ASSERT_TRUE(env.mainQueue().runUntil([&] { return completions.load() == 2; }));
  EXPECT_FALSE(anyLoaded);
}

TEST_F(FileLoaderTest, ReadsOnlyRegularValidFiles) {
  const auto good = testing::readBytes(testing::fixturePath("22.pag"));
  EXPECT_NE(readFileAtPath(write("good.pag", good)), nullptr);
  // The first 100 bytes keep the header, whose body length no longer matches the file.
  EXPECT_EQ(readFileAtPath(write("cut.pag", {good.begin(), good.begin() + 100})), nullptr);
  auto encrypted = good;
  // Byte 3 is the version, and 3 is the encrypted one.
  encrypted[3] = 3;
  EXPECT_EQ(readFileAtPath(write("encrypted.pag", encrypted)), nullptr);
  EXPECT_EQ(readFileAtPath(write("empty.pag", {})), nullptr);
  // A directory is not a regular file.
  EXPECT_EQ(readFileAtPath(dir.string()), nullptr);
  EXPECT_EQ(readFileAtPath((dir / "missing.pag").string()), nullptr);
  EXPECT_EQ(readFileAtPath(""), nullptr);
}

TEST_F(FileLoaderTest, AnInstalledLoaderTakesTheRequests) {
  // With the manual loader installed, requests wait until the test completes them by index, in any
  // order.
  auto manual = testing::ManualFileLoader::install();
  std::vector<int> order;
  std::thread::id completedOn;
  loadFileAsync("a.pag", [&](std::shared_ptr<File> file) { order.push_back(file ? 1 : -1); });
  loadFileAsync("b.pag", [&](std::shared_ptr<File> file) {
    order.push_back(file ? 2 : -2);
    completedOn = std::this_thread::get_id();
  });
  ASSERT_EQ(manual->requestCount(), 2u);
  EXPECT_EQ(manual->path(1), "b.pag");
  manual->complete(1, std::make_shared<File>(1, 1, 1, 1));
  manual->complete(0, nullptr);
  // Completions follow the order of the complete calls, not the order of the requests.
  EXPECT_EQ(order, (std::vector<int>{2, -1}));
  EXPECT_NE(completedOn, std::this_thread::get_id());
}

}  // namespace
}  // namespace pag

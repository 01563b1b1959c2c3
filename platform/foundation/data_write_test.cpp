/*
 * Tests writing data to file URLs, plainly and atomically. A fixture makes a fresh folder per
 * test; parameterised suites run the success checks and a table of failing URLs under both
 * options, each time checking the error code, the old target's content and that no extra file is
 * left. Further tests take away the thread's permission-override capabilities, shrink the file
 * size limit, write to /dev/full, run two writers beside a reader, and kill a spawned rewriter
 * process at random moments to check that the output is never torn.
 */
#include "platform/foundation/data_write.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/testing/checked_content.h"

// Passed to posix_spawn, so the rewriter inherits this process's environment.
extern char** environ;

namespace foundation {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

mode_t currentUmask() {
  // The umask can only be read by setting it, so it is set to 0 and then put back.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

class DataWriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "data_write_test.XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the string's own buffer, which then names the new folder.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    // Gives the owner full rights again, so remove_all can enter folders a test made read-only.
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(folder_);
  }

  Url urlOf(const fs::path& path) const { return *Url::parse(fileUrlForPath(path)); }
  void put(const fs::path& path, std::string_view text) const { std::ofstream(path, std::ios::binary) << text; }
  std::set<std::string> entries() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.insert(entry.path().filename().string());
    return names;
  }

  fs::path folder_;
};

class DataWriteOptionsTest : public DataWriteTest, public ::testing::WithParamInterface<WritingOptions> {};

TEST_P(DataWriteOptionsTest, WritesTheWholeDataWithOrdinaryPermissionsAndReplacesAnOlderFile) {
  const fs::path target = folder_ / "avatar one.png";
  put(target, "an older and much longer content than the new one");
  // The older content is longer, so a plain write must truncate the file, not only overwrite its
  // start.
  ASSERT_EQ(writeData(bytesOf("new"), urlOf(target), GetParam()), std::nullopt);
  EXPECT_EQ(readFile(target), bytesOf("new"));
  // Only the target remains, so the atomic write left no temporary file behind.
  EXPECT_EQ(entries(), std::set<std::string>{"avatar one.png"});

  const fs::path fresh = folder_ / "fresh.png";
  ASSERT_EQ(writeData({}, urlOf(fresh), GetParam()), std::nullopt);
  struct stat status {};
  ASSERT_EQ(::stat(fresh.c_str(), &status), 0);
  EXPECT_EQ(status.st_size, 0);
  // With a umask of 022 this expects mode 0644.
  EXPECT_EQ(status.st_mode & 0777, 0666 & ~currentUmask());
}

INSTANTIATE_TEST_SUITE_P(Options, DataWriteOptionsTest, ::testing::Values(WritingOptions::None, WritingOptions::Atomic),
                         [](const auto& info) { return info.param == WritingOptions::Atomic ? "Atomic" : "Plain"; });

TEST_F(DataWriteTest, TakesLocalhostAndEscapedFileUrls) {
  const fs::path target = folder_ / "a b.png";
  // Both the "localhost" host and the escaped space must be accepted; the file lands at "a b.png".
  auto url = Url::parse("file://localhost" + folder_.string() + "/a%20b.png");
  ASSERT_TRUE(url);
  ASSERT_EQ(writeData(bytesOf("x"), *url, WritingOptions::Atomic), std::nullopt);
  EXPECT_EQ(readFile(target), bytesOf("x"));
}

// A failing write reports its reason, leaves an existing target as it was and leaves nothing behind.
struct FailureCase {
  // Goes into the generated test name together with the option.
  const char* name;
  // The URL text, given the test's folder (which holds "old.png" and a folder "sub").
  std::function<std::string(const fs::path&)> url;
  // The errno value writeData must report.
  int code;
};

class DataWriteFailureTest : public DataWriteTest,
                             public ::testing::WithParamInterface<std::tuple<FailureCase, WritingOptions>> {};

TEST_P(DataWriteFailureTest, ReportsTheErrorAndTouchesNothing) {
  const auto& [c, options] = GetParam();
  put(folder_ / "old.png", "old");
  fs::create_directory(folder_ / "sub");
  const std::string text = c.url(folder_);
  const auto url = Url::parse(text);
  ASSERT_TRUE(url) << text;
  const auto error = writeData(bytesOf("new"), *url, options);
  ASSERT_TRUE(error.has_value()) << text;
  EXPECT_EQ(error->code, c.code) << error->message;
  EXPECT_FALSE(error->message.empty());
  EXPECT_EQ(readFile(folder_ / "old.png"), bytesOf("old"));
  // No temporary file is left in the folder or in sub.
  EXPECT_EQ(entries(), (std::set<std::string>{"old.png", "sub"}));
  EXPECT_TRUE(fs::is_empty(folder_ / "sub"));
}

// The first five are turned down from the URL alone; FolderUrl from its trailing slash;
// TargetIsAFolder fails when a plain open meets the folder, or when the atomic rename meets it;
// the last two fail in open for a missing folder or a file used as a folder.
const FailureCase kFailures[] = {
    {"NotAFileUrl", [](const fs::path& d) { return "https://example.com" + d.string() + "/old.png"; }, EINVAL},
    {"BarePath", [](const fs::path& d) { return d.string() + "/old.png"; }, EINVAL},
    {"AnotherHost", [](const fs::path& d) { return "file://elsewhere" + d.string() + "/old.png"; }, EINVAL},
    {"RelativePath", [](const fs::path&) { return std::string("file:old.png"); }, EINVAL},
    {"EscapedNulCutsNoPathShort", [](const fs::path& d) { return "file://" + d.string() + "/old.png%00.txt"; }, EINVAL},
    {"FolderUrl", [](const fs::path& d) { return "file://" + d.string() + "/sub/"; }, EISDIR},
    {"TargetIsAFolder", [](const fs::path& d) { return "file://" + d.string() + "/sub"; }, EISDIR},
    {"MissingFolder", [](const fs::path& d) { return "file://" + d.string() + "/missing/new.png"; }, ENOENT},
    {"FolderIsAFile", [](const fs::path& d) { return "file://" + d.string() + "/old.png/new.png"; }, ENOTDIR},
};

INSTANTIATE_TEST_SUITE_P(Failures, DataWriteFailureTest,
                         ::testing::Combine(::testing::ValuesIn(kFailures),
                                            ::testing::Values(WritingOptions::None, WritingOptions::Atomic)),
                         [](const auto& info) {
                           // Gives names such as "FolderUrlAtomic" and "FolderUrlPlain".
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) == WritingOptions::Atomic ? "Atomic" : "Plain");
                         });

// Runs the body on a thread of its own without the capabilities that let root ignore file
// permissions (capabilities belong to a thread), so that permission checks apply to it.
void withoutFileCapabilities(const std::function<void()>& body) {
  // Capabilities belong to a thread, so dropping them on a new thread leaves the test's own thread
  // as it was.
  std::thread([&] {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) == 0) {
      // All three capability numbers are below 32, so they sit in the first of the two capability
      // words; if capget fails, the body runs unchanged and the probe below tells.
      data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
      ::syscall(SYS_capset, &header, data);
    }
    body();
  }).join();
}

TEST_F(DataWriteTest, NoPermissionIsAnErrorThatLeavesTheTargetAlone) {
  const fs::path locked = folder_ / "locked";
  fs::create_directory(locked);
  put(locked / "old.png", "old");
  // With read and search rights only, the atomic write cannot create its temporary file in this
  // folder.
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  std::optional<WriteError> atomic, plain;
  bool enforced = false;
  withoutFileCapabilities([&] {
    // access() answers for the real user, and root's answer ignores capabilities: try instead.
    const fs::path probe = locked / "probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Permissions count as enforced only if creating a file in the locked folder fails.
    enforced = fd < 0;
    if (fd >= 0) {
      ::close(fd);
      ::unlink(probe.c_str());
    }
    atomic = writeData(bytesOf("new"), urlOf(locked / "old.png"), WritingOptions::Atomic);
    fs::permissions(locked, fs::perms::owner_all);
    // Now the folder is writable but the file is read-only, so the plain write's open of the
    // target fails instead.
    fs::permissions(locked / "old.png", fs::perms::owner_read);
    plain = writeData(bytesOf("new"), urlOf(locked / "old.png"), WritingOptions::None);
  });
  // The skip comes after the thread has ended, since GTEST_SKIP returns from the test body.
  if (!enforced) GTEST_SKIP() << "file permissions are not enforced for this process";
  ASSERT_TRUE(atomic.has_value());
  EXPECT_EQ(atomic->code, EACCES);
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->code, EACCES);
  EXPECT_EQ(readFile(locked / "old.png"), bytesOf("old"));
  EXPECT_EQ(std::distance(fs::directory_iterator(locked), fs::directory_iterator()), 1);
}

// No room for the whole file: the size limit makes the write fail half-way, as a full disk does.
TEST_F(DataWriteTest, RunningOutOfRoomHalfWayRemovesTheTemporaryFile) {
  const fs::path target = folder_ / "old.png";
  put(target, "old");
  // 256 KiB against a 64 KiB file size limit, so the write stops a quarter of the way in.
  const Bytes big(256 * 1024, 0x5A);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Ignoring SIGXFSZ makes the write past the limit fail with EFBIG instead of ending the process.
  auto* savedHandler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  limited.rlim_cur = 64 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  const auto error = writeData(big, urlOf(target), WritingOptions::Atomic);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, savedHandler);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->code, EFBIG) << error->message;
  EXPECT_EQ(readFile(target), bytesOf("old"));
  // The half-written temporary file was removed and the target kept its old content.
  EXPECT_EQ(entries(), std::set<std::string>{"old.png"});
}

TEST_F(DataWriteTest, NoSpaceIsReported) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // A plain write, since an atomic one would have to create its temporary file in /dev; the write
  // to /dev/full fails with ENOSPC.
  const auto error = writeData(bytesOf("x"), *Url::parse("file:///dev/full"), WritingOptions::None);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->code, ENOSPC);
}

// Two writers for one output, and a reader beside them: every read finds one writer's whole file.
TEST_F(DataWriteTest, TwoWritersForOneOutputLeaveOneWholeFile) {
  const fs::path target = folder_ / "shared.png";
  const Url url = urlOf(target);
  // Generation 0 is written first, so the reader always finds a whole file.
  ASSERT_EQ(writeData(testing::checkedContent(0), url, WritingOptions::Atomic), std::nullopt);
  std::atomic<int> writing{2};
  std::atomic<int> failures{0};
  auto writer = [&](std::uint64_t first) {
    // One writer writes generations 1000 to 1039, the other 2000 to 2039.
    for (std::uint64_t generation = first; generation < first + 40; ++generation) {
      if (writeData(testing::checkedContent(generation), url, WritingOptions::Atomic)) ++failures;
    }
    --writing;
  };
  std::thread a(writer, 1000), b(writer, 2000);
  int reads = 0, torn = 0;
  // The reader keeps reading for as long as either writer is still running.
  while (writing.load() > 0) {
    ++reads;
    if (!testing::isWholeCheckedContent(readFile(target))) ++torn;
  }
  a.join();
  b.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
  const Bytes last = readFile(target);
  // Whichever writer renamed last, the file holds its final generation, 1039 or 2039.
  EXPECT_TRUE(last == testing::checkedContent(1039) || last == testing::checkedContent(2039));
  EXPECT_EQ(entries(), std::set<std::string>{"shared.png"});
}

// A process rewriting one output over and over is killed with SIGKILL at random moments; after
// each kill the output is whole, the old or a new generation. (The random delays only pick the
// moments; nothing waits for an outcome.)
TEST_F(DataWriteTest, KilledWritersNeverLeaveATornOutput) {
  const fs::path target = folder_ / "output.png";
  const std::string url = fileUrlForPath(target);
  ASSERT_EQ(writeData(testing::checkedContent(0), *Url::parse(url), WritingOptions::Atomic), std::nullopt);
  // The seed is shown in any failure message, so a failing run can be repeated with the same kill
  // moments.
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::set<Bytes> seen{readFile(target)};
  constexpr int kRounds = 80;
  for (int round = 0; round < kRounds; ++round) {
    int output[2];
    // The pipe's descriptors close on exec, but dup2 gives the child a standard output without
    // that flag.
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    // Each round starts from its own generation, 1, 1001, 2001 and so on, so outputs of different
    // rounds differ.
    const std::string first = std::to_string(1 + round * 1000);
    char* argv[] = {const_cast<char*>(MORVASEL_ATOMIC_REWRITER), const_cast<char*>(url.c_str()),
                    const_cast<char*>(first.c_str()), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, MORVASEL_ATOMIC_REWRITER, &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    // Let it finish a few writes (none, in some rounds), then kill it somewhere inside the next.
    const int writes = std::uniform_int_distribution(0, 3)(random);
    char byte;
    // Waits for up to `writes` bytes from the child; a short read or EOF ends the wait early.
    for (int i = 0; i < writes && ::read(output[0], &byte, 1) == 1; ++i) {
    }
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution(0, 2500)(random)));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(output[0]);
    // The rewriter must still have been running when it was killed; one that stopped by itself
    // tests nothing.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the rewriter ended by itself in round " << round;
    const Bytes now = readFile(target);
    // After every kill the output must hold one whole generation.
    ASSERT_TRUE(testing::isWholeCheckedContent(now)) << "torn output after round " << round;
    seen.insert(now);
  }
  // The kills did land between writes and inside them: the output changed in most rounds.
  EXPECT_GT(seen.size(), static_cast<std::size_t>(kRounds / 2));
  // A writer killed before its rename leaves its temporary file (as the platform's does); nothing else.
  for (const auto& name : entries()) {
    // Temporary files of writers killed before their rename are allowed; no other name is.
    EXPECT_TRUE(name == "output.png" || (name.starts_with(".write-") && name.ends_with(".tmp"))) << name;
  }
}

}  // namespace
}  // namespace foundation

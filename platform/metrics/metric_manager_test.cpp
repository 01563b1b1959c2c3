/*
 * Tests MetricManager through its shared instance: reading past payload files, the default folder,
 * lists parked until the first subscriber, delivery on the delivery thread, removal during a
 * delivery, delivered lists written as files and read by a later run, and the in-memory fallback.
 * The fixture points the manager at a fresh temporary folder in SetUp, so each test starts with an
 * empty folder. Each deliver or addSubscriber is followed by waitForDeliveries, so the queued work
 * is finished before anything is checked. Recorder keeps what it receives under its own mutex,
 * because it is called on the delivery thread while the test thread reads.
 */
#include "platform/metrics/metric_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/testing/temp_folder.h"
#include "platform/environment/environment.h"
#include "platform/foundation/data_container.h"

namespace metrics {
namespace {

// Builds the JSON that readPayloads parses: fixed timestamps without an offset, read as GMT, with
// only the version varying.
std::string payloadJson(const std::string& version) {
  return R"({"timeStampBegin": "2024-05-01 00:00:00", "timeStampEnd": "2024-05-02 00:00:00", "appVersion": ")" +
         version + R"("})";
}

// An in-memory payload for deliver; only the version is set, and tests that care about file names
// use payloadEnding instead.
std::shared_ptr<const MetricPayload> payload(const std::string& version) {
  auto p = std::make_shared<MetricPayload>();
  p->latestApplicationVersion = version;
  return p;
}

class Recorder : public MetricManagerSubscriber {
 public:
  void didReceiveMetricPayloads(const PayloadList& payloads) override {
    std::lock_guard lock(mutex_);
    threads_.push_back(std::this_thread::get_id());
    for (const auto& p : payloads) versions_.push_back(p->latestApplicationVersion);
    // Runs on the delivery thread while this recorder's mutex is held, in the middle of the
    // manager's loop over subscribers.
    if (onReceive) onReceive();
  }
  std::vector<std::string> versions() const {
    std::lock_guard lock(mutex_);
    return versions_;
  }
  std::vector<std::thread::id> threads() const {
    std::lock_guard lock(mutex_);
    return threads_;
  }
  // Read on the delivery thread without the lock, hence it must be assigned before any delivery
  // starts.
  std::function<void()> onReceive;  // set before delivery starts

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> versions_;
  std::vector<std::thread::id> threads_;
};

class MetricManagerTest : public ::testing::Test {
 protected:
  // The shared manager outlives a single test, so each test points it at its own temporary folder,
  // replacing whatever the previous test set.
  void SetUp() override { manager().setPastPayloadsFolder(folder_.path()); }

  static MetricManager& manager() { return MetricManager::sharedManager(); }

  platform::Environment env_;
  platform::testing::TempFolder folder_;
};

TEST_F(MetricManagerTest, NoFilesNoPastPayloads) {
  EXPECT_TRUE(manager().pastPayloads().empty());
  // A missing folder cannot be opened, so it gives no payloads rather than an error.
  manager().setPastPayloadsFolder(folder_.path() / "missing");
  EXPECT_TRUE(manager().pastPayloads().empty());
  // With no folder at all nothing is read, and nothing has been kept in memory yet.
  manager().setPastPayloadsFolder(std::nullopt);
  EXPECT_TRUE(manager().pastPayloads().empty());
}

// Sorted names put 2024-05-01 before 02, 03 and 04. The 02 file fails to parse and is reported on
// stderr, "notes.txt" lacks the .json extension, and "folder.json" is a directory, so three
// payloads remain.
TEST_F(MetricManagerTest, PastPayloadsInFileNameOrderSkippingWhatDoesNotParse) {
  folder_.write("2024-05-03.json", payloadJson("3"));
  folder_.write("2024-05-01.json", payloadJson("1"));
  folder_.write("2024-05-02.json", "{ not json");
  folder_.write("2024-05-04.json", payloadJson("4"));
  folder_.write("notes.txt", payloadJson("ignored"));
  std::filesystem::create_directory(folder_.path() / "folder.json");

  testing::internal::CaptureStderr();
  const auto payloads = manager().pastPayloads();
  const std::string messages = testing::internal::GetCapturedStderr();

  ASSERT_EQ(payloads.size(), 3u);
  EXPECT_EQ(payloads[0]->latestApplicationVersion, "1");
  EXPECT_EQ(payloads[1]->latestApplicationVersion, "3");
  EXPECT_EQ(payloads[2]->latestApplicationVersion, "4");
  EXPECT_NE(messages.find("2024-05-02.json"), std::string::npos) << messages;
}

TEST_F(MetricManagerTest, DefaultFolderIsInTheDataContainer) {
  foundation::DataContainer::shared().setPath("/tmp/container");
  // A fresh manager without an override reads the container path when called, so the path set just
  // before is used.
  EXPECT_EQ(MetricManager().pastPayloadsFolder(), std::filesystem::path("/tmp/container") / "MetricPayloads");
}

TEST_F(MetricManagerTest, PayloadsDeliveredWhileNobodySubscribesGoToTheFirstSubscriber) {
  // No subscriber yet: the list is parked in waiting_ and not handed to anyone.
  manager().deliver({payload("early")});
  manager().waitForDeliveries();
  auto late = std::make_shared<Recorder>();
  // Takes the parked list and queues it again, so the wait below lets it arrive.
  manager().addSubscriber(late);
  manager().waitForDeliveries();
  auto later = std::make_shared<Recorder>();
  // The parked list has already been taken, so this subscriber receives nothing.
  manager().addSubscriber(later);
  manager().waitForDeliveries();
  EXPECT_EQ(late->versions(), (std::vector<std::string>{"early"}));
  EXPECT_TRUE(later->versions().empty());
}

TEST_F(MetricManagerTest, DeliversEachListToEverySubscriberOnTheDeliveryThread) {
  auto first = std::make_shared<Recorder>();
  auto second = std::make_shared<Recorder>();
  manager().addSubscriber(first);
  manager().addSubscriber(first);  // one registration
  manager().addSubscriber(second);
  EXPECT_EQ(manager().subscriberCount(), 2u);

  manager().deliver({payload("a"), payload("b")});
  manager().deliver({payload("c")});
  manager().waitForDeliveries();

  EXPECT_EQ(first->versions(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(second->versions(), (std::vector<std::string>{"a", "b", "c"}));
  // Two lists mean two calls. Both run on one thread other than the test's, as expected of a
  // serial delivery queue.
  ASSERT_EQ(first->threads().size(), 2u);
  EXPECT_NE(first->threads()[0], std::this_thread::get_id());
  EXPECT_EQ(first->threads()[0], first->threads()[1]);
}

TEST_F(MetricManagerTest, RemovedSubscriberHearsNothingMore) {
  auto kept = std::make_shared<Recorder>();
  auto removed = std::make_shared<Recorder>();
  // The first subscriber removes the second during a delivery: it is not called for that list.
  kept->onReceive = [removed] { MetricManager::sharedManager().removeSubscriber(removed); };
  manager().addSubscriber(kept);
  manager().addSubscriber(removed);

  manager().deliver({payload("a")});
  manager().waitForDeliveries();
  manager().removeSubscriber(removed);  // not registered any more: nothing happens
  manager().deliver({payload("b")});
  manager().waitForDeliveries();

  EXPECT_EQ(kept->versions(), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(removed->versions().empty());
  // Only kept is left, after the removal during delivery and the repeated removal that did
  // nothing.
  EXPECT_EQ(manager().subscriberCount(), 1u);
}

std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path().filename());
  std::sort(files.begin(), files.end());
  return files;
}

// Sets the end time from which keepAsPast names the file.
std::shared_ptr<const MetricPayload> payloadEnding(const std::string& version, double end) {
  auto p = std::make_shared<MetricPayload>();
  p->latestApplicationVersion = version;
  p->timeStampEnd = foundation::Date::fromTimeIntervalSince1970(end);
  return p;
}

TEST_F(MetricManagerTest, DeliveredPayloadsArePastFromThenOnAndAListStaysTogether) {
  folder_.write("2024-04-30.json", payloadJson("before"));
  auto recorder = std::make_shared<Recorder>();
  manager().addSubscriber(recorder);
  // 1714608000 seconds is 2024-05-02 00:00:00 GMT, so both lists share the stem
  // "delivered-20240502T000000Z" and differ only in the numbers 000001 and 000002.
  // "2024-04-30.json" sorts before "delivered-", so the existing payload reads first.
  manager().deliver({payloadEnding("a", 1714608000), payloadEnding("b", 1714608000)});
  manager().deliver({payloadEnding("c", 1714608000)});
  manager().waitForDeliveries();

  std::vector<std::string> versions;
  for (const auto& p : manager().pastPayloads()) versions.push_back(p->latestApplicationVersion);
  EXPECT_EQ(versions, (std::vector<std::string>{"before", "a", "b", "c"}));
  // One file per delivered list, named by the end of its last payload; no temporary file left.
  EXPECT_EQ(filesIn(folder_.path()), (std::vector<std::filesystem::path>{"2024-04-30.json",
                                                                         "delivered-20240502T000000Z-000001.json",
                                                                         "delivered-20240502T000000Z-000002.json"}));
}

// Not a fixture test: it picks its own folder, one level deeper than any existing directory, so
// the first run's create_directories must make it.
TEST(MetricManagerRuns, ALaterRunReadsWhatAnEarlierOneDelivered) {
  const platform::testing::TempFolder folder;
  {
    platform::Environment earlier;  // a run of its own
    MetricManager::sharedManager().setPastPayloadsFolder(folder.path() / "container" / "MetricPayloads");
    MetricManager::sharedManager().addSubscriber(std::make_shared<Recorder>());
    MetricManager::sharedManager().deliver({payloadEnding("yesterday", 1714608000)});
    MetricManager::sharedManager().waitForDeliveries();
  }
  platform::Environment later;
  MetricManager::sharedManager().setPastPayloadsFolder(folder.path() / "container" / "MetricPayloads");
  const auto past = MetricManager::sharedManager().pastPayloads();
  ASSERT_EQ(past.size(), 1u);
  EXPECT_EQ(past[0]->latestApplicationVersion, "yesterday");
  // The end time comes back from the file in whole seconds, so it compares exactly.
  EXPECT_EQ(past[0]->timeStampEnd.timeIntervalSince1970(), 1714608000);
}

TEST_F(MetricManagerTest, WhatCannotBeWrittenIsStillPastInThisRun) {
  // A regular file named "blocked" stands where the folder should go, so creating the folder and
  // writing into it both fail.
  folder_.write("blocked", "a file where the folder should be");
  manager().setPastPayloadsFolder(folder_.path() / "blocked");
  manager().addSubscriber(std::make_shared<Recorder>());
  testing::internal::CaptureStderr();
  manager().deliver({payload("kept")});
  manager().waitForDeliveries();
  const std::string messages = testing::internal::GetCapturedStderr();
  const auto past = manager().pastPayloads();
  ASSERT_EQ(past.size(), 1u);
  EXPECT_EQ(past[0]->latestApplicationVersion, "kept");
  EXPECT_NE(messages.find("in memory only"), std::string::npos) << messages;

  // With no folder keepAsPast skips writing and keeps the list in memory, so the earlier "kept"
  // and "no folder" are both past.
  manager().setPastPayloadsFolder(std::nullopt);
  manager().deliver({payload("no folder")});
  manager().waitForDeliveries();
  EXPECT_EQ(manager().pastPayloads().size(), 2u);
}

TEST_F(MetricManagerTest, PayloadsWaitingForASubscriberAreNotPastYet) {
  manager().deliver({payload("waiting")});
  manager().waitForDeliveries();
  // A parked list is neither written nor kept in memory, so it is not past yet.
  EXPECT_TRUE(manager().pastPayloads().empty());
  manager().addSubscriber(std::make_shared<Recorder>());
  manager().waitForDeliveries();
  // Handed to the new subscriber, it is written to the folder and read back as past.
  EXPECT_EQ(manager().pastPayloads().size(), 1u);
}

}  // namespace
}  // namespace metrics

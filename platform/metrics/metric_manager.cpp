/*
 * Keeps metric payloads as JSON files in a folder and hands newly delivered lists to subscribers
 * on a serial delivery queue. deliver() queues deliverNow, which parks the list in waiting_ while
 * nobody subscribes; addSubscriber later sends those lists through deliver again. Otherwise each
 * still-registered subscriber is called, and keepAsPast then writes the list to a fresh numbered
 * file, or appends it to unwritten_ when no folder is set or the write fails. pastPayloads reads
 * the folder's files in name order and appends unwritten_. mutex_ guards the folder override,
 * subscribers_, waiting_ and unwritten_; subscriber calls and file I/O run without it.
 */
#include "platform/metrics/metric_manager.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <span>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>

#include "platform/base/shared_instances.h"
#include "platform/foundation/data_container.h"
#include "platform/foundation/data_write.h"
#include "platform/foundation/url.h"
#include "platform/metrics/metric_payload_json.h"

namespace metrics {

namespace {

constexpr const char* kDeliveryQueueName = "metrics.delivery";

// A folder that cannot be opened, such as a missing one, gives an empty list, and an iteration
// error ends the scan with what was found. A directory named "x.json", or an entry whose type
// cannot be read, is skipped. Sorting full paths in one folder gives file-name order.
std::vector<std::filesystem::path> payloadFiles(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code typeError;
    if (it->path().extension() == ".json" && it->is_regular_file(typeError)) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::optional<std::vector<MetricPayload>> readPayloads(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream content;
  // Reads the whole file as text; JSON and payload errors come back through payloadsFromJson's
  // message.
  if (!(in && content << in.rdbuf())) {
    error = "cannot be read";
    return std::nullopt;
  }
  return payloadsFromJson(content.str(), &error);
}

// "20261216T000000Z" for the end of the list's last payload.
std::string compactTime(const PayloadList& payloads) {
  using namespace std::chrono;
  // An empty list or a null last entry gives time 0, so "19700101T000000Z". Fractions of a second
  // are dropped: an end of 1714608000.7 becomes "20240502T000000Z".
  const double end = payloads.empty() || !payloads.back() ? 0 : payloads.back()->timeStampEnd.timeIntervalSince1970();
  const auto time = sys_seconds(seconds(static_cast<long long>(end)));
  const auto day = floor<days>(time);
  const year_month_day ymd(day);
  const hh_mm_ss clock(time - day);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d%02u%02uT%02lld%02lld%02lldZ", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<long long>(clock.hours().count()), static_cast<long long>(clock.minutes().count()),
                static_cast<long long>(clock.seconds().count()));
  return buffer;
}

// A file name in the folder that is not taken yet; numbered so that names sort in delivery order.
std::filesystem::path freshName(const std::filesystem::path& folder, const std::string& stem) {
  std::error_code error;
  // Counts up from 1 and takes the first name not present. Six zero-padded digits keep text order
  // equal to number order up to 999999, so later deliveries sort after earlier ones.
  for (int n = 1;; ++n) {
    char number[16];
    std::snprintf(number, sizeof number, "-%06d", n);
    auto candidate = folder / (stem + number + ".json");
    if (!std::filesystem::exists(candidate, error)) return candidate;
  }
}

}  // namespace

MetricManager::MetricManager() : delivery_(kDeliveryQueueName, dispatch::Priority::Utility) {}

MetricManager::~MetricManager() = default;

MetricManager& MetricManager::sharedManager() { return platform::SharedInstances::get<MetricManager>(); }

// The files are read without the lock; unwritten_ is appended afterwards, so in-memory payloads
// always come after every file's payloads.
PayloadList MetricManager::pastPayloads() const {
  const auto folder = pastPayloadsFolder();
  PayloadList payloads;
  if (folder) {
    for (const auto& file : payloadFiles(*folder)) {
      std::string error;
      if (auto read = readPayloads(file, error)) {
        for (auto& payload : *read) payloads.push_back(std::make_shared<const MetricPayload>(std::move(payload)));
      } else {
        std::cerr << "metrics: skipped past payload " << file << ": " << error << '\n';
      }
    }
  }
  std::lock_guard lock(mutex_);
  payloads.insert(payloads.end(), unwritten_.begin(), unwritten_.end());
  return payloads;
}

void MetricManager::addSubscriber(std::shared_ptr<MetricManagerSubscriber> subscriber) {
  if (!subscriber) return;
  std::vector<PayloadList> waiting;
  {
    std::lock_guard lock(mutex_);
    // The duplicate check and the hand-over of waiting_ happen under the same lock, so only the
    // first subscriber takes the parked lists; a later one finds waiting_ empty.
    if (std::find(subscribers_.begin(), subscribers_.end(), subscriber) != subscribers_.end()) return;
    subscribers_.push_back(std::move(subscriber));
    waiting.swap(waiting_);
  }
  // Sent back through the queue rather than delivered here, so they reach subscribers on the
  // delivery thread and are then written as past like any other list.
  for (auto& payloads : waiting) deliver(std::move(payloads));
}

void MetricManager::removeSubscriber(const std::shared_ptr<MetricManagerSubscriber>& subscriber) {
  // Declared before the lock guard, so it is destroyed after the mutex is released and the
  // subscriber's destructor never runs under the lock.
  std::shared_ptr<MetricManagerSubscriber> removed;  // released outside the lock
  std::lock_guard lock(mutex_);
  auto found = std::find(subscribers_.begin(), subscribers_.end(), subscriber);
  if (found == subscribers_.end()) return;
  removed = std::move(*found);
  subscribers_.erase(found);
}

void MetricManager::setPastPayloadsFolder(std::optional<std::filesystem::path> folder) {
  std::lock_guard lock(mutex_);
  folder_ = std::move(folder);
  // The flag tells an override to no folder (nullopt) apart from no override at all; once set, the
  // data container is never consulted again.
  folderOverridden_ = true;
}

std::optional<std::filesystem::path> MetricManager::pastPayloadsFolder() const {
  {
    std::lock_guard lock(mutex_);
    // A nullopt override means no folder: keepAsPast then keeps every list in memory and
    // pastPayloads reads no files.
    if (folderOverridden_) return folder_;
  }
  // Read on every call: the application loop chooses the container before launch.
  return foundation::DataContainer::shared().path() / kPayloadFolderName;
}

void MetricManager::deliver(PayloadList payloads) {
  delivery_.async([this, payloads = std::move(payloads)] { deliverNow(payloads); });
}

void MetricManager::waitForDeliveries() {
  // Called from a task already on the delivery queue, a synchronous wait on that same queue could
  // not finish, so it returns at once.
  if (delivery_.isCurrent()) return;
  // The queue is serial, so this empty task runs only after every task queued before it.
  delivery_.sync([] {});
}

std::size_t MetricManager::subscriberCount() const {
  std::lock_guard lock(mutex_);
  return subscribers_.size();
}

bool MetricManager::isSubscribed(const MetricManagerSubscriber* subscriber) const {
  std::lock_guard lock(mutex_);
  return std::any_of(subscribers_.begin(), subscribers_.end(), [&](const auto& s) { return s.get() == subscriber; });
}

void MetricManager::deliverNow(const PayloadList& payloads) {
  std::vector<std::shared_ptr<MetricManagerSubscriber>> subscribers;
  {
    std::lock_guard lock(mutex_);
    if (subscribers_.empty()) {
      // Parked lists are neither written nor in unwritten_, so they are not past until a
      // subscriber has received them.
      waiting_.push_back(payloads);
      return;
    }
    // Copies the shared pointers, so each subscriber stays alive through its call even if removed
    // meanwhile.
    subscribers = subscribers_;
  }
  // Called without the lock, so that a subscriber may add or remove subscribers.
  for (const auto& subscriber : subscribers) {
    // Checked again before each call: a subscriber removed by an earlier one in this loop is
    // skipped for this list.
    if (isSubscribed(subscriber.get())) subscriber->didReceiveMetricPayloads(payloads);
  }
  keepAsPast(payloads);
}

void MetricManager::keepAsPast(const PayloadList& payloads) {
  if (payloads.empty()) return;
  if (const auto folder = pastPayloadsFolder()) {
    std::error_code created;
    // A failure here is not reported on its own; it shows up as the write failure below, as when a
    // file stands where the folder should be.
    std::filesystem::create_directories(*folder, created);
    const auto file = freshName(*folder, "delivered-" + compactTime(payloads));
    const std::string text = payloadsToJson(payloads);
    // writeData takes a URL, so the absolute path becomes a file URL; if that cannot be parsed,
    // the result is an EINVAL failure like a failed write.
    const auto url = foundation::Url::parse(foundation::fileUrlForPath(std::filesystem::absolute(file)));
    const auto failure =
        url ? foundation::writeData(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), *url,
                                    foundation::WritingOptions::Atomic)
            : std::optional<foundation::WriteError>(foundation::WriteError{EINVAL, "no file URL for " + file.string()});
    if (!failure) return;
    std::cerr << "metrics: kept the delivered payloads in memory only: " << failure->message << '\n';
  }
  // Reached when there is no folder or the write failed; these payloads are returned by
  // pastPayloads for the rest of the run.
  std::lock_guard lock(mutex_);
  unwritten_.insert(unwritten_.end(), payloads.begin(), payloads.end());
}

}  // namespace metrics

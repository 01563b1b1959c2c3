#include "platform/metrics/metric_manager.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>

#include "platform/base/shared_instances.h"
#include "platform/foundation/data_container.h"
#include "platform/metrics/metric_payload_json.h"

namespace metrics {

namespace {

constexpr const char* kDeliveryQueueName = "metrics.delivery";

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

std::optional<MetricPayload> readPayload(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream content;
  if (!(in && content << in.rdbuf())) {
    error = "cannot be read";
    return std::nullopt;
  }
  return payloadFromJson(content.str(), &error);
}

}  // namespace

MetricManager::MetricManager() : delivery_(kDeliveryQueueName, dispatch::Priority::Utility) {}

MetricManager::~MetricManager() = default;

MetricManager& MetricManager::sharedManager() { return platform::SharedInstances::get<MetricManager>(); }

PayloadList MetricManager::pastPayloads() const {
  const auto folder = pastPayloadsFolder();
  PayloadList payloads;
  if (!folder) return payloads;
  for (const auto& file : payloadFiles(*folder)) {
    std::string error;
    if (auto payload = readPayload(file, error)) {
      payloads.push_back(std::make_shared<const MetricPayload>(std::move(*payload)));
    } else {
      std::cerr << "metrics: skipped past payload " << file << ": " << error << '\n';
    }
  }
  return payloads;
}

void MetricManager::addSubscriber(std::shared_ptr<MetricManagerSubscriber> subscriber) {
  if (!subscriber) return;
  std::vector<PayloadList> waiting;
  {
    std::lock_guard lock(mutex_);
    if (std::find(subscribers_.begin(), subscribers_.end(), subscriber) != subscribers_.end()) return;
    subscribers_.push_back(std::move(subscriber));
    waiting.swap(waiting_);
  }
  for (auto& payloads : waiting) deliver(std::move(payloads));
}

void MetricManager::removeSubscriber(const std::shared_ptr<MetricManagerSubscriber>& subscriber) {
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
  folderOverridden_ = true;
}

std::optional<std::filesystem::path> MetricManager::pastPayloadsFolder() const {
  {
    std::lock_guard lock(mutex_);
    if (folderOverridden_) return folder_;
  }
  // Read on every call: the application loop chooses the container before launch.
  return foundation::DataContainer::shared().path() / kPayloadFolderName;
}

void MetricManager::deliver(PayloadList payloads) {
  delivery_.async([this, payloads = std::move(payloads)] { deliverNow(payloads); });
}

void MetricManager::waitForDeliveries() {
  if (delivery_.isCurrent()) return;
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
      waiting_.push_back(payloads);
      return;
    }
    subscribers = subscribers_;
  }
  // Called without the lock, so that a subscriber may add or remove subscribers.
  for (const auto& subscriber : subscribers) {
    if (isSubscribed(subscriber.get())) subscriber->didReceiveMetricPayloads(payloads);
  }
}

}  // namespace metrics

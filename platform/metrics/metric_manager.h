#pragma once

// The shared metric manager: the payloads gathered before this launch, and delivery of new ones to
// subscribers on a delivery thread of its own. Every function may be called from any thread.
//
// Past payloads are the JSON files ("*.json", in file-name order) of a folder in the data
// container, each holding one payload or a list of them; a file that is not a payload (or a list
// of them) is skipped with a message on stderr. New payloads come in through deliver(), the
// stand-in's control interface; like the platform, the manager keeps what arrives while nobody
// subscribes and hands it to the first subscriber that comes. What it has handed out is past from
// then on, as on the platform: each delivered list is written to the folder as one file, atomically
// ("delivered-<end of its last payload>-<number>.json"), so that later reads and later runs find it; a
// list that cannot be written is kept in memory for this run, with a message on stderr.

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/dispatch/serial_queue.h"
#include "platform/metrics/metric_manager_subscriber.h"
#include "platform/metrics/metric_payload.h"

namespace metrics {

class MetricManager {
 public:
  // The folder of past payloads inside the application's data container.
  static constexpr const char* kPayloadFolderName = "MetricPayloads";

  MetricManager();
  ~MetricManager();
  MetricManager(const MetricManager&) = delete;
  MetricManager& operator=(const MetricManager&) = delete;

  static MetricManager& sharedManager();

  // Read afresh from the folder on every call, then what could not be written there.
  PayloadList pastPayloads() const;

  // The manager keeps its subscribers alive until they are removed. Adding one twice keeps one
  // registration; removing one that is not registered does nothing.
  void addSubscriber(std::shared_ptr<MetricManagerSubscriber> subscriber);
  void removeSubscriber(const std::shared_ptr<MetricManagerSubscriber>& subscriber);

  // Control interface.
  // Overrides the data container's folder; nothing goes back to it.
  void setPastPayloadsFolder(std::optional<std::filesystem::path> folder);
  std::optional<std::filesystem::path> pastPayloadsFolder() const;
  // Hands the list to every subscriber on the delivery thread, later. A subscriber removed before
  // its turn is not called. With no subscriber the list waits for the first one to be added.
  void deliver(PayloadList payloads);
  // Returns once every delivery queued before the call has been handed out.
  void waitForDeliveries();
  std::size_t subscriberCount() const;

 private:
  bool isSubscribed(const MetricManagerSubscriber* subscriber) const;
  void deliverNow(const PayloadList& payloads);
  void keepAsPast(const PayloadList& payloads);

  mutable std::mutex mutex_;
  std::optional<std::filesystem::path> folder_;
  bool folderOverridden_ = false;
  std::vector<std::shared_ptr<MetricManagerSubscriber>> subscribers_;
  std::vector<PayloadList> waiting_;  // delivered while nobody subscribed
  PayloadList unwritten_;              // delivered, but the folder could not take them
  // Last, so that it is destroyed first: deliveries still queued finish while the rest is intact.
  dispatch::SerialQueue delivery_;
};

}  // namespace metrics

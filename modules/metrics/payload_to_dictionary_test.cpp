/*
 * Checks payloadToDictionary against payloads parsed from JSON text. Each case appends its
 * sections to the three required members and converts the payload. It then compares the whole
 * record, its key order, and that no value is null. The parameterised table walks section
 * presence, rounding edges and unit conversions. Separate tests cover a NaN foreground time,
 * independence from the local time zone, and repeatable output for the same payload.
 */
#include "modules/metrics/payload_to_dictionary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "platform/metrics/metric_payload_json.h"

namespace devicemetrics {
namespace {

using framework::Record;

// Required members put in front of every case; their converted forms are what requiredKeys()
// returns.
constexpr const char* kRequired =
    R"json("timeStampBegin": "2024-05-01 00:00:00 +0000", "timeStampEnd": "2024-05-02 13:45:07", "appVersion": "417")json";

Record requiredKeys() { return {{"begin", "2024-05-01T00:00:00Z"}, {"end", "2024-05-02T13:45:07Z"}, {"app_build", "417"}}; }

// Starts from the required keys and appends the case's keys after them, matching the order in
// which the conversion sets them.
Record withKeys(std::initializer_list<Record::Entry> more) {
  Record record = requiredKeys();
  for (const auto& [key, value] : more) record.set(key, value);
  return record;
}

// A parse failure is recorded as a test failure carrying the parser's message. An empty payload is
// then converted instead, so the case still runs to its checks.
metrics::MetricPayload parse(const std::string& sections) {
  std::string error;
  const auto payload = metrics::payloadFromJson(std::string("{") + kRequired + sections + "}", &error);
  if (!payload) ADD_FAILURE() << error;
  return payload.value_or(metrics::MetricPayload{});
}

// Key names in record order, so the order can be checked apart from the equality check.
std::vector<std::string> keys(const Record& record) {
  std::vector<std::string> result;
  for (const auto& entry : record) result.push_back(entry.first);
  return result;
}

struct RecordCase {
  std::string name;
  std::string sections;  // JSON members after the required ones, each with a leading comma
  Record expected;       // in the order the keys are added
};

class PayloadToDictionary : public ::testing::TestWithParam<RecordCase> {};

TEST_P(PayloadToDictionary, GivesTheRecord) {
  const auto record = payloadToDictionary(parse(GetParam().sections));
  EXPECT_EQ(record, GetParam().expected) << framework::toJson(record);
  EXPECT_EQ(keys(record), keys(GetParam().expected));
  // No conversion writes a null value; a missing section leaves its key out instead.
  for (const auto& [key, value] : record) EXPECT_FALSE(value.isNull()) << key;
}

// 0.4 s of foreground, which rounds to 0, and 90 min of background, which gives 5400.
constexpr const char* kTimes =
    R"json(, "applicationTimeMetrics": {"cumulativeForegroundTime": "0.4 sec", "cumulativeBackgroundTime": "90 min"})json";

// In EverySection, CPU 90000 ms is 90 s, and 90 / 1800 * 3600 = 180 per hour; GPU 2 min is 120 s,
// giving 240; 20,000 kB is 20 MB; hangs are 1 s x 2 + 3 s x 1 = 5. The half cases show whole()
// rounding half away from zero after conversion: 500 ms is 0.5 s and gives 1, and 1,500,000 B is
// 1.5 MB and gives 2. With no time section, or with zero foreground, no ratio key appears. Hang
// histograms are given both as a keyed object and as an array.
INSTANTIATE_TEST_SUITE_P(
    Payloads, PayloadToDictionary,
    ::testing::Values(
        RecordCase{"OnlyRequiredKeys", "", requiredKeys()},
        RecordCase{"EverySection",
                   R"json(, "metaData": {"deviceType": "Handset15,2", "osVersion": "17.4 (21E219)"},
                      "applicationTimeMetrics": {"cumulativeForegroundTime": "1,800 sec", "cumulativeBackgroundTime": "1 hr"},
                      "cpuMetrics": {"cumulativeCPUTime": "90000 ms"},
                      "gpuMetrics": {"cumulativeGPUTime": "2 min"},
                      "animationMetrics": {"scrollHitchTimeRatio": "0.125 ms per s"},
                      "displayMetrics": {"averagePixelLuminance": {"averageValue": "50.75 apl"}},
                      "memoryMetrics": {"peakMemoryUsage": "20,000 kB"},
                      "networkTransferMetrics": {"cumulativeCellularDownload": "1,048,576 B", "cumulativeCellularUpload": "1 MiB",
                                                 "cumulativeWifiDownload": "1.5 GB", "cumulativeWifiUpload": "12 Mb"},
                      "applicationResponsivenessMetrics": {"histogrammedAppHangTime": {"histogramValue": {
                        "0": {"bucketStart": "1 sec", "bucketEnd": "2 sec", "bucketCount": 2},
                        "1": {"bucketStart": "3 sec", "bucketEnd": "4 sec", "bucketCount": 1}}}})json",
                   withKeys({{"device_type", "Handset15,2"},
                             {"os_version", "17.4 (21E219)"},
                             {"foreground_s", 1800.0},
                             {"background_s", 3600.0},
                             {"cpu_s", 90.0},
                             {"cpu_s_per_foreground_h", 180.0},
                             {"gpu_s", 120.0},
                             {"gpu_s_per_foreground_h", 240.0},
                             {"scroll_hitch_ratio", 0.125},
                             {"avg_pixel_luminance", 50.75},
                             {"peak_memory_mb", 20.0},
                             {"cellular_down_mb", 1.0},
                             {"cellular_up_mb", 1.0},
                             {"wifi_down_mb", 1500.0},
                             {"wifi_up_mb", 2.0},
                             {"hang_s", 5.0}})},
        RecordCase{"NoMetadata", R"json(, "cpuMetrics": {"cumulativeCPUTime": "4 sec"})json", withKeys({{"cpu_s", 4.0}})},
        RecordCase{"CpuWithoutApplicationTime", R"json(, "cpuMetrics": {"cumulativeCPUTime": "2 sec"}, "gpuMetrics": {"cumulativeGPUTime": "1 sec"})json",
                   withKeys({{"cpu_s", 2.0}, {"gpu_s", 1.0}})},
        RecordCase{"ForegroundExactlyZero",
                   R"json(, "applicationTimeMetrics": {"cumulativeForegroundTime": "0 sec", "cumulativeBackgroundTime": "5 sec"},
                      "cpuMetrics": {"cumulativeCPUTime": "2 sec"}, "gpuMetrics": {"cumulativeGPUTime": "1 sec"})json",
                   withKeys({{"foreground_s", 0.0}, {"background_s", 5.0}, {"cpu_s", 2.0}, {"gpu_s", 1.0}})},
        RecordCase{"RatioFromUnroundedForeground", std::string(kTimes) + R"json(, "cpuMetrics": {"cumulativeCPUTime": "0.1 sec"})json",
                   withKeys({{"foreground_s", 0.0}, {"background_s", 5400.0}, {"cpu_s", 0.0}, {"cpu_s_per_foreground_h", 900.0}})},
        RecordCase{"RatioRoundedAfterMultiplying",
                   // 1.4 s in 3 s is 1680 s per hour; rounded seconds would give 1200.
                   R"json(, "applicationTimeMetrics": {"cumulativeForegroundTime": "3 sec", "cumulativeBackgroundTime": "0 sec"},
                      "gpuMetrics": {"cumulativeGPUTime": "1.4 sec"})json",
                   withKeys({{"foreground_s", 3.0}, {"background_s", 0.0}, {"gpu_s", 1.0}, {"gpu_s_per_foreground_h", 1680.0}})},
        RecordCase{"HalfSecondRoundsUp", R"json(, "cpuMetrics": {"cumulativeCPUTime": "2.5 sec"})json", withKeys({{"cpu_s", 3.0}})},
        RecordCase{"JustBelowHalfRoundsDown", R"json(, "cpuMetrics": {"cumulativeCPUTime": "2.49 sec"})json", withKeys({{"cpu_s", 2.0}})},
        RecordCase{"HalfAwayFromZeroWhenNegative", R"json(, "cpuMetrics": {"cumulativeCPUTime": "-2.5 sec"})json", withKeys({{"cpu_s", -3.0}})},
        RecordCase{"HalfInOtherUnit", R"json(, "gpuMetrics": {"cumulativeGPUTime": "500 ms"})json", withKeys({{"gpu_s", 1.0}})},
        RecordCase{"DecimalMegabyteHalf", R"json(, "memoryMetrics": {"peakMemoryUsage": "1,500,000 B"})json",
                   withKeys({{"peak_memory_mb", 2.0}})},
        RecordCase{"DecimalMegabyteBelowHalf", R"json(, "memoryMetrics": {"peakMemoryUsage": "1499999 B"})json",
                   withKeys({{"peak_memory_mb", 1.0}})},
        RecordCase{"HangsCountWithBucketStart",
                   R"json(, "applicationResponsivenessMetrics": {"histogrammedAppHangTime": {"histogramValue": [
                        {"bucketStart": "250 ms", "bucketEnd": "500 ms", "bucketCount": 3},
                        {"bucketStart": "500 ms", "bucketEnd": "750 ms", "bucketCount": 1}]}})json",
                   withKeys({{"hang_s", 1.0}})},
        RecordCase{"HistogramWithoutBuckets",
                   R"json(, "applicationResponsivenessMetrics": {"histogrammedAppHangTime": {"histogramValue": {}}})json",
                   withKeys({{"hang_s", 0.0}})},
        RecordCase{"ResponsivenessWithoutHistogram", R"json(, "applicationResponsivenessMetrics": {})json", requiredKeys()},
        RecordCase{"FractionsKept",
                   R"json(, "animationMetrics": {"scrollHitchTimeRatio": "0.0123 ms per s"},
                      "displayMetrics": {"averagePixelLuminance": {"averageValue": "49.5 apl"}})json",
                   withKeys({{"scroll_hitch_ratio", 0.0123}, {"avg_pixel_luminance", 49.5}})},
        RecordCase{"DisplayWithoutLuminance", R"json(, "displayMetrics": {})json", requiredKeys()}),
    [](const auto& info) { return info.param.name; });

// A NaN foreground survives rounding as NaN in foreground_s. Since NaN > 0 is false, the CPU ratio
// is left out while cpu_s is still written.
TEST(PayloadToDictionaryRatios, ForegroundThatIsNotANumberGivesNoRatio) {
  const auto record = payloadToDictionary(parse(
      R"json(, "applicationTimeMetrics": {"cumulativeForegroundTime": "nan sec", "cumulativeBackgroundTime": "5 sec"},
         "cpuMetrics": {"cumulativeCPUTime": "2 sec"})json"));
  EXPECT_TRUE(std::isnan(record.find("foreground_s")->asNumber()));
  EXPECT_EQ(record.find("cpu_s")->asNumber(), 2.0);
  EXPECT_FALSE(record.contains("cpu_s_per_foreground_h"));
}

TEST(PayloadToDictionaryTimes, MidnightGmtWhateverTheLocalZone) {
  // The previous TZ is saved and then restored, or unset if it was absent, before any expectation
  // runs, so a failing check cannot leave the zone changed for later tests.
  const char* before = std::getenv("TZ");
  const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
  setenv("TZ", "America/Los_Angeles", 1);
  // tzset() makes the C library reread TZ after the change.
  tzset();
  // Converted while a zone other than GMT is active; the begin text must still be the GMT form
  // ending in Z.
  const auto record = payloadToDictionary(parse(""));
  if (saved) {
    setenv("TZ", saved->c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
  EXPECT_EQ(record.find("begin")->asString(), "2024-05-01T00:00:00Z");
}

// The same payload converted twice must give equal records, including the per-hour ratio computed
// from a sub-second foreground time.
TEST(PayloadToDictionaryTimes, TwoConversionsGiveEqualRecords) {
  const auto payload = parse(std::string(kTimes) + R"json(, "cpuMetrics": {"cumulativeCPUTime": "0.1 sec"})json");
  EXPECT_EQ(payloadToDictionary(payload), payloadToDictionary(payload));
}

}  // namespace
}  // namespace devicemetrics

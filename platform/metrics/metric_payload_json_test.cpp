/*
 * Checks the metric payload reader and writer against hand-written texts: one payload with every
 * section, payloads with sections left out, both histogram forms, time offsets, files that hold
 * one payload or a list, and a write-then-read round trip. Refusals all go through one
 * parameterised test, which asks only for a missing payload and a non-empty reason. Cases of the
 * same shape are built by joining strings around fixed prefixes, so the JSON under test can be
 * read in the test itself.
 */
#include "platform/metrics/metric_payload_json.h"

#include <gtest/gtest.h>

#include <string>

namespace metrics {
namespace {

using foundation::UnitDuration;
using foundation::UnitInformationStorage;

// Carries one value of each kind the reader handles: a begin time with " +0000", an end time with
// no offset, grouped digits ("1,200 sec", "20,000 kB"), several scales of one dimension, free-form
// units ("ms per s", "apl") and a keyed histogram whose keys are out of numeric order.
// regionFormat, sampleCount and cumulativeBackgroundAudioTime are in the text but are not checked
// below.
constexpr const char* kFullPayload = R"json({
  "timeStampBegin": "2024-05-01 00:00:00 +0000",
  "timeStampEnd": "2024-05-01 23:59:00",
  "appVersion": "42",
  "metaData": {"deviceType": "Handset15,2", "osVersion": "17.4 (21E219)", "regionFormat": "GB"},
  "applicationTimeMetrics": {"cumulativeForegroundTime": "1,200 sec", "cumulativeBackgroundTime": "30 min",
                             "cumulativeBackgroundAudioTime": "0 sec"},
  "cpuMetrics": {"cumulativeCPUTime": "2.5 sec", "cumulativeCPUInstructions": "100 kiloinstructions"},
  "gpuMetrics": {"cumulativeGPUTime": "1500 ms"},
  "animationMetrics": {"scrollHitchTimeRatio": "0.125 ms per s"},
  "displayMetrics": {"averagePixelLuminance": {"averageValue": "50.5 apl", "sampleCount": 10}},
  "memoryMetrics": {"peakMemoryUsage": "20,000 kB", "averageSuspendedMemory": {"averageValue": "1 MB"}},
  "networkTransferMetrics": {"cumulativeCellularDownload": "1 MB", "cumulativeCellularUpload": "2 KiB",
                             "cumulativeWifiDownload": "3 GB", "cumulativeWifiUpload": "8 bit"},
  "applicationResponsivenessMetrics": {"histogrammedAppHangTime": {"histogramNumBuckets": 3, "histogramValue": {
    "0": {"bucketStart": "0 ms", "bucketEnd": "100 ms", "bucketCount": 5},
    "10": {"bucketStart": "1000 ms", "bucketEnd": "1100 ms", "bucketCount": 1},
    "2": {"bucketStart": "200 ms", "bucketEnd": "300 ms", "bucketCount": 2}}}}
})json";

TEST(PayloadFromJson, ReadsEverySection) {
  std::string error;
  const auto payload = payloadFromJson(kFullPayload, &error);
  ASSERT_TRUE(payload) << error;
  // The begin time carries " +0000", so it gives the same second count as the bare time in the
  // TimeOffset cases.
  EXPECT_EQ(payload->timeStampBegin.timeIntervalSince1970(), 1714521600);
  // The end time has no offset and is read as GMT, 23 h 59 min after the begin: 23 × 3600 + 59 ×
  // 60 = 86340 seconds.
  EXPECT_EQ(payload->timeStampEnd.timeIntervalSince1970(), 1714521600 + 86340);
  // The JSON key "appVersion" fills latestApplicationVersion.
  EXPECT_EQ(payload->latestApplicationVersion, "42");
  // The expected value names only the device type and the OS version text; regionFormat is not
  // among them.
  EXPECT_EQ(payload->metaData, (MetaData{"Handset15,2", "17.4 (21E219)"}));
  ASSERT_TRUE(payload->applicationTimeMetrics);
  // "1,200 sec" reads as 1200 seconds: the comma groups digits and is not a decimal mark. Each
  // expected measurement uses the unit its text names.
  EXPECT_EQ(payload->applicationTimeMetrics->cumulativeForegroundTime, Duration(1200, UnitDuration::seconds()));
  EXPECT_EQ(payload->applicationTimeMetrics->cumulativeBackgroundTime, Duration(30, UnitDuration::minutes()));
  EXPECT_EQ(payload->cpuMetrics->cumulativeCPUTime, Duration(2.5, UnitDuration::seconds()));
  EXPECT_EQ(payload->gpuMetrics->cumulativeGPUTime, Duration(1500, UnitDuration::milliseconds()));
  // A unit outside the duration and storage dimensions gives an OtherMeasurement that keeps the
  // unit text as written.
  EXPECT_EQ(payload->animationMetrics->scrollHitchTimeRatio, OtherMeasurement(0.125, foundation::Unit("ms per s")));
  ASSERT_TRUE(payload->displayMetrics && payload->displayMetrics->averagePixelLuminance);
  EXPECT_EQ(payload->displayMetrics->averagePixelLuminance->averageMeasurement,
            OtherMeasurement(50.5, foundation::Unit("apl")));
  EXPECT_EQ(payload->memoryMetrics->peakMemoryUsage, InformationStorage(20000, UnitInformationStorage::kilobytes()));
  const auto& network = *payload->networkTransferMetrics;
  EXPECT_EQ(network.cumulativeCellularDownload, InformationStorage(1, UnitInformationStorage::megabytes()));
  EXPECT_EQ(network.cumulativeCellularUpload, InformationStorage(2, UnitInformationStorage::kibibytes()));
  EXPECT_EQ(network.cumulativeWifiDownload, InformationStorage(3, UnitInformationStorage::gigabytes()));
  EXPECT_EQ(network.cumulativeWifiUpload, InformationStorage(8, UnitInformationStorage::bits()));
  ASSERT_TRUE(payload->applicationResponsivenessMetrics->histogrammedApplicationHangTime);
  const auto& buckets = payload->applicationResponsivenessMetrics->histogrammedApplicationHangTime->bucketEnumerator();
  // Keyed buckets follow their index as a number: 0, 2, 10.
  ASSERT_EQ(buckets.size(), 3u);
  // buckets[0] comes from key "0", with count 5.
  EXPECT_EQ(buckets[0].bucketCount, 5);
  // buckets[1] comes from key "2", which a plain text sort would put after "10".
  EXPECT_EQ(buckets[1].bucketStart, Duration(200, UnitDuration::milliseconds()));
  // buckets[2] comes from key "10", the bucket that ends at 1100 ms.
  EXPECT_EQ(buckets[2].bucketEnd, Duration(1100, UnitDuration::milliseconds()));
}

TEST(PayloadFromJson, AbsentSectionsStayAbsent) {
  // Both sections are empty objects. Their members are optional, so an empty object still counts
  // as a complete section.
  const auto payload = payloadFromJson(R"({"timeStampBegin": "2024-05-01 00:00:00", "timeStampEnd": "2024-05-02 00:00:00",
    "appVersion": "1", "displayMetrics": {}, "applicationResponsivenessMetrics": {}})");
  ASSERT_TRUE(payload);
  // Sections missing from the text stay unset and are not filled with defaults.
  EXPECT_FALSE(payload->metaData);
  EXPECT_FALSE(payload->applicationTimeMetrics);
  EXPECT_FALSE(payload->cpuMetrics);
  EXPECT_FALSE(payload->gpuMetrics);
  EXPECT_FALSE(payload->animationMetrics);
  EXPECT_FALSE(payload->memoryMetrics);
  EXPECT_FALSE(payload->networkTransferMetrics);
  ASSERT_TRUE(payload->displayMetrics);
  EXPECT_FALSE(payload->displayMetrics->averagePixelLuminance);
  ASSERT_TRUE(payload->applicationResponsivenessMetrics);
  EXPECT_FALSE(payload->applicationResponsivenessMetrics->histogrammedApplicationHangTime);
}

TEST(PayloadFromJson, GroupedAndPlainDigitsReadAlike) {
  // Builds a payload whose only section is memoryMetrics with the given text. Begin and end are
  // the same instant, and the reader accepts that.
  const auto read = [](const std::string& memory) {
    return payloadFromJson(R"({"timeStampBegin": "2024-05-01 00:00:00", "timeStampEnd": "2024-05-01 00:00:00",
      "appVersion": "1", "memoryMetrics": {"peakMemoryUsage": ")" + memory + R"("}})");
  };
  const auto grouped = read("20,000 kB");
  ASSERT_TRUE(grouped);
  // Whole optional payloads are compared, so the grouped text must give exactly the value of the
  // plain one.
  EXPECT_EQ(grouped, read("20000 kB"));
}

TEST(PayloadFromJson, HistogramMayBeAList) {
  // No histogramNumBuckets is given; a list of buckets is accepted without it.
  const auto payload = payloadFromJson(R"({"timeStampBegin": "2024-05-01 00:00:00", "timeStampEnd": "2024-05-01 00:00:00",
    "appVersion": "1", "applicationResponsivenessMetrics": {"histogrammedAppHangTime": {"histogramValue": [
      {"bucketStart": "250 ms", "bucketEnd": "500 ms", "bucketCount": 3},
      {"bucketStart": "500 ms", "bucketEnd": "750 ms", "bucketCount": 1}]}}})");
  ASSERT_TRUE(payload);
  // Reads the buckets field directly; buckets from a list keep the list's order.
  const auto& buckets = payload->applicationResponsivenessMetrics->histogrammedApplicationHangTime->buckets;
  ASSERT_EQ(buckets.size(), 2u);
  EXPECT_EQ(buckets[0].bucketCount, 3);
  EXPECT_EQ(buckets[1].bucketStart, Duration(500, UnitDuration::milliseconds()));
}

struct OffsetCase {
  std::string name;
  std::string time;
};

// Each OffsetCase is one begin time; its name becomes the test name suffix through the lambda at
// the end of the instantiation.
class TimeOffset : public ::testing::TestWithParam<OffsetCase> {};

// Every one of these is 2024-05-01 00:00:00 GMT.
TEST_P(TimeOffset, IsTheSameInstant) {
  std::string error;
  // Only timeStampBegin varies. End and version are fixed and valid, so any refusal comes from the
  // begin time.
  const auto payload = payloadFromJson(
      R"({"timeStampBegin": ")" + GetParam().time + R"(", "timeStampEnd": "2024-05-02 00:00:00", "appVersion": "1"})",
      &error);
  ASSERT_TRUE(payload) << error;
  EXPECT_EQ(payload->timeStampBegin.timeIntervalSince1970(), 1714521600);
}

// The offset is taken off the local time: "05:30:00 +0530" minus 5 h 30 min is 00:00 GMT, and
// "2024-04-30 16:00:00 -0800" plus 8 h moves into May 1st. "-0000" is read like "+0000", and
// "+1400" is still in range.
INSTANTIATE_TEST_SUITE_P(Offsets, TimeOffset,
                         ::testing::Values(OffsetCase{"None", "2024-05-01 00:00:00"},
                                           OffsetCase{"Gmt", "2024-05-01 00:00:00 +0000"},
                                           OffsetCase{"NegativeZero", "2024-05-01 00:00:00 -0000"},
                                           OffsetCase{"India", "2024-05-01 05:30:00 +0530"},
                                           OffsetCase{"Pacific", "2024-04-30 16:00:00 -0800"},
                                           OffsetCase{"Kiribati", "2024-05-01 14:00:00 +1400"},
                                           OffsetCase{"Nepal", "2024-05-01 05:45:00 +0545"}),
                         [](const auto& info) { return info.param.name; });

TEST(PayloadsFromJson, AFileHoldsOnePayloadOrAListOfThem) {
  // `one` ends just after the opening quote of appVersion's value, so item() closes the text with
  // the version, a quote and the final brace.
  const std::string one = R"({"timeStampBegin": "2024-05-01 00:00:00", "timeStampEnd": "2024-05-02 00:00:00", "appVersion": ")";
  auto item = [&](const std::string& version) { return one + version + "\"}"; };
  std::string error;
  // A bare object is read as a list of one.
  const auto single = payloadsFromJson(item("1"), &error);
  ASSERT_TRUE(single) << error;
  ASSERT_EQ(single->size(), 1u);

  const auto list = payloadsFromJson("[" + item("1") + ", " + item("2") + ", " + item("3") + "]", &error);
  ASSERT_TRUE(list) << error;
  ASSERT_EQ(list->size(), 3u);
  // List order is kept, so the third item is the one with version "3".
  EXPECT_EQ((*list)[2].latestApplicationVersion, "3");

  // An empty list is a success with no payloads, not a refusal.
  const auto empty = payloadsFromJson("[]", &error);
  ASSERT_TRUE(empty) << error;
  EXPECT_TRUE(empty->empty());

  // One bad payload spoils the file, and the message says which.
  EXPECT_FALSE(payloadsFromJson("[" + item("1") + ", {\"appVersion\": \"2\"}]", &error));
  // rfind from position 0 can match only at the start, so this checks that the reason begins with
  // "payload 2: ". Items are counted from 1, and the second item has neither time.
  EXPECT_EQ(error.rfind("payload 2: ", 0), 0u) << error;
  // A list element that is not an object (7) is refused too.
  EXPECT_FALSE(payloadsFromJson("[" + item("1") + ", 7]", &error));
  // The single-payload reader takes no list.
  EXPECT_FALSE(payloadFromJson("[" + item("1") + "]", &error));
}

TEST(PayloadsToJson, ReadsBackAsEqualPayloads) {
  const auto full = payloadFromJson(kFullPayload);
  ASSERT_TRUE(full);
  MetricPayload bare;
  // -86399 seconds is one second into 1969-12-31 GMT. The writer must round this negative instant
  // down to that day.
  bare.timeStampBegin = foundation::Date::fromTimeIntervalSince1970(-86399);  // before 1970
  bare.timeStampEnd = foundation::Date::fromTimeIntervalSince1970(1714521600);
  // The quotes inside the version check the writer's JSON escaping.
  bare.latestApplicationVersion = "1.0 \"beta\"";
  // An empty display section, and a responsiveness section that holds an empty histogram, must
  // both come back present rather than absent.
  bare.displayMetrics = DisplayMetrics{};
  bare.applicationResponsivenessMetrics = ApplicationResponsivenessMetrics{Histogram{}};
  // As a double, 0.1 + 0.2 is not exactly 0.3, so this passes only if the written number reads
  // back to the same value.
  bare.cpuMetrics = CpuMetrics{Duration(0.1 + 0.2, UnitDuration::microseconds())};
  // The payload read from kFullPayload is written and read again, so its grouped digits and keyed
  // buckets come back in the writer's plain-number and list forms.
  const PayloadList list{std::make_shared<const MetricPayload>(*full), std::make_shared<const MetricPayload>(bare)};

  std::string error;
  // The round trip goes through the text alone; the read payloads are compared by value with the
  // originals.
  const auto read = payloadsFromJson(payloadsToJson(list), &error);
  ASSERT_TRUE(read) << error;
  ASSERT_EQ(read->size(), 2u);
  EXPECT_EQ((*read)[0], *full);
  EXPECT_EQ((*read)[1], bare);
}

struct MalformedCase {
  std::string name;
  std::string json;
};

class MalformedPayload : public ::testing::TestWithParam<MalformedCase> {};

// Only the refusal and a non-empty reason are checked; the wording of the reason is not.
TEST_P(MalformedPayload, IsRefusedWithAReason) {
  std::string error;
  EXPECT_FALSE(payloadFromJson(GetParam().json, &error));
  EXPECT_FALSE(error.empty());
}

// Two equal, valid times; the cases built on them differ only in what follows.
constexpr const char* kTimes = R"("timeStampBegin": "2024-05-01 00:00:00", "timeStampEnd": "2024-05-01 00:00:00")";

// Puts `rest` inside braces after kTimes and a comma, so `rest` must be comma-separated members
// with no trailing comma.
std::string withTimes(const std::string& rest) { return std::string("{") + kTimes + ", " + rest + "}"; }

// Covers broken JSON, a list at top level, a missing or non-text appVersion, a missing begin time,
// times and offsets in other forms or out of range (February 30th, +2400, no space before the
// offset), sections that are not objects or are incomplete, measurements without a number or a
// unit or given as bare numbers, units of the wrong dimension, and buckets with a fractional
// count, a non-numeric key or a value that is neither a list nor an object.
INSTANTIATE_TEST_SUITE_P(
    Inputs, MalformedPayload,
    ::testing::Values(
        MalformedCase{"NotJson", "{\"timeStampBegin\": "},
        MalformedCase{"NotAnObject", "[1, 2]"},
        MalformedCase{"NoVersion", std::string("{") + kTimes + "}"},
        MalformedCase{"VersionNotText", withTimes(R"("appVersion": 3)")},
        MalformedCase{"NoBegin", R"({"timeStampEnd": "2024-05-01 00:00:00", "appVersion": "1"})"},
        MalformedCase{"TimeWithZoneName",
                      R"({"timeStampBegin": "2024-05-01 00:00:00 GMT", "timeStampEnd": "2024-05-01 00:00:00", "appVersion": "1"})"},
        MalformedCase{"OffsetWithColon",
                      R"({"timeStampBegin": "2024-05-01 00:00:00 +05:30", "timeStampEnd": "2024-05-01 00:00:00", "appVersion": "1"})"},
        MalformedCase{"OffsetOutOfRange",
                      R"({"timeStampBegin": "2024-05-01 00:00:00 +2400", "timeStampEnd": "2024-05-01 00:00:00", "appVersion": "1"})"},
        MalformedCase{"OffsetWithoutSpace",
                      R"({"timeStampBegin": "2024-05-01 00:00:00+0100", "timeStampEnd": "2024-05-01 00:00:00", "appVersion": "1"})"},
        MalformedCase{"TimeOutOfRange",
                      R"({"timeStampBegin": "2024-02-30 00:00:00", "timeStampEnd": "2024-05-01 00:00:00", "appVersion": "1"})"},
        MalformedCase{"TimeInAnotherForm",
                      R"({"timeStampBegin": "2024-05-01T00:00:00Z", "timeStampEnd": "2024-05-01 00:00:00", "appVersion": "1"})"},
        MalformedCase{"SectionNotAnObject", withTimes(R"("appVersion": "1", "cpuMetrics": "2 sec")")},
        MalformedCase{"SectionIncomplete", withTimes(R"("appVersion": "1", "applicationTimeMetrics": {"cumulativeForegroundTime": "1 sec"})")},
        MalformedCase{"MeasurementWithoutUnit", withTimes(R"("appVersion": "1", "cpuMetrics": {"cumulativeCPUTime": "2"})")},
        MalformedCase{"MeasurementWithoutNumber", withTimes(R"("appVersion": "1", "cpuMetrics": {"cumulativeCPUTime": "sec"})")},
        MalformedCase{"MeasurementAsNumber", withTimes(R"("appVersion": "1", "cpuMetrics": {"cumulativeCPUTime": 2})")},
        MalformedCase{"DurationInBytes", withTimes(R"("appVersion": "1", "cpuMetrics": {"cumulativeCPUTime": "2 kB"})")},
        MalformedCase{"StorageInSeconds", withTimes(R"("appVersion": "1", "memoryMetrics": {"peakMemoryUsage": "2 sec"})")},
        MalformedCase{"BucketCountNotWhole",
                      withTimes(R"("appVersion": "1", "applicationResponsivenessMetrics": {"histogrammedAppHangTime": {"histogramValue": [{"bucketStart": "1 ms", "bucketEnd": "2 ms", "bucketCount": 1.5}]}})")},
        MalformedCase{"BucketKeyNotAnIndex",
                      withTimes(R"("appVersion": "1", "applicationResponsivenessMetrics": {"histogrammedAppHangTime": {"histogramValue": {"x": {"bucketStart": "1 ms", "bucketEnd": "2 ms", "bucketCount": 1}}}})")},
        MalformedCase{"BucketsNeitherListNorObject",
                      withTimes(R"("appVersion": "1", "applicationResponsivenessMetrics": {"histogrammedAppHangTime": {"histogramValue": 3}})")}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace metrics

/*
 * Tests of parseApplicationOptions through a helper that supplies the program name. They cover
 * every option in both forms, the defaults when nothing is given, how a relative data container is
 * resolved, and a set of malformed values, each of which must be refused with a reason.
 */
#include "platform/runtime/application_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace runtime {
namespace {

// Takes the vector by value so that inserting the program name leaves the caller's list untouched;
// the parser reads only argc entries, so no terminating null is added.
ParsedApplicationOptions parse(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "host");
  return parseApplicationOptions(static_cast<int>(arguments.size()), arguments.data());
}

TEST(ApplicationOptionsTest, ReadsEveryOptionInBothFormsAndKeepsTheIncomingOrder) {
  // Mixes the separate and '=' forms; the trailing application argument is skipped and appears
  // nowhere in the result.
  auto parsed = parse({"--headless", "--run-for", "2.5", "--data-container=/tmp/c/../d", "--open-url", "app://a",
                       "--continue-activity=https://example.com/b", "--open-url=app://c", "--metric-payload", "day.json",
                       "application-argument"});
  ASSERT_TRUE(parsed.options.has_value()) << parsed.error;
  EXPECT_TRUE(parsed.options->headless);
  EXPECT_EQ(parsed.options->runForSeconds, 2.5);
  // "/tmp/c/../d" is made absolute and normalized to "/tmp/d".
  EXPECT_EQ(parsed.options->dataContainer, std::filesystem::path("/tmp/d"));
  EXPECT_EQ(parsed.options->incoming, (std::vector<IncomingItem>{{IncomingItem::Kind::OpenUrl, "app://a"},
                                                                  {IncomingItem::Kind::ContinueActivity,
                                                                   "https://example.com/b"},
                                                                  {IncomingItem::Kind::OpenUrl, "app://c"},
                                                                  {IncomingItem::Kind::MetricPayload, "day.json"}}));
}

TEST(ApplicationOptionsTest, NothingGivenIsAWindowedLoopThatRunsUntilItIsEnded) {
  auto parsed = parse({});
  ASSERT_TRUE(parsed.options.has_value());
  EXPECT_FALSE(parsed.options->headless);
  EXPECT_EQ(parsed.options->runForSeconds, std::nullopt);
  EXPECT_EQ(parsed.options->dataContainer, std::nullopt);
  EXPECT_TRUE(parsed.options->incoming.empty());
}

TEST(ApplicationOptionsTest, RelativeDataContainerIsTakenFromTheWorkingFolder) {
  auto parsed = parse({"--data-container", "data"});
  ASSERT_TRUE(parsed.options.has_value());
  EXPECT_EQ(parsed.options->dataContainer, (std::filesystem::current_path() / "data").lexically_normal());
}

TEST(ApplicationOptionsTest, RefusesMalformedValues) {
  // Among these, "--run-for" at the end has no value to take, "--run-for=5s" stops parsing at the
  // 's', and "--data-container=" is an empty value rather than a missing one.
  const std::vector<std::vector<const char*>> cases = {
      {"--run-for"},
      {"--run-for", "soon"},
      {"--run-for", "-1"},
      {"--run-for", "inf"},
      {"--run-for=5s"},
      {"--data-container="},
      {"--open-url", "not a url"},
      {"--open-url", "relative/path"},
      {"--continue-activity", "app://not-web"},
      {"--continue-activity", "https://"},
  };
  for (const auto& arguments : cases) {
    auto parsed = parse(arguments);
    // The message names the first two arguments so that a failing case can be told apart.
    EXPECT_FALSE(parsed.options.has_value()) << arguments.front() << " " << (arguments.size() > 1 ? arguments[1] : "");
    EXPECT_FALSE(parsed.error.empty());
  }
}

}  // namespace
}  // namespace runtime

// The host executable run headless on small bundles, given as the update client's launch bundle,
// and on the embedded one: what its users see on stdout, stderr and in its exit status.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/e2e/host_run.h"
#include "platform/base/testing/temp_folder.h"

namespace e2e {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Must be defined at compile time as a path literal naming the host under test; tests needing
// another executable pass one to run.
const std::filesystem::path kHost = MORVASEL_HOST_EXECUTABLE;

// The lines a bundle printed with console.log: JSON, one per line.
std::vector<std::string> jsonLines(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream stream(out);
  for (std::string line; std::getline(stream, line);) {
    // Keeps only lines starting with '{' or '[', so host messages and plain console.log text drop
    // out; a JSON line with leading spaces would drop out too.
    if (!line.empty() && (line.front() == '{' || line.front() == '[')) lines.push_back(line);
  }
  return lines;
}

class HostE2eTest : public ::testing::Test {
 protected:
  // Each test has its own container_, so this path starts out missing.
  std::filesystem::path launchBundle() const { return container_.path() / "updates" / "launch.jsbundle"; }
  // Runs the host with `source` as the update client's launch bundle.
  HostRun runBundle(const std::string& source, const std::filesystem::path& host = kHost) {
    std::filesystem::create_directories(launchBundle().parent_path());
    // The ofstream is a temporary destroyed at the end of the statement, so the file is flushed
    // and closed before the host reads it.
    std::ofstream(launchBundle()) << source;
    return run(host);
  }
  HostRun run(const std::filesystem::path& host = kHost, const std::vector<std::string>& extra = {}) {
    // These arguments come first on every run, with extra after them.
    std::vector<std::string> arguments{"--headless", "--data-container", container_.path().string()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return runHost(host, arguments);
  }
  // A metric payload file in MetricKit's JSON form.
  std::filesystem::path writePayload(const std::filesystem::path& file, const std::string& version) const {
    std::filesystem::create_directories(file.parent_path());
    // The CPU time is written as "2.5 sec" and the event test expects cpu_s 3; appVersion comes
    // back as app_build.
    std::ofstream(file) << R"({"timeStampBegin": "2024-05-01 00:00:00", "timeStampEnd": "2024-05-02 00:00:00",)"
                        << R"("appVersion": ")" << version << R"(", "cpuMetrics": {"cumulativeCPUTime": "2.5 sec"}})";
    return file;
  }

  platform::testing::TempFolder container_;
};

TEST_F(HostE2eTest, SynchronousFunctionsReturnTheirValues) {
  HostRun host = runBundle(R"(
    morvasel.registerComponent('main', () => {
      const metrics = morvasel.requireModule('MorvaselMetrics');
      console.log(JSON.stringify({
        volume: typeof morvasel.requireModule('MorvaselVolume').getVolume(),
        minimized: morvasel.requireModule('MorvaselTabBar').isMinimized(),
        memory: Object.keys(metrics.memorySnapshot()),
        device: metrics.deviceState(),
      }));
    });)");
  // Printing host.err on failure shows the bundle's error next to the status.
  EXPECT_EQ(host.status, 0) << host.err;
  // Keys print in the order the bundle built its object, so the whole line is matched exactly;
  // only the volume's type is printed, so its value does not matter.
  EXPECT_THAT(jsonLines(host.out),
              ElementsAre(R"({"volume":"number","minimized":false,"memory":["footprint","available"],)"
                          R"("device":{"thermal":"nominal","lowPower":false}})"));
}

TEST_F(HostE2eTest, AsynchronousResultsAreAwaited) {
  HostRun host = runBundle(R"(
    morvasel.registerComponent('main', async () => {
      const metrics = morvasel.requireModule('MorvaselMetrics');
      const battery = await metrics.batteryState();
      console.log(JSON.stringify({battery: Object.keys(battery), state: typeof battery.state}));
      console.log(JSON.stringify({payloads: await metrics.pastMetricPayloads()}));
    });)");
  EXPECT_EQ(host.status, 0) << host.err;
  // A fresh container holds no past payloads, so the list is empty.
  EXPECT_THAT(jsonLines(host.out), ElementsAre(R"({"battery":["level","state"],"state":"string"})",
                                               R"({"payloads":[]})"));
}

TEST_F(HostE2eTest, ListenersAreCountedAndRemoved) {
  // No module event comes by itself in a headless host (no mixer, no device-state changes): the
  // subscriptions themselves are what can be seen here; delivery is covered by the bindings' tests.
  HostRun host = runBundle(R"(
    morvasel.registerComponent('main', () => {
      const volume = morvasel.requireModule('MorvaselVolume');
      const metrics = morvasel.requireModule('MorvaselMetrics');
      const subscriptions = [volume.addListener('onSystemVolumeChange', () => {}),
                             metrics.addListener('onMetricPayload', () => {})];
      console.log(JSON.stringify(subscriptions.map(s => typeof s.remove)));
      for (const s of subscriptions) { s.remove(); s.remove(); }
    });)");
  // Each subscription is removed twice; a zero status shows the second removal did not throw.
  EXPECT_EQ(host.status, 0) << host.err;
  EXPECT_THAT(jsonLines(host.out), ElementsAre(R"(["function","function"])"));
}

TEST_F(HostE2eTest, AModuleEventReachesItsListener) {
  // Written under incoming and named on the command line, not placed in the container's payload
  // folder.
  const auto payload = writePayload(container_.path() / "incoming" / "day.json", "42");
  std::filesystem::create_directories(launchBundle().parent_path());
  // Written by hand rather than through runBundle, which cannot pass extra arguments.
  std::ofstream(launchBundle()) << R"(
    morvasel.registerComponent('main', () => new Promise(resolve => {
      const metrics = morvasel.requireModule('MorvaselMetrics');
      const guard = setTimeout(() => { console.log(JSON.stringify({timedOut: true})); resolve(); }, 10000);
      const subscription = metrics.addListener('onMetricPayload', (record) => {
        console.log(JSON.stringify({app_build: record.app_build, cpu_s: record.cpu_s}));
        subscription.remove();
        clearTimeout(guard);
        resolve();
      });
    }));)";
  // The bundle's guard timer resolves after ten seconds and prints timedOut, so a missing event
  // shows as a wrong line instead of a hung run.
  HostRun host = run(kHost, {"--metric-payload", payload.string()});
  EXPECT_EQ(host.status, 0) << host.err;
  EXPECT_THAT(jsonLines(host.out), ElementsAre(R"({"app_build":"42","cpu_s":3})"));
}

TEST_F(HostE2eTest, PastMetricPayloadsComeFromTheDataContainer) {
  // Two payloads, 1.json then 2.json; the host must list them in that order by their app versions.
  writePayload(container_.path() / "MetricPayloads" / "1.json", "first");
  writePayload(container_.path() / "MetricPayloads" / "2.json", "second");
  HostRun host = runBundle(R"(
    morvasel.registerComponent('main', async () => {
      const payloads = await morvasel.requireModule('MorvaselMetrics').pastMetricPayloads();
      console.log(JSON.stringify(payloads.map(p => p.app_build)));
    });)");
  EXPECT_EQ(host.status, 0) << host.err;
  EXPECT_THAT(jsonLines(host.out), ElementsAre(R"(["first","second"])"));
}

// The same bundle run again and again gives the same output and status each time
// (MORVASEL_HOST_REPEAT_RUNS runs, 100 by default).
TEST_F(HostE2eTest, RepeatedRunsGiveTheSameOutputAndStatus) {
  const char* setting = std::getenv("MORVASEL_HOST_REPEAT_RUNS");
  // Any value atoi reads as zero or less, including text that is not a number, falls back to 100:
  // "25" gives 25, while "0" or "x" gives 100.
  const int runs = setting && std::atoi(setting) > 0 ? std::atoi(setting) : 100;
  std::filesystem::create_directories(launchBundle().parent_path());
  std::ofstream(launchBundle()) << R"(
    morvasel.registerComponent('main', async () => {
      const metrics = morvasel.requireModule('MorvaselMetrics');
      const volume = morvasel.requireModule('MorvaselVolume');
      const listening = [volume.addListener('onSystemVolumeChange', () => {}),
                         metrics.addListener('onDeviceStateChange', () => {})];
      console.log(JSON.stringify({
        minimized: morvasel.requireModule('MorvaselTabBar').isMinimized(),
        device: metrics.deviceState(),
        volume: typeof volume.getVolume(),
        battery: await metrics.batteryState(),
        past: await metrics.pastMetricPayloads(),
      }));
      listening.forEach(subscription => subscription.remove());
      console.log(JSON.stringify(['done']));
    });)";
  // The first run is the reference, so the loop starts at 2 and the total is exactly runs; with
  // runs set to 1, only this run happens.
  const HostRun first = run();
  ASSERT_EQ(first.status, 0) << first.err;
  // Checks that the reference itself is sound before the other runs are compared with it.
  ASSERT_THAT(jsonLines(first.out), ElementsAre(HasSubstr(R"("minimized":false)"), R"(["done"])"));
  for (int i = 2; i <= runs; ++i) {
    const HostRun again = run();
    // ASSERT stops at the first differing run, and the message names it.
    ASSERT_EQ(again.status, first.status) << "run " << i << ": " << again.err;
    ASSERT_EQ(again.out, first.out) << "run " << i;
    ASSERT_EQ(again.err, first.err) << "run " << i;
  }
}

TEST_F(HostE2eTest, AViewReportsItsEvents) {
  // The file path from MORVASEL_E2E_PAG_FILE is spliced into a single-quoted JS string; each view
  // is destroyed on its first event, which is resolved together with its payload.
  HostRun host = runBundle(std::string(R"(
    const show = (path) => new Promise(resolve => {
      const view = morvasel.createView('MorvaselPag', {path}, (event, payload) => {
        view.destroy();
        resolve({event, ...payload});
      });
    });
    morvasel.registerComponent('main', async () => {
      console.log(JSON.stringify(await show(')") + MORVASEL_E2E_PAG_FILE + R"(')));
      const missing = await show('/no/such/file.pag');
      console.log(JSON.stringify({event: missing.event, message: typeof missing.message}));
    });)");
  EXPECT_EQ(host.status, 0) << host.err;
  // The real file reports its size, duration and frame rate; the missing one gives onError, and
  // only the type of its message is checked.
  EXPECT_THAT(jsonLines(host.out),
              ElementsAre(R"({"event":"onLoad","width":500,"height":500,"durationMs":540,"frameRate":50})",
                          R"({"event":"onError","message":"string"})"));
}

TEST_F(HostE2eTest, ConversionErrorsAreCaughtInJs) {
  // fadeInOverlay gets a number where argument 1 wants a string; batteryState gets one argument
  // too many, and its rejection is caught through await.
  HostRun host = runBundle(R"(
    morvasel.registerComponent('main', async () => {
      try {
        morvasel.requireModule('MorvaselTabBar').fadeInOverlay(1, 2, 3);
      } catch (e) {
        console.log(JSON.stringify({name: e.name, code: e.code, message: e.message}));
      }
      try {
        await morvasel.requireModule('MorvaselMetrics').batteryState('extra');
      } catch (e) {
        console.log(JSON.stringify({name: e.name, code: e.code, message: e.message}));
      }
    });)");
  EXPECT_EQ(host.status, 0) << host.err;
  const auto lines = jsonLines(host.out);
  // ASSERT here keeps lines[1] in range below.
  ASSERT_EQ(lines.size(), 2u) << host.out;
  EXPECT_THAT(lines[0], HasSubstr(R"({"name":"TypeError","code":"ERR_ARGUMENT_TYPE","message":"MorvaselTabBar.fadeInOverlay: argument 1)"));
  EXPECT_THAT(lines[0], HasSubstr("expected string, got number 1"));
  EXPECT_THAT(lines[1], HasSubstr(R"({"name":"TypeError","code":"ERR_ARGUMENT_COUNT","message":"MorvaselMetrics.batteryState: )"));
}

TEST_F(HostE2eTest, TheUpdateClientsLaunchBundleWinsOverTheEmbeddedOne) {
  HostRun host = runBundle("morvasel.registerComponent('main', () => console.log(JSON.stringify({from: 'update'})));");
  EXPECT_EQ(host.status, 0) << host.err;
  // The host names on stdout the bundle it runs, so the launch bundle's file URL shows that the
  // update client's bundle was chosen.
  EXPECT_THAT(host.out, HasSubstr("with the bundle file://" + launchBundle().string()));
  EXPECT_THAT(jsonLines(host.out), ElementsAre(R"({"from":"update"})"));
}

struct FailureCase {
  const char* name;
  const char* source;
  const char* message;
  const char* place;  // a frame of the stack, after the bundle's URL
};

class FailingBundleTest : public HostE2eTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailingBundleTest, ExitsNonZeroWithTheErrorAndItsStack) {
  // Each case's message includes the first "at" frame, so both the error text and the frame's
  // function name are checked.
  HostRun host = runBundle(GetParam().source);
  EXPECT_NE(host.status, 0) << host.out;
  EXPECT_THAT(host.err, HasSubstr(GetParam().message));
  EXPECT_THAT(host.err, HasSubstr(std::string(" (file://") + launchBundle().string() + GetParam().place)) << host.err;
  // In Throws the top-level throw stops the bundle before registerComponent, so the component
  // never prints.
  EXPECT_THAT(host.out, Not(HasSubstr("not reached")));
}

INSTANTIATE_TEST_SUITE_P(
    Bundles, FailingBundleTest,
    ::testing::Values(
        FailureCase{"Throws", "function boot() { throw new Error('bundle exploded'); }\nboot();\n"
                              "morvasel.registerComponent('main', () => console.log('not reached'));",
                    "Uncaught Error: bundle exploded\n    at boot", ":1:"},
        FailureCase{"ComponentThrows", "morvasel.registerComponent('main', function main(props) {\n  props.missing.call();\n});",
                    "Uncaught TypeError: Cannot read properties of undefined (reading 'call')\n    at main", ":2:17)"},
        FailureCase{"ComponentRejects",
                    "morvasel.registerComponent('main', async function main() {\n  await null;\n  throw new RangeError('later');\n});",
                    "Uncaught (in promise) RangeError: later\n    at main", ":3:9)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostE2eTest, ABundleThatDoesNotParseOrRegistersNoMainFails) {
  HostRun syntax = runBundle("morvasel.registerComponent('main', () => {);");
  EXPECT_NE(syntax.status, 0);
  EXPECT_THAT(syntax.err, HasSubstr("Uncaught SyntaxError: Unexpected token ')'\n    at file://" + launchBundle().string() + ":1:"));

  // Registers "mian", so nothing is registered as "main" and the host must fail without calling
  // the component.
  HostRun noMain = runBundle("morvasel.registerComponent('mian', () => console.log('not reached'));");
  EXPECT_NE(noMain.status, 0);
  EXPECT_THAT(noMain.err, HasSubstr("Uncaught Error: no component is registered as \"main\""));
  EXPECT_THAT(noMain.out, Not(HasSubstr("not reached")));
}

TEST_F(HostE2eTest, AMissingBundleIsReportedAndFails) {
  // A copy of the host without its resources: no embedded bundle, and no launch bundle either.
  const std::filesystem::path bare = container_.path() / "bare" / "morvasel-host";
  std::filesystem::create_directories(bare.parent_path());
  std::filesystem::copy_file(kHost, bare);
  HostRun host = run(bare);
  EXPECT_NE(host.status, 0);
  EXPECT_THAT(host.err, HasSubstr("runtime: no bundle to run for \"main\""));
}

// The navigation library's tabs shown from the JS side, and the tab bar module working on them.
TEST_F(HostE2eTest, TheTabBarModuleFollowsParksAndConcealsTheNavigationTabs) {
  // The until helper polls every 10 ms and gives up after 5000 ms, so a missing event shows as a
  // wrong count instead of a hang. The expected flow: the first change reports false, offset 300
  // gives true, parking holds the count at 2 through offsets 0 and 500, rearming and offset 0 give
  // false, and concealing over 250 ms is read after 300 ms.
  HostRun host = runBundle(R"(
    const tabBar = morvasel.requireModule('MorvaselTabBar');
    const until = (test) => new Promise((resolve) => {
      const started = Date.now();
      const check = () => (test() || Date.now() - started > 5000 ? resolve() : setTimeout(check, 10));
      check();
    });
    const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
    morvasel.registerComponent('main', async () => {
      const bar = [];
      const tabs = morvasel.createView('NavigationTabs', {
        tabs: [{title: 'Home', icon: '/icons/home.png'}, {title: 'Me', icon: '/icons/me.png'}],
        minimizeBehavior: 'onScrollDown',
      }, (event, payload) => bar.push(payload));
      const minimized = [];
      const subscription = tabBar.addListener('onMinimizedChange', ({minimized: value}) => minimized.push(value));
      await until(() => minimized.length === 1);
      tabs.setProps({contentOffset: 300});
      await until(() => minimized.length === 2);
      const parked = tabBar.parkMinimize();
      tabs.setProps({contentOffset: 0});
      tabs.setProps({contentOffset: 500});
      await pause(100);
      const whileParked = minimized.length;
      const rearmed = tabBar.rearmMinimize();
      tabs.setProps({contentOffset: 0});
      await until(() => minimized.length === 3);
      const concealed = tabBar.setConcealed(true, 250);
      await pause(300);
      const last = bar[bar.length - 1];
      console.log(JSON.stringify({minimized, parked, whileParked, rearmed, concealed,
                                  alpha: last.alpha, accessibilityElementsHidden: last.accessibilityElementsHidden}));
      subscription.remove();
    });)");
  EXPECT_EQ(host.status, 0) << host.err;
  EXPECT_THAT(jsonLines(host.out),
              ElementsAre(R"({"minimized":[false,true,false],"parked":true,"whileParked":2,"rearmed":true,)"
                          R"("concealed":true,"alpha":0,"accessibilityElementsHidden":true})"))
      << host.out;
  // Nothing may reach stderr.
  EXPECT_EQ(host.err, "");
}

TEST_F(HostE2eTest, TheEmbeddedBundleRunsEndToEnd) {
  HostRun host = run();
  EXPECT_EQ(host.status, 0) << host.err;
  const auto lines = jsonLines(host.out);
  std::vector<std::string> names;
  // Takes each line's first key: in {"scrolled":..., the closing quote is at index 10, so
  // substr(2, 8) gives scrolled.
  for (const auto& line : lines) names.push_back(line.substr(2, line.find('"', 2) - 2));
  // Events arrive whenever they come; the results keep the bundle's order.
  std::vector<std::string> results;
  // NavigationTabs lines are view events too, and are left out with onMinimizedChange.
  std::copy_if(names.begin(), names.end(), std::back_inserter(results),
               [](const std::string& name) { return name != "onMinimizedChange" && name != "NavigationTabs"; });
  EXPECT_THAT(results, ElementsAre("initialProps", "memorySnapshot", "deviceState", "getVolume", "isMinimized",
                                   "fadeInOverlay", "listening", "batteryState", "pastMetricPayloads", "MorvaselPag", "scrolled",
                                   "scrolled", "parkMinimize", "scrolled", "rearmMinimize", "scrolled", "setConcealed",
                                   "setConcealed", "cutCircleAvatar", "composeBadgedGlyph", "stoppedListening"))
      << host.out;
  // Four minimize changes in all, wherever they fall among the results.
  EXPECT_EQ(std::count(names.begin(), names.end(), "onMinimizedChange"), 4) << host.out;
  // The new icon covers the three tab icons, drawn at 25 points like it.
  EXPECT_THAT(host.out, HasSubstr(R"({"fadeInOverlay":3})"));
  EXPECT_THAT(host.out, HasSubstr(R"("form":"full","alpha":1,"accessibilityElementsHidden":false,"overlays":3)"));
  EXPECT_THAT(host.out, HasSubstr(R"({"parkMinimize":true})"));
  EXPECT_THAT(host.out, HasSubstr(R"({"scrolled":{"contentOffset":300,"isMinimized":false}})"));
  EXPECT_THAT(host.out, HasSubstr(R"("form":"minimized","alpha":0,"accessibilityElementsHidden":true)"));
  EXPECT_THAT(host.out, HasSubstr(R"({"MorvaselPag":{"event":"onLoad","width":500,"height":500,"durationMs":540,)"));
  // The two PNGs in the data container, of the sides the bundle prints.
  const std::string folder = "file://" + std::filesystem::absolute(container_.path()).string() + "/";
  EXPECT_THAT(host.out, HasSubstr(R"({"cutCircleAvatar":{"url":")" + folder + R"(avatar.png","pixels":256,"written":true}})"));
  EXPECT_THAT(host.out,
              HasSubstr(R"({"composeBadgedGlyph":{"url":")" + folder + R"(badged-glyph.png","pixels":132,"written":true}})"));
  // A PNG starts with an 8-byte signature, then the first chunk's 4-byte length and its type at
  // bytes 12 to 15, then width at 16 to 19 and height at 20 to 23, big-endian. Only the low two
  // bytes are compared: 256 reads as header[18] 1 and header[19] 0, giving 1 << 8 | 0 = 256.
  for (auto [name, side] : {std::pair{"avatar.png", 256}, {"badged-glyph.png", 132}}) {
    std::ifstream png(container_.path() / name, std::ios::binary);
    // Zero-filled, so a short or missing file fails the checks.
    unsigned char header[24] = {};
    png.read(reinterpret_cast<char*>(header), sizeof header);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(header) + 12, 4), "IHDR") << name;
    EXPECT_EQ(header[18] << 8 | header[19], side) << name;  // width, big-endian
    EXPECT_EQ(header[22] << 8 | header[23], side) << name;  // height
  }
  // Nothing may reach stderr during the whole embedded run.
  EXPECT_EQ(host.err, "");
}

}  // namespace
}  // namespace e2e

// loadImage and the two requests end to end through the JS side: local files, downloads from a
// local HTTP server, and the threads the completions arrive on.

#include "modules/tab-bar/image_loading.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "modules/tab-bar/morvasel_tab_bar_module.h"
#include "modules/tab-bar/render_test_support.h"
#include "platform/environment/environment.h"
#include "platform/graphics/image_decoder.h"
#include "platform/graphics/png_encoder.h"
#include "platform/native-modules/js_driver.h"
#include "platform/net/testing/local_http_server.h"
#include "platform/net/url_session.h"

namespace tabbar {
namespace {

using namespace testing;
using framework::Record;
using framework::Value;

// Transparent black, which the pixels outside the avatar's circle and outside the glyph must read
// as.
constexpr Rgba kClear{0, 0, 0, 0};

// A PNG file's bytes: red on the left half, blue on the right.
std::string halvesPng(int width, int height) {
  // The size is computed in size_t, so width * height * 4 is never formed in int; each pixel takes
  // 4 bytes, and rows are packed tightly.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Columns below width / 2 take the first word. For width 300, columns 0 to 149 are one
      // colour and 150 to 299 the other; with an odd width the right half gets the extra column.
      const std::uint32_t word = x < width / 2 ? 0xffff0000u : 0xff0000ffu;
      std::memcpy(pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4, &word, 4);
    }
  }
  // The stride of width * 4 bytes matches the tight packing of the buffer above.
  auto png = graphics::encodePng({width, height, width * 4, pixels, false});
  return {png->begin(), png->end()};
}

// Each test gets its own environment, a JS driver with only the tab-bar module registered, and an
// empty output folder.
class ImageRequests : public ::testing::Test {
 protected:
  // The size travels as a double, as JS numbers do; resolvedBool turns the promise's result into
  // the 1 or 0 the tests compare against.
  int cutCircleAvatar(const std::string& uri, std::int64_t size, const std::string& output) {
    return resolvedBool(driver.callAsyncAndWait(kModuleName, "cutCircleAvatar", {uri, static_cast<double>(size), output}));
  }
  int composeBadgedGlyph(Record options) {
    return resolvedBool(driver.callAsyncAndWait(kModuleName, "composeBadgedGlyph", {Value(std::move(options))}));
  }
  std::optional<DecodedPng> output(const std::string& name) { return graphics::testing::readPngFile(folder.file(name)); }

  platform::Environment env;
  framework::JsDriver driver{{framework::moduleEntry<MorvaselTabBarModule>()}};
  OutputFolder folder;
};

// A 300 by 200 source becomes a 120 pixel avatar. The points 30 and 90 along row 60 lie on either
// side of the source's split, so they read red and blue. The corners (0, 0) and (119, 119) fall
// outside the circle and stay clear.
TEST_F(ImageRequests, AvatarOfALocalFile) {
  writeFile(folder.file("source.png"), halvesPng(300, 200));
  ASSERT_EQ(cutCircleAvatar(folder.url("source.png"), 120, folder.url("avatar.png")), 1);
  auto png = output("avatar.png");
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width, 120);
  EXPECT_EQ(png->at(30, 60), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(png->at(90, 60), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(png->at(0, 0), kClear);
  EXPECT_EQ(png->at(119, 119), kClear);
}

TEST_F(ImageRequests, LocalFileFailuresResolveFalseWithoutAFile) {
  writeFile(folder.file("page.png"), "<html>no image</html>");
  writeFile(folder.file("source.png"), halvesPng(8, 8));
  EXPECT_EQ(cutCircleAvatar(folder.url("missing.png"), 64, folder.url("a.png")), 0);
  EXPECT_EQ(cutCircleAvatar(folder.url("page.png"), 64, folder.url("a.png")), 0);
  EXPECT_EQ(cutCircleAvatar(folder.url(""), 64, folder.url("a.png")), 0);  // the folder itself
  EXPECT_EQ(cutCircleAvatar("", 64, folder.url("a.png")), 0);             // does not parse
  // A bare path is no file URL: it goes to the download, which brings no data.
  EXPECT_EQ(cutCircleAvatar(folder.file("source.png").string(), 64, folder.url("a.png")), 0);
  // None of the five failures leaves an output file behind, not even a partial one.
  EXPECT_FALSE(std::filesystem::exists(folder.file("a.png")));
}

TEST_F(ImageRequests, JpegWhoseScanFailsWhenDrawnIsNoImage) {
  // Its header reads (the image is made); its scan data ends early at an end marker, which the
  // decoder finds only when it decodes, when the image is first drawn.
  std::string jpeg = readFile(std::filesystem::path(MORVASEL_TAB_BAR_TESTDATA_DIR) / "wide-exif6.jpg");
  // This finds the start-of-scan marker; the steps below need its position.
  const auto scan = jpeg.find("\xff\xda");
  ASSERT_NE(scan, std::string::npos);
  // At least 20 bytes must follow the marker, so the two-byte write at offset 16 stays inside the
  // data.
  ASSERT_GT(jpeg.size(), scan + 20);
  jpeg.replace(scan + 16, 2, "\xff\xd9");
  // This shows that the header alone decodes, so the zeros below come from the draw step.
  ASSERT_NE(graphics::imageFromData(std::span(reinterpret_cast<const std::uint8_t*>(jpeg.data()), jpeg.size())), nullptr);
  writeFile(folder.file("cut.jpg"), jpeg);
  EXPECT_EQ(cutCircleAvatar(folder.url("cut.jpg"), 32, folder.url("a.png")), 0);
  EXPECT_EQ(composeBadgedGlyph({{"glyphUri", folder.url("cut.jpg")},
                                {"glyphWidthPt", 20.0},
                                {"glyphHeightPt", 20.0},
                                {"outputPath", folder.url("g.png")}}),
            0);
  // Only the source remains, so neither request wrote its output.
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"cut.jpg"});
}

TEST_F(ImageRequests, CompletionComesOnTheMainQueueUnlessTheTextDoesNotParse) {
  writeFile(folder.file("source.png"), halvesPng(8, 8));
  struct Seen {
    bool called = false;
    bool onMain = false;
    bool image = false;
  };
  auto load = [&](const std::string& uri, Seen& seen) {
    loadImage(uri, [&seen](std::shared_ptr<ui::Image> image) {
      seen = {true, dispatch::MainQueue::isMainThread(), image != nullptr};
    });
  };
  // From the framework's queue, as the requests call it.
  Seen local, unparsed;
  // Each flag starts at the opposite of its expected value, so an assignment that never ran fails
  // the check.
  bool localCalledBeforeReturn = true, unparsedCalledBeforeReturn = false;
  bool unparsedOnCaller = false;
  // The loads run off the main thread, as the framework's queue does. The main queue is not
  // drained until after join, so the file's completion can only still be pending there.
  std::thread([&] {
    load(folder.url("source.png"), local);
    localCalledBeforeReturn = local.called;
    load("", unparsed);
    unparsedCalledBeforeReturn = unparsed.called;
    unparsedOnCaller = !unparsed.onMain;
  }).join();
  EXPECT_FALSE(localCalledBeforeReturn);
  EXPECT_TRUE(unparsedCalledBeforeReturn);
  EXPECT_TRUE(unparsedOnCaller);
  EXPECT_FALSE(unparsed.image);
  // Draining the main queue delivers the file load's completion.
  env.mainQueue().runUntilIdle();
  EXPECT_TRUE(local.called);
  EXPECT_TRUE(local.onMain);
  EXPECT_TRUE(local.image);
}

class RemoteImages : public ImageRequests {
 protected:
  RemoteImages() {
    server.route("/image.png", net::testing::HttpReply{200, {{"Content-Type", "image/png"}}, halvesPng(40, 40)});
    // A 404 status whose body still decodes resolves 1: only the body is judged.
    server.route("/missing.png", net::testing::HttpReply{404, {{"Content-Type", "image/png"}}, halvesPng(40, 40)});
    server.route("/page", net::testing::HttpReply{200, {{"Content-Type", "text/html"}}, "<html>hello</html>"});
    server.route("/moved", net::testing::HttpReply{302, {{"Location", "/image.png"}}, ""});
    // This route redirects to itself, so the request cannot end at an image.
    server.route("/loop", net::testing::HttpReply{302, {{"Location", "/loop"}}, ""});
    net::testing::HttpReply huge;
    // The body is one byte over the session's cap.
    huge.streamedBytes = net::UrlSession::kMaxBodyBytes + 1;
    server.route("/huge", huge);
    // It declares 100000 bytes, sends only the four given ones, then stops sending.
    net::testing::HttpReply stalled{200, {{"Content-Type", "image/png"}, {"Content-Length", "100000"}}, "\x89PNG"};
    stalled.stall = true;
    server.route("/stall", stalled);
  }
  net::testing::LocalHttpServer server;
};

struct RemoteCase {
  const char* name;
  const char* path;
  int resolved;
};

class RemoteAvatar : public RemoteImages, public ::testing::WithParamInterface<RemoteCase> {};

TEST_P(RemoteAvatar, UsesAnyBodyThatDecodes) {
  // Short, so that a server that stops sending ends the request at once.
  net::UrlSession::shared().setRequestTimeout(std::chrono::milliseconds(300));
  EXPECT_EQ(cutCircleAvatar(server.url(GetParam().path), 32, folder.url("remote.png")), GetParam().resolved);
  auto png = output("remote.png");
  if (GetParam().resolved == 1) {
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, 32);
    // Point (8, 16) is 8 pixels left of the centre (16, 16). That puts it inside the circle and on
    // the red half.
    EXPECT_EQ(png->at(8, 16), (Rgba{255, 0, 0, 255}));
  } else {
    EXPECT_FALSE(std::filesystem::exists(folder.file("remote.png")));
  }
}

// Redirects are followed. A redirect loop, an oversized body and a stalled body resolve 0, like a
// page that does not decode.
INSTANTIATE_TEST_SUITE_P(Answers, RemoteAvatar,
                         ::testing::Values(RemoteCase{"image", "/image.png", 1},
                                           RemoteCase{"errorStatusWithAnImageBody", "/missing.png", 1},
                                           RemoteCase{"pageThatIsNoImage", "/page", 0},
                                           RemoteCase{"redirectToAnImage", "/moved", 1},
                                           RemoteCase{"redirectLoop", "/loop", 0},
                                           RemoteCase{"bodyOverTheCap", "/huge", 0},
                                           RemoteCase{"serverStopsSending", "/stall", 0}),
                         [](const auto& info) { return info.param.name; });

// A zero size or an output that is not a URL fails only after the download: the server's request
// count goes from 1 to 2, and nothing is written.
TEST_F(RemoteImages, BadSideStillDownloadsTheImageFirst) {
  EXPECT_EQ(cutCircleAvatar(server.url("/image.png"), 0, folder.url("zero.png")), 0);
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(cutCircleAvatar(server.url("/image.png"), 32, "not a url"), 0);
  EXPECT_EQ(server.requests().size(), 2u);
  EXPECT_TRUE(folder.entries().empty());
}

TEST_F(RemoteImages, BadgedGlyphWithADownloadedGlyph) {
  ASSERT_EQ(composeBadgedGlyph({{"glyphUri", server.url("/image.png")},
                                {"glyphWidthPt", 20.0},
                                {"glyphHeightPt", 20.0},
                                {"alpha", 0.0},
                                {"outputPath", folder.url("glyph.png")}}),
            1);
  auto png = output("glyph.png");
  ASSERT_TRUE(png);
  // The glyph spans 12 to 32 points (36 to 96 pixels), red then blue.
  EXPECT_EQ(png->at(50, 66), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(png->at(80, 66), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(png->at(30, 66), kClear);
}

TEST_F(RemoteImages, BadgedGlyphWhoseGlyphCannotBeHadWritesNothing) {
  // There are three ways to miss the glyph: a body that is not an image, text that does not parse,
  // and a missing file.
  EXPECT_EQ(composeBadgedGlyph({{"glyphUri", server.url("/page")}, {"outputPath", folder.url("g.png")}}), 0);
  EXPECT_EQ(composeBadgedGlyph({{"glyphUri", "not a url"}, {"outputPath", folder.url("g.png")}}), 0);
  EXPECT_EQ(composeBadgedGlyph({{"glyphUri", folder.url("none.png")}, {"outputPath", folder.url("g.png")}}), 0);
  EXPECT_TRUE(folder.entries().empty());
}

TEST_F(RemoteImages, TwoRequestsForOneOutputLeaveOneWholeFile) {
  // Both calls start before either is awaited, so the two writes to one path overlap.
  auto first = driver.callAsync(kModuleName, "cutCircleAvatar", {server.url("/image.png"), 48.0, folder.url("same.png")});
  auto second = driver.callAsync(kModuleName, "composeBadgedGlyph", {Value(Record{{"outputPath", folder.url("same.png")}})});
  EXPECT_EQ(resolvedBool(driver.wait(first)), 1);
  EXPECT_EQ(resolvedBool(driver.wait(second)), 1);
  auto png = output("same.png");
  ASSERT_TRUE(png);
  // Whichever request wrote last decides the width: 48 for the avatar, or 132 for the glyph with
  // only outputPath given. The single folder entry shows no other file is left beside it.
  EXPECT_TRUE(png->width == 48 || png->width == 132) << png->width;
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"same.png"});
}

}  // namespace
}  // namespace tabbar

// The avatar job and the badged glyph, from the call to the resolved promise, through the JS-side
// driver; beside them, in the same run and on the same 1024 × 1024 JPEG, libvips's C API and
// ImageMagick's command doing the avatar's job (shrink on load to 256, a circular mask, PNG at
// compression 1). Peers that are not installed (bench/setup installs them) are left out.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "modules/tab-bar/badged_glyph.h"
#include "modules/tab-bar/morvasel_tab_bar_module.h"
#include "platform/environment/environment.h"
#include "platform/foundation/data_write.h"
#include "platform/foundation/url.h"
#include "platform/graphics/image_renderer.h"
#include "platform/native-modules/js_driver.h"

#ifdef MORVASEL_HAVE_VIPS
#include <vips/vips.h>
#endif

extern char** environ;

namespace {

constexpr int kSide = 256;

std::filesystem::path inputJpeg() { return std::filesystem::path(MORVASEL_BENCH_DATA_DIR) / "photo-1024.jpg"; }

std::filesystem::path outputFolder() {
  auto folder = std::filesystem::temp_directory_path() / ("morvasel-render-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  return folder;
}

bool resolvedTrue(const framework::CallResult& result) { return !result.isError() && result.value.isBool() && result.value.asBool(); }

void BM_AvatarJob(benchmark::State& state) {
  platform::Environment env;
  framework::JsDriver driver{{framework::moduleEntry<tabbar::MorvaselTabBarModule>()}};
  const std::string input = foundation::fileUrlForPath(inputJpeg());
  const std::string output = foundation::fileUrlForPath(outputFolder() / "avatar.png");
  for (auto _ : state) {
    auto result = driver.callAsyncAndWait(tabbar::kModuleName, "cutCircleAvatar", {input, double{kSide}, output});
    if (!resolvedTrue(result)) state.SkipWithError("cutCircleAvatar resolved otherwise than with true");
  }
}
BENCHMARK(BM_AvatarJob)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef MORVASEL_HAVE_VIPS
void BM_VipsAvatar(benchmark::State& state) {
  if (VIPS_INIT("image_render_bench")) {
    state.SkipWithError("vips did not start");
    return;
  }
  // One thread, as the avatar is drawn on one; and no operation cache, so that every job is done.
  vips_concurrency_set(1);
  vips_cache_set_max(0);
  const std::string input = inputJpeg();
  const std::string output = outputFolder() / "vips.png";
  for (auto _ : state) {
    VipsImage* thumbnail = nullptr;
    VipsImage* mask = nullptr;
    VipsImage* joined = nullptr;
    bool ok = vips_thumbnail(input.c_str(), &thumbnail, kSide, "height", kSide, "size", VIPS_SIZE_FORCE, nullptr) == 0 &&
              vips_black(&mask, kSide, kSide, nullptr) == 0 &&
              vips_draw_circle(mask, std::vector<double>{255}.data(), 1, kSide / 2, kSide / 2, kSide / 2, "fill", TRUE,
                               nullptr) == 0 &&
              vips_bandjoin2(thumbnail, mask, &joined, nullptr) == 0 &&
              vips_pngsave(joined, output.c_str(), "compression", 1, nullptr) == 0;
    for (VipsImage* image : {thumbnail, mask, joined}) {
      if (image) g_object_unref(image);
    }
    if (!ok) state.SkipWithError(vips_error_buffer());
  }
}
BENCHMARK(BM_VipsAvatar)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

// The command itself, not through the shell; /usr/bin's, where the package puts it.
constexpr const char* kImageMagick = "/usr/bin/convert";

void BM_ImageMagickAvatar(benchmark::State& state) {
  if (::access(kImageMagick, X_OK) != 0) {
    state.SkipWithError("ImageMagick is not installed (bench/setup)");
    return;
  }
  const std::string input = inputJpeg();
  const std::string output = outputFolder() / "magick.png";
  const std::string side = std::to_string(kSide), half = std::to_string(kSide / 2);
  std::vector<std::string> args = {kImageMagick, "-define", "jpeg:size=" + side + "x" + side, input,
                                   "-thumbnail", side + "x" + side + "!", "(", "-size", side + "x" + side,
                                   "xc:black", "-fill", "white", "-draw", "circle " + half + "," + half + " " + half + ",0",
                                   ")", "-alpha", "off", "-compose", "CopyOpacity", "-composite",
                                   "-define", "png:compression-level=1", output};
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  for (auto _ : state) {
    pid_t child = 0;
    int status = 0;
    if (posix_spawn(&child, kImageMagick, nullptr, nullptr, argv.data(), environ) != 0 ||
        ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("convert failed");
      return;
    }
  }
}
BENCHMARK(BM_ImageMagickAvatar)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every default, a two-character label: the whole request, drawn on the framework's queue.
void BM_BadgedGlyphJob(benchmark::State& state) {
  platform::Environment env;
  framework::JsDriver driver{{framework::moduleEntry<tabbar::MorvaselTabBarModule>()}};
  const framework::Record options{{"label", "12"},
                                  {"outputPath", foundation::fileUrlForPath(outputFolder() / "glyph.png")}};
  for (auto _ : state) {
    auto result = driver.callAsyncAndWait(tabbar::kModuleName, "composeBadgedGlyph", {framework::Value(options)});
    if (!resolvedTrue(result)) state.SkipWithError("composeBadgedGlyph resolved otherwise than with true");
  }
}
BENCHMARK(BM_BadgedGlyphJob)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same canvas drawn and encoded, without the hand-overs and the write.
void BM_BadgedGlyphDrawAndEncode(benchmark::State& state) {
  tabbar::BadgedGlyphOptions options;
  options.label = "12";
  const graphics::ImageRenderer renderer({132, 132}, {.scale = 1, .opaque = false});
  for (auto _ : state) {
    auto png = renderer.pngData(
        [&](graphics::DrawingContext& context) { tabbar::drawBadgedGlyph(context, options, nullptr); });
    benchmark::DoNotOptimize(png);
  }
}
BENCHMARK(BM_BadgedGlyphDrawAndEncode)->Unit(benchmark::kMicrosecond);

// The write alone: the same PNG written atomically (temporary file, flushed to the disk, renamed).
void BM_BadgedGlyphAtomicWrite(benchmark::State& state) {
  tabbar::BadgedGlyphOptions options;
  options.label = "12";
  const auto png = graphics::ImageRenderer({132, 132}, {.scale = 1, .opaque = false}).pngData([&](graphics::DrawingContext& context) {
    tabbar::drawBadgedGlyph(context, options, nullptr);
  });
  const auto url = foundation::Url::parse(foundation::fileUrlForPath(outputFolder() / "written.png"));
  for (auto _ : state) {
    if (foundation::writeData(*png, *url, foundation::WritingOptions::Atomic)) state.SkipWithError("the write failed");
  }
}
BENCHMARK(BM_BadgedGlyphAtomicWrite)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

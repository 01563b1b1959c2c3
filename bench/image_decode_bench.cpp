// Decoding a 1024 × 1024 JPEG through the platform's decoder, in full and for drawing at
// 256 × 256 (scaled decoding), each beside libturbojpeg's own decode of the same file at the same
// scale in the same run. The JPEG is made at start-up: smooth gradients with noise, quality 85,
// 4:2:0, as a photo would be.

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "platform/graphics/image_decoder.h"

namespace {

constexpr int kSide = 1024;
constexpr int kDrawnSide = 256;

const std::vector<std::uint8_t>& photo() {
  static const std::vector<std::uint8_t> jpeg = [] {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kSide) * kSide * 3);
    std::mt19937 random(15);
    std::uniform_int_distribution<int> noise(-12, 12);
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * kSide + x) * 3];
        const int base[3] = {x / 4, y / 4, (x + y) / 8};
        for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(std::clamp(base[c] + noise(random), 0, 255));
      }
    }
    tjhandle handle = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    tjCompress2(handle, rgb.data(), kSide, kSide * 3, kSide, TJPF_RGB, &out, &size, TJSAMP_420, 85, 0);
    std::vector<std::uint8_t> bytes(out, out + size);
    tjFree(out);
    tjDestroy(handle);
    return bytes;
  }();
  return jpeg;
}

void BM_PlatformDecodeFull(benchmark::State& state) {
  const auto& data = photo();
  for (auto _ : state) {
    auto image = graphics::imageFromData(data);
    benchmark::DoNotOptimize(image->bitmap()->pixels.data());
  }
}

void BM_PlatformDecodeDrawn256(benchmark::State& state) {
  const auto& data = photo();
  for (auto _ : state) {
    auto image = graphics::imageFromData(data);
    auto bitmap = image->bitmapForDrawing(kDrawnSide, kDrawnSide);
    if (bitmap->width != kDrawnSide) state.SkipWithError("not decoded at the drawn size");
    benchmark::DoNotOptimize(bitmap->pixels.data());
  }
}

// The library alone: header, an output buffer of its own, the decode into the same pixel layout.
void libraryDecode(benchmark::State& state, int side) {
  const auto& data = photo();
  tjhandle handle = tjInitDecompress();
  for (auto _ : state) {
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    tjDecompressHeader3(handle, data.data(), data.size(), &width, &height, &subsampling, &colorspace);
    std::unique_ptr<unsigned char, decltype(&tjFree)> pixels(tjAlloc(side * side * 4), tjFree);
    if (tjDecompress2(handle, data.data(), data.size(), pixels.get(), side, side * 4, side, TJPF_BGRA, 0) != 0) {
      state.SkipWithError(tjGetErrorStr2(handle));
    }
    benchmark::DoNotOptimize(pixels.get());
  }
  tjDestroy(handle);
}
void BM_TurboJpegDecodeFull(benchmark::State& state) { libraryDecode(state, kSide); }
void BM_TurboJpegDecodeScaled256(benchmark::State& state) { libraryDecode(state, kDrawnSide); }

BENCHMARK(BM_PlatformDecodeFull)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TurboJpegDecodeFull)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlatformDecodeDrawn256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TurboJpegDecodeScaled256)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// WebP through libwebp: the features first (size against the cap), still images decoded straight
// into the bitmap, animated ones to their first frame on the canvas; the ICCP and EXIF chunks
// (libwebpdemux) give the colour conversion and the orientation. Any thread.

#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <memory>

#include "platform/graphics/color_profile.h"
#include "platform/graphics/decoders.h"
#include "platform/graphics/exif_orientation.h"
#include "platform/graphics/image_limits.h"
#include "platform/graphics/pixel_layout.h"

namespace graphics {
namespace {

struct DemuxDeleter {
  void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};
struct AnimDecoderDeleter {
  void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

std::span<const std::uint8_t> chunk(WebPDemuxer* demux, const char* fourcc, WebPChunkIterator& iterator) {
  if (!demux || !WebPDemuxGetChunk(demux, fourcc, 1, &iterator)) return {};
  return {iterator.chunk.bytes, iterator.chunk.size};
}

bool decodeStill(std::span<const std::uint8_t> data, ui::Bitmap& bitmap) {
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) return false;
  config.output.colorspace = MODE_BGRA;
  config.output.is_external_memory = 1;
  config.output.width = bitmap.width;
  config.output.height = bitmap.height;
  config.output.u.RGBA.rgba = bitmap.pixels.data();
  config.output.u.RGBA.stride = bitmap.stride;
  config.output.u.RGBA.size = bitmap.pixels.size();
  const bool ok = WebPDecode(data.data(), data.size(), &config) == VP8_STATUS_OK;
  WebPFreeDecBuffer(&config.output);
  return ok;
}

bool decodeFirstFrame(const WebPData& webp, ui::Bitmap& bitmap) {
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) return false;
  options.color_mode = MODE_BGRA;
  options.use_threads = 0;
  std::unique_ptr<WebPAnimDecoder, AnimDecoderDeleter> decoder(WebPAnimDecoderNew(&webp, &options));
  if (!decoder) return false;
  WebPAnimInfo info;
  if (!WebPAnimDecoderGetInfo(decoder.get(), &info) || static_cast<int>(info.canvas_width) != bitmap.width ||
      static_cast<int>(info.canvas_height) != bitmap.height) {
    return false;
  }
  std::uint8_t* frame = nullptr;
  int timestamp = 0;
  if (!WebPAnimDecoderGetNext(decoder.get(), &frame, &timestamp) || !frame) return false;
  std::memcpy(bitmap.pixels.data(), frame, bitmap.pixels.size());
  return true;
}

}  // namespace

std::shared_ptr<ui::Image> decodeWebp(std::span<const std::uint8_t> data) {
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(data.data(), data.size(), &features) != VP8_STATUS_OK ||
      !withinPixelCap(features.width, features.height)) {
    return nullptr;
  }
  const WebPData webp{data.data(), data.size()};
  std::unique_ptr<WebPDemuxer, DemuxDeleter> demux(WebPDemux(&webp));
  if (features.has_animation && demux) {
    // The canvas, not the first frame's own rectangle, is the image.
    const int width = static_cast<int>(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH));
    const int height = static_cast<int>(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT));
    if (!withinPixelCap(width, height)) return nullptr;
    features.width = width;
    features.height = height;
  }
  auto bitmap = makeBitmap(features.width, features.height);
  const bool decoded = features.has_animation ? decodeFirstFrame(webp, *bitmap) : decodeStill(data, *bitmap);
  if (!decoded) return nullptr;

  WebPChunkIterator profileChunk{};
  WebPChunkIterator exifChunk{};
  const auto profile = chunk(demux.get(), "ICCP", profileChunk);
  const auto exif = chunk(demux.get(), "EXIF", exifChunk);
  if (!profile.empty()) convertBgraToSrgb(*bitmap, profile);
  premultiplyBgra(*bitmap);
  const ui::ImageOrientation orientation = orientationFromExif(exif);
  if (demux) {
    WebPDemuxReleaseChunkIterator(&profileChunk);
    WebPDemuxReleaseChunkIterator(&exifChunk);
  }
  return std::make_shared<ui::Image>(std::shared_ptr<const ui::Bitmap>(std::move(bitmap)), 1.0, orientation);
}

}  // namespace graphics

// TIFF through libtiff, from memory: the first directory's size against the cap first, then its
// pixels through libtiff's RGBA interface in stored row order (the orientation tag becomes the
// image's orientation instead of being applied); an ICC profile is converted to sRGB. libtiff's
// messages are kept quiet per file. Any thread.

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/graphics/color_profile.h"
#include "platform/graphics/decoders.h"
#include "platform/graphics/exif_orientation.h"
#include "platform/graphics/image_limits.h"
#include "platform/graphics/pixel_layout.h"

namespace graphics {
namespace {

struct Reader {
  std::span<const std::uint8_t> data;
  toff_t at = 0;
};

tmsize_t readProc(thandle_t handle, void* buffer, tmsize_t size) {
  auto* reader = static_cast<Reader*>(handle);
  if (size <= 0 || reader->at >= reader->data.size()) return 0;
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(size), reader->data.size() - reader->at);
  std::memcpy(buffer, reader->data.data() + reader->at, n);
  reader->at += n;
  return static_cast<tmsize_t>(n);
}
tmsize_t writeProc(thandle_t, void*, tmsize_t) { return -1; }
toff_t seekProc(thandle_t handle, toff_t offset, int whence) {
  auto* reader = static_cast<Reader*>(handle);
  toff_t base = 0;
  if (whence == SEEK_CUR) base = reader->at;
  if (whence == SEEK_END) base = reader->data.size();
  const toff_t target = base + offset;
  if (target < base && offset > 0) return static_cast<toff_t>(-1);  // wrapped
  reader->at = target;
  return target;
}
int closeProc(thandle_t) { return 0; }
toff_t sizeProc(thandle_t handle) { return static_cast<Reader*>(handle)->data.size(); }
int quietHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
struct OptionsDeleter {
  void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

}  // namespace

std::shared_ptr<ui::Image> decodeTiff(std::span<const std::uint8_t> data) {
  std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(TIFFOpenOptionsAlloc());
  if (!options) return nullptr;
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), quietHandler, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), quietHandler, nullptr);
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(kMaxImagePixels * 4));
  Reader reader{data};
  // "m": no memory mapping, every read goes through readProc.
  std::unique_ptr<TIFF, TiffCloser> file(TIFFClientOpenExt("image", "rm", &reader, readProc, writeProc, seekProc,
                                                           closeProc, sizeProc, nullptr, nullptr, options.get()));
  if (!file) return nullptr;
  TIFF* tiff = file.get();
  std::uint32_t width = 0, height = 0;
  if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) ||
      !withinPixelCap(width, height)) {
    return nullptr;
  }
  std::uint16_t orientationTag = ORIENTATION_TOPLEFT;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientationTag);
  if (orientationTag < ORIENTATION_TOPLEFT || orientationTag > ORIENTATION_LEFTBOT) orientationTag = ORIENTATION_TOPLEFT;

  char message[1024] = {};
  if (!TIFFRGBAImageOK(tiff, message)) return nullptr;
  TIFFRGBAImage reading{};
  if (!TIFFRGBAImageBegin(&reading, tiff, 0, message)) return nullptr;
  // Asking for the file's own orientation makes libtiff leave the rows as stored.
  reading.req_orientation = orientationTag;
  std::vector<std::uint32_t> raster(static_cast<std::size_t>(width) * height);
  const int ok = TIFFRGBAImageGet(&reading, raster.data(), width, height);
  TIFFRGBAImageEnd(&reading);
  if (!ok) return nullptr;

  // libtiff's words hold R in the low byte and are premultiplied already.
  auto bitmap = makeBitmap(static_cast<int>(width), static_cast<int>(height));
  auto* out = reinterpret_cast<std::uint32_t*>(bitmap->pixels.data());
  for (std::size_t i = 0; i < raster.size(); ++i) {
    const std::uint32_t p = raster[i];
    out[i] = (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
  }
  std::uint32_t profileSize = 0;
  void* profile = nullptr;
  if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &profileSize, &profile) && profile && profileSize > 0) {
    convertPremultipliedBgraToSrgb(*bitmap, {static_cast<const std::uint8_t*>(profile), profileSize});
  }
  return std::make_shared<ui::Image>(std::shared_ptr<const ui::Bitmap>(std::move(bitmap)), 1.0,
                                     orientationFromTag(orientationTag));
}

}  // namespace graphics

// HEIF and AVIF through libheif: the primary image's size against the cap first, then its pixels
// as 8-bit RGBA. libheif applies the file's rotation and mirroring (irot, imir) itself, so these
// images come out upright with orientation Up. An ICC profile is converted to sRGB. Any thread.

#include <libheif/heif.h>

#include <memory>
#include <mutex>

#include "platform/graphics/color_profile.h"
#include "platform/graphics/decoders.h"
#include "platform/graphics/image_limits.h"
#include "platform/graphics/pixel_layout.h"

namespace graphics {
namespace {

// These deleters free libheif objects on every return. Destruction runs in reverse of declaration:
// image, options, handle, then context.
struct ContextDeleter {
  void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleDeleter {
  void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageDeleter {
  void operator()(heif_image* image) const { heif_image_release(image); }
};
struct OptionsDeleter {
  void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};

// Once per process, before the first context (it registers the library's decoders).
void initialiseLibrary() {
  // call_once makes threads that decode their first HEIF at the same moment wait for a single
  // heif_init.
  static std::once_flag once;
  std::call_once(once, [] { heif_init(nullptr); });
}

std::vector<std::uint8_t> iccProfileOf(const heif_image_handle* handle) {
  const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
  // Only the prof and rICC types carry raw ICC data. Any other type gives an empty profile, and
  // then no conversion is done.
  if (type != heif_color_profile_type_prof && type != heif_color_profile_type_rICC) return {};
  std::vector<std::uint8_t> profile(heif_image_handle_get_raw_color_profile_size(handle));
  // A profile of size zero or a failed read gives an empty vector, which decodeHeif treats as no
  // profile.
  if (profile.empty() || heif_image_handle_get_raw_color_profile(handle, profile.data()).code != heif_error_Ok) {
    return {};
  }
  return profile;
}

}  // namespace

std::shared_ptr<ui::Image> decodeHeif(std::span<const std::uint8_t> data) {
  initialiseLibrary();
  std::unique_ptr<heif_context, ContextDeleter> context(heif_context_alloc());
  if (!context) return nullptr;
  // The limit is set before reading, so libheif itself refuses images with a larger side.
  heif_context_set_maximum_image_size_limit(context.get(), static_cast<int>(kMaxImageSide));
  // Without a copy, libheif reads `data` in place. This is valid because the context is freed
  // before decodeHeif returns.
  if (heif_context_read_from_memory_without_copy(context.get(), data.data(), data.size(), nullptr).code !=
      heif_error_Ok) {
    return nullptr;
  }
  heif_image_handle* rawHandle = nullptr;
  if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok || !rawHandle) {
    return nullptr;
  }
  std::unique_ptr<heif_image_handle, HandleDeleter> handle(rawHandle);
  // The declared size is checked before decoding, which is the step that allocates pixels.
  if (!withinPixelCap(heif_image_handle_get_width(handle.get()), heif_image_handle_get_height(handle.get()))) {
    return nullptr;
  }

  std::unique_ptr<heif_decoding_options, OptionsDeleter> options(heif_decoding_options_alloc());
  heif_image* rawImage = nullptr;
  if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, options.get())
              .code != heif_error_Ok ||
      !rawImage) {
    return nullptr;
  }
  std::unique_ptr<heif_image, ImageDeleter> image(rawImage);
  const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
  const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
  int sourceStride = 0;
  const std::uint8_t* plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &sourceStride);
  // The copy below reads the decoded plane, so it checks that plane's own size. Each row must hold
  // width·4 bytes.
  if (!plane || !withinPixelCap(width, height) || sourceStride < width * 4) return nullptr;

  auto bitmap = makeBitmap(width, height);
  // RGBA becomes BGRA by swapping bytes 0 and 2. Opaque red (255, 0, 0, 255) is stored as 0, 0,
  // 255, 255.
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* from = plane + static_cast<std::size_t>(y) * sourceStride;
    std::uint8_t* to = bitmap->pixels.data() + static_cast<std::size_t>(y) * bitmap->stride;
    for (int x = 0; x < width; ++x, from += 4, to += 4) {
      to[0] = from[2];
      to[1] = from[1];
      to[2] = from[0];
      to[3] = from[3];
    }
  }
  const bool premultiplied = heif_image_handle_is_premultiplied_alpha(handle.get());
  const auto profile = iccProfileOf(handle.get());
  // Premultiplied pixels are converted with their alpha taken off and put back. Straight pixels
  // are converted while still straight and only then premultiplied, because the bitmap layout is
  // premultiplied.
  if (premultiplied) {
    if (!profile.empty()) convertPremultipliedBgraToSrgb(*bitmap, profile);
  } else {
    if (!profile.empty()) convertBgraToSrgb(*bitmap, profile);
    premultiplyBgra(*bitmap);
  }
  return std::make_shared<ui::Image>(std::shared_ptr<const ui::Bitmap>(std::move(bitmap)), 1.0,
                                     ui::ImageOrientation::Up);
}

}  // namespace graphics

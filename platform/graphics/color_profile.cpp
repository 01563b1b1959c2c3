// Any thread.

#include "platform/graphics/color_profile.h"

#include <lcms2.h>

#include <memory>

#include "platform/graphics/pixel_layout.h"

namespace graphics {
namespace {

// ProfileCloser and TransformDeleter let unique_ptr free Little CMS handles on every early return
// in toSrgb and in the converters.
struct ProfileCloser {
  void operator()(void* profile) const { cmsCloseProfile(profile); }
};
struct TransformDeleter {
  void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

// The transform from the embedded profile to sRGB, or nullptr when there is nothing to convert.
std::unique_ptr<void, TransformDeleter> toSrgb(std::span<const std::uint8_t> iccProfile) {
  // An empty profile means there is nothing to convert; nullptr makes both converters return with
  // the pixels untouched.
  if (iccProfile.empty()) return nullptr;
  Profile source(cmsOpenProfileFromMem(iccProfile.data(), static_cast<cmsUInt32Number>(iccProfile.size())));
  // A transform with TYPE_BGRA_8 on both sides needs an RGB source space, so a grey or CMYK
  // profile gives nullptr instead of a conversion.
  if (!source || cmsGetColorSpace(source.get()) != cmsSigRgbData) return nullptr;
  Profile srgb(cmsCreate_sRGBProfile());
  if (!srgb) return nullptr;
  // Both profiles close when toSrgb returns, which the transform outlives. cmsFLAGS_COPY_ALPHA
  // carries each pixel's alpha byte through to the output.
  return std::unique_ptr<void, TransformDeleter>(cmsCreateTransform(
      source.get(), TYPE_BGRA_8, srgb.get(), TYPE_BGRA_8, INTENT_PERCEPTUAL, cmsFLAGS_COPY_ALPHA));
}

}  // namespace

void convertBgraToSrgb(ui::Bitmap& bitmap, std::span<const std::uint8_t> iccProfile) {
  auto transform = toSrgb(iccProfile);
  if (!transform) return;
  // The conversion is in place: the same buffer and byte stride serve as input and output, width
  // pixels per line over height lines. The trailing zeros are plane strides, which interleaved
  // BGRA does not use.
  cmsDoTransformLineStride(transform.get(), bitmap.pixels.data(), bitmap.pixels.data(),
                           static_cast<cmsUInt32Number>(bitmap.width), static_cast<cmsUInt32Number>(bitmap.height),
                           static_cast<cmsUInt32Number>(bitmap.stride), static_cast<cmsUInt32Number>(bitmap.stride), 0, 0);
}

void convertPremultipliedBgraToSrgb(ui::Bitmap& bitmap, std::span<const std::uint8_t> iccProfile) {
  auto transform = toSrgb(iccProfile);
  if (!transform) return;
  // For an opaque bitmap, premultiplied and straight values are the same, so the unpremultiply and
  // premultiply round trip is skipped along with its rounding loss.
  const bool opaque = isOpaque(bitmap);
  // The transform must see straight colour. Its curves are not linear, so converting premultiplied
  // values would shift the colours of translucent pixels.
  if (!opaque) unpremultiplyBgra(bitmap);
  cmsDoTransformLineStride(transform.get(), bitmap.pixels.data(), bitmap.pixels.data(),
                           static_cast<cmsUInt32Number>(bitmap.width), static_cast<cmsUInt32Number>(bitmap.height),
                           static_cast<cmsUInt32Number>(bitmap.stride), static_cast<cmsUInt32Number>(bitmap.stride), 0, 0);
  if (!opaque) premultiplyBgra(bitmap);
}

}  // namespace graphics

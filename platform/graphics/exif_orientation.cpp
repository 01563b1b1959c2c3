// Any thread.

#include "platform/graphics/exif_orientation.h"

#include <libexif/exif-data.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace graphics {
namespace {

// libexif's loader expects this header. orientationFromExif compares a block against it and
// prepends it when it is missing.
constexpr std::uint8_t kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};

struct ExifDataReleaser {
  void operator()(ExifData* data) const { exif_data_unref(data); }
};

}  // namespace

// Only values 2 to 8 turn the image. Value 1 and anything else, such as 0 or 9, give Up.
ui::ImageOrientation orientationFromTag(unsigned value) {
  switch (value) {
    case 2: return ui::ImageOrientation::UpMirrored;
    case 3: return ui::ImageOrientation::Down;
    case 4: return ui::ImageOrientation::DownMirrored;
    case 5: return ui::ImageOrientation::LeftMirrored;
    case 6: return ui::ImageOrientation::Right;
    case 7: return ui::ImageOrientation::RightMirrored;
    case 8: return ui::ImageOrientation::Left;
    default: return ui::ImageOrientation::Up;
  }
}

ui::ImageOrientation orientationFromExif(std::span<const std::uint8_t> exif) {
  // Eight bytes is the smallest TIFF header: byte order, magic number and the offset of IFD 0.
  if (exif.size() < 8) return ui::ImageOrientation::Up;
  // libexif wants the "Exif\0\0" header in front of the TIFF structure.
  std::vector<std::uint8_t> withHeader;
  // A block without the header is copied after one, and `exif` then views that copy. withHeader
  // lives until the function returns, so the view stays valid.
  if (exif.size() < sizeof kExifHeader || std::memcmp(exif.data(), kExifHeader, sizeof kExifHeader) != 0) {
    withHeader.reserve(exif.size() + sizeof kExifHeader);
    withHeader.insert(withHeader.end(), std::begin(kExifHeader), std::end(kExifHeader));
    withHeader.insert(withHeader.end(), exif.begin(), exif.end());
    exif = withHeader;
  }
  std::unique_ptr<ExifData, ExifDataReleaser> data(exif_data_new());
  if (!data) return ui::ImageOrientation::Up;
  // Only IFD 0 is read: maker notes and libexif's conformance fix-ups are not wanted.
  exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_set_option(data.get(), EXIF_DATA_OPTION_DONT_CHANGE_MAKER_NOTE);
  // Load errors are not checked. A broken block simply leaves IFD 0 without the entry, and that
  // gives Up below.
  exif_data_load_data(data.get(), exif.data(), static_cast<unsigned>(std::min<std::size_t>(exif.size(), 0xFFFFFFFFu)));
  ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
  // exif_get_short reads two bytes. This check needs a SHORT with at least one component and two
  // bytes of data before it is called.
  if (!entry || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 || entry->size < 2 || !entry->data) {
    return ui::ImageOrientation::Up;
  }
  // The byte order comes from the block's TIFF header, so a value of 6 reads as 6 in either Intel
  // or Motorola order.
  return orientationFromTag(exif_get_short(entry->data, exif_data_get_byte_order(data.get())));
}

}  // namespace graphics

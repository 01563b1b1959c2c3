// GIF through giflib: the first frame, drawn at its offset on a transparent canvas of the logical
// screen's size, with its graphic control block's transparent colour. Later frames are not read.
// Any thread.

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/graphics/decoders.h"
#include "platform/graphics/image_limits.h"
#include "platform/graphics/pixel_layout.h"

namespace graphics {
namespace {

struct Reader {
  std::span<const std::uint8_t> data;
  std::size_t at = 0;
};

int readFromMemory(GifFileType* gif, GifByteType* buffer, int length) {
  auto* reader = static_cast<Reader*>(gif->UserData);
  if (length <= 0) return 0;
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(length), reader->data.size() - reader->at);
  std::memcpy(buffer, reader->data.data() + reader->at, n);
  reader->at += n;
  return static_cast<int>(n);
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

// The transparent colour index of a graphic control extension, or -1.
int transparentIndex(const GifByteType* block) {
  if (!block || block[0] < 4) return -1;
  return (block[1] & 0x01) ? block[4] : -1;
}

// Rows of an interlaced frame come in four passes.
std::vector<int> rowOrder(int height, bool interlaced) {
  std::vector<int> rows;
  rows.reserve(static_cast<std::size_t>(height));
  if (!interlaced) {
    for (int y = 0; y < height; ++y) rows.push_back(y);
    return rows;
  }
  constexpr int kStart[] = {0, 4, 2, 1};
  constexpr int kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (int y = kStart[pass]; y < height; y += kStep[pass]) rows.push_back(y);
  }
  return rows;
}

}  // namespace

std::shared_ptr<ui::Image> decodeGif(std::span<const std::uint8_t> data) {
  Reader reader{data};
  int error = 0;
  std::unique_ptr<GifFileType, GifCloser> file(DGifOpen(&reader, readFromMemory, &error));
  if (!file) return nullptr;
  GifFileType* gif = file.get();
  // The canvas, like the frame, must be within what the data could fill.
  if (!withinPixelCap(gif->SWidth, gif->SHeight) ||
      !plausibleForData(gif->SWidth, gif->SHeight, data.size(), kGifMaxPixelsPerByte)) {
    return nullptr;
  }

  int transparent = -1;
  while (true) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return nullptr;
    if (type == TERMINATE_RECORD_TYPE) return nullptr;  // no frame at all
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return nullptr;
      if (code == GRAPHICS_EXT_FUNC_CODE) transparent = transparentIndex(block);
      while (block) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return nullptr;
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) return nullptr;
    if (DGifGetImageDesc(gif) == GIF_ERROR) return nullptr;
    break;
  }

  const GifImageDesc& frame = gif->Image;
  if (!withinPixelCap(frame.Width, frame.Height) || frame.Left < 0 || frame.Top < 0 ||
      !plausibleForData(frame.Width, frame.Height, data.size(), kGifMaxPixelsPerByte)) {
    return nullptr;
  }
  const ColorMapObject* colors = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
  if (!colors || !colors->Colors || colors->ColorCount <= 0) return nullptr;

  auto bitmap = makeBitmap(gif->SWidth, gif->SHeight);
  std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
  for (const int y : rowOrder(frame.Height, frame.Interlace)) {
    if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) return nullptr;
    const int canvasY = frame.Top + y;
    if (canvasY >= bitmap->height) continue;  // parts of the frame beyond the canvas are clipped
    std::uint8_t* row = bitmap->pixels.data() + static_cast<std::size_t>(canvasY) * bitmap->stride;
    const int visible = std::min(frame.Width, bitmap->width - frame.Left);
    for (int x = 0; x < visible; ++x) {
      const int index = line[static_cast<std::size_t>(x)];
      if (index == transparent || index >= colors->ColorCount) continue;  // stays transparent
      std::uint8_t* p = row + static_cast<std::size_t>(frame.Left + x) * 4;
      const GifColorType& color = colors->Colors[index];
      p[0] = color.Blue;
      p[1] = color.Green;
      p[2] = color.Red;
      p[3] = 255;
    }
  }
  return std::make_shared<ui::Image>(std::shared_ptr<const ui::Bitmap>(std::move(bitmap)), 1.0,
                                     ui::ImageOrientation::Up);
}

}  // namespace graphics

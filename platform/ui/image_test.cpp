/*
 * Tests Image's lazy decoding with CountingSource, a fake ImageSource that builds transparent
 * bitmaps and counts full and reduced decodes. The counters are atomic because the threaded test
 * increments them from several threads at once.
 */
#include "platform/ui/image.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace ui {
namespace {

// A source that counts its decodes and can decode at half size.
class CountingSource : public ImageSource {
 public:
  CountingSource(int width, int height, bool canReduce) : width_(width), height_(height), canReduce_(canReduce) {}
  int pixelWidth() const override { return width_; }
  int pixelHeight() const override { return height_; }
  std::shared_ptr<const Bitmap> decode() const override {
    ++fullDecodes;
    return std::make_shared<const Bitmap>(Bitmap::transparent(width_, height_));
  }
  std::shared_ptr<const Bitmap> decodeForDrawing(int, int) const override {
    ++reducedDecodes;
    if (!canReduce_) return nullptr;
    // Halves each side whatever size is asked, so a 40x40 source yields 20x20.
    return std::make_shared<const Bitmap>(Bitmap::transparent(width_ / 2, height_ / 2));
  }
  mutable std::atomic<int> fullDecodes{0};
  mutable std::atomic<int> reducedDecodes{0};

 private:
  int width_;
  int height_;
  bool canReduce_;
};

TEST(Image, SizeOfALazyImageIsKnownWithoutDecoding) {
  auto source = std::make_shared<CountingSource>(30, 60, true);
  Image image(source, 3, ImageOrientation::Right);
  // 30x60 pixels at scale 3 are 10x20 points; Right is a quarter turn, so they become 20x10.
  EXPECT_EQ(image.size(), (Size{20, 10}));  // a quarter turn swaps the sides
  EXPECT_EQ(source->fullDecodes, 0);
}

TEST(Image, LazyImageDecodesOnceAcrossThreads) {
  auto source = std::make_shared<CountingSource>(8, 8, true);
  Image image(source, 1, ImageOrientation::Up);
  std::vector<std::thread> threads;
  std::vector<const Bitmap*> seen(4);
  // Four threads race on the first bitmap() call, and each stores the pointer it got.
  for (std::size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&, i] { seen[i] = image.bitmap().get(); });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(source->fullDecodes, 1);
  for (const auto* bitmap : seen) EXPECT_EQ(bitmap, seen[0]);
}

TEST(Image, DrawingSmallerAsksTheSourceAndFallsBackToTheWholeBitmap) {
  auto reducing = std::make_shared<CountingSource>(40, 40, true);
  Image image(reducing, 1, ImageOrientation::Up);
  EXPECT_EQ(image.bitmapForDrawing(20, 20)->width, 20);
  // 40x40 is not below the 40x40 source, so no reduced decode is asked and the full bitmap comes
  // back. The reduced count stays at one, from the 20x20 call.
  EXPECT_EQ(image.bitmapForDrawing(40, 40), image.bitmap());  // full size: no reduced decode asked
  EXPECT_EQ(reducing->reducedDecodes, 1);

  auto fixed = std::make_shared<CountingSource>(40, 40, false);
  Image whole(fixed, 1, ImageOrientation::Up);
  // The non-reducing source returns nullptr for 10x10, so the full bitmap is used. The later
  // bitmap() call reuses it, leaving one full decode.
  EXPECT_EQ(whole.bitmapForDrawing(10, 10), whole.bitmap());
  EXPECT_EQ(fixed->fullDecodes, 1);

  auto bitmap = std::make_shared<const Bitmap>(Bitmap::transparent(4, 2));
  Image decoded(bitmap, 2, ImageOrientation::Up);
  // A pre-decoded image ignores the requested size; its 4x2 pixels at scale 2 are 2x1 points.
  EXPECT_EQ(decoded.bitmapForDrawing(1, 1), bitmap);
  EXPECT_EQ(decoded.size(), (Size{2, 1}));
}

}  // namespace
}  // namespace ui

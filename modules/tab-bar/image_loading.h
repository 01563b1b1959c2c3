#pragma once

// The image source of the avatar and the badged glyph: an image read from a file URL or
// downloaded from any other URL, handed to a completion on the main queue.
//
// Threads: called on the framework's queue for asynchronous functions. A file is read and decoded
// on the calling thread; a downloaded body is decoded on the URL-loading client's callback thread.
// The completion runs on the main queue, or at once on the calling thread when the text does not
// parse as a URL.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/image.h"

namespace tabbar {

// Called exactly once, with the image or nullptr.
using ImageCompletion = std::function<void(std::shared_ptr<ui::Image>)>;

void loadImage(const std::string& uri, ImageCompletion completion);

}  // namespace tabbar

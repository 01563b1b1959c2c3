// loadImage: file URLs read and decoded here, other URLs downloaded by the shared URL-loading
// client and decoded on its callback thread; the completion always hops to the main queue, unless
// the text does not parse.

#include "modules/tab-bar/image_loading.h"

#include "platform/dispatch/main_queue.h"
#include "platform/foundation/data_read.h"
#include "platform/foundation/url.h"
#include "platform/graphics/image_decoder.h"
#include "platform/net/url_session.h"

namespace tabbar {
namespace {

void completeOnMain(ImageCompletion completion, std::shared_ptr<ui::Image> image) {
  dispatch::MainQueue::main().async(
      [completion = std::move(completion), image = std::move(image)]() mutable { completion(std::move(image)); });
}

}  // namespace

void loadImage(const std::string& uri, ImageCompletion completion) {
  const std::optional<foundation::Url> url = foundation::Url::parse(uri);
  if (!url) {
    completion(nullptr);
    return;
  }
  if (url->isFileURL()) {
    // The read error, like the decoder's, is of no interest: either way there is no image.
    const auto data = foundation::readData(*url);
    completeOnMain(std::move(completion), data ? graphics::imageFromData(*data) : nullptr);
    return;
  }
  // Any other URL, with any scheme or none; the task is neither kept nor cancelled. The response
  // and the error are not looked at: a body of any status that decodes is the image.
  net::UrlSession::shared()
      .dataTask(*url,
                [completion = std::move(completion)](std::optional<std::vector<std::uint8_t>> data,
                                                     std::optional<net::UrlResponse>,
                                                     std::optional<net::UrlError>) mutable {
                  completeOnMain(std::move(completion), data ? graphics::imageFromData(*data) : nullptr);
                })
      ->resume();
}

}  // namespace tabbar

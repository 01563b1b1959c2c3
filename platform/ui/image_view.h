/*
 * A View with one extra property, its image, held in a ViewProperty so observers can follow
 * changes through observeImage. It is registered under the platform class name UIImageView.
 */
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/base/class_name.h"
#include "platform/ui/image.h"
#include "platform/ui/view.h"

namespace ui {

class ImageView : public View {
 public:
  using View::View;
  // The base View is default-constructed, then the image goes through the property like any later
  // setImage.
  explicit ImageView(std::shared_ptr<const Image> image) { image_.set(std::move(image)); }

  std::shared_ptr<const Image> image() const { return image_.ref(); }
  void setImage(std::shared_ptr<const Image> image) { image_.set(std::move(image)); }
  foundation::Observation observeImage(foundation::ObservingOptions options,
                                       ViewProperty<std::shared_ptr<const Image>>::Callback callback) {
    return image_.observe(options, std::move(callback));
  }

 private:
  ViewProperty<std::shared_ptr<const Image>> image_;
};
inline const platform::ClassName<ImageView> kImageViewClassName{"UIImageView"};

}  // namespace ui

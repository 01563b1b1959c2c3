#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/class_name.h"
#include "platform/foundation/observation.h"
#include "platform/ui/geometry.h"
#include "platform/ui/layer.h"

namespace ui {

class Window;

template <class T>
using ViewProperty = foundation::Observable<T, foundation::NoLock>;
template <class T>
using ViewObservers = foundation::ObserverList<T, foundation::NoLock>;

// A node of the view tree. Views live on the main thread; their observable properties (hidden,
// alpha, window) notify on every set, inside the set.
class View : public std::enable_shared_from_this<View> {
 public:
  View() = default;
  explicit View(Rect frame) : frame_(frame) {}
  virtual ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // The most derived class name, as the platform reports it (platform/base/class_name.h): a
  // class need not, and should not, answer this itself.
  virtual std::string_view className() const { return className_.get(*this); }

  Rect frame() const { return frame_; }
  void setFrame(Rect frame);
  Rect bounds() const { return Rect{{0, 0}, frame_.size}; }

  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden);
  double alpha() const { return alpha_; }
  void setAlpha(double alpha);
  virtual std::shared_ptr<Window> window() const { return window_.lock(); }

  foundation::Observation observeHidden(foundation::ObservingOptions options, ViewObservers<bool>::Callback callback);
  foundation::Observation observeAlpha(foundation::ObservingOptions options, ViewObservers<double>::Callback callback);
  foundation::Observation observeWindow(foundation::ObservingOptions options,
                                        ViewObservers<std::weak_ptr<Window>>::Callback callback);

  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  std::shared_ptr<View> superview() const { return superview_.lock(); }
  // Adds the view as the last subview, taking it from its old superview first.
  void addSubview(const std::shared_ptr<View>& view);
  void removeFromSuperview();
  bool isDescendantOf(const View& ancestor) const;

  const std::shared_ptr<Layer>& layer() const { return layer_; }

  std::optional<Color> backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(std::optional<Color> color) { backgroundColor_ = color; }
  bool isOpaque() const { return opaque_; }
  void setOpaque(bool opaque) { opaque_ = opaque; }
  bool clipsToBounds() const { return clipsToBounds_; }
  void setClipsToBounds(bool clips) { clipsToBounds_ = clips; }
  unsigned autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
  bool translatesAutoresizingMaskIntoConstraints() const { return translatesAutoresizingMask_; }
  void setTranslatesAutoresizingMaskIntoConstraints(bool translates) { translatesAutoresizingMask_ = translates; }
  ContentMode contentMode() const { return contentMode_; }
  void setContentMode(ContentMode mode) { contentMode_ = mode; }
  bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }

  bool isAccessibilityElement() const { return accessibilityElement_; }
  void setIsAccessibilityElement(bool element) { accessibilityElement_ = element; }
  std::uint64_t accessibilityTraits() const { return accessibilityTraits_; }
  void setAccessibilityTraits(std::uint64_t traits) { accessibilityTraits_ = traits; }
  bool accessibilityElementsHidden() const { return accessibilityElementsHidden_; }
  void setAccessibilityElementsHidden(bool hidden) { accessibilityElementsHidden_ = hidden; }

  // Layout: a size change, or setNeedsLayout, leads to layoutSubviews on the next layout pass of
  // the main queue, for views in a window.
  void setNeedsLayout();
  bool needsLayout() const { return needsLayout_; }
  void layoutIfNeeded();
  virtual void layoutSubviews() {}
  virtual void didMoveToWindow() {}

 protected:
  // Called when the view's window changes; Window overrides window().
  void moveToWindow(const std::shared_ptr<Window>& window);

 private:
  friend class LayoutPass;
  void setWindowOfTree(const std::shared_ptr<Window>& window, std::vector<std::shared_ptr<View>>& moved);
  void detachFromSuperview();
  void resizeSubviews(Size oldSize);

  // Observers of the observable properties, made when the first observation is added.
  struct Observers {
    ViewObservers<bool> hidden;
    ViewObservers<double> alpha;
    ViewObservers<std::weak_ptr<Window>> window;
  };
  Observers& observers();
  void setWindow(const std::shared_ptr<Window>& window);

  // The fields that tree walks read come first and close together, to share cache lines.
  std::vector<std::shared_ptr<View>> subviews_;
  bool hidden_ = false;
  bool accessibilityElement_ = false;
  double alpha_ = 1.0;
  std::uint64_t accessibilityTraits_ = 0;
  std::unique_ptr<Observers> observers_;
  Rect frame_;
  std::weak_ptr<Window> window_;
  std::weak_ptr<View> superview_;
  std::shared_ptr<Layer> layer_ = std::make_shared<Layer>();
  std::optional<Color> backgroundColor_;
  bool opaque_ = true;
  bool clipsToBounds_ = false;
  unsigned autoresizingMask_ = 0;
  bool translatesAutoresizingMask_ = true;
  ContentMode contentMode_ = ContentMode::ScaleToFill;
  bool userInteractionEnabled_ = true;
  bool accessibilityElementsHidden_ = false;
  bool needsLayout_ = false;
  platform::CachedClassName className_;
};

inline const platform::ClassName<View> kViewClassName{"UIView"};

}  // namespace ui

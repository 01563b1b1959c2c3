#include "modules/tab-bar/image_loading.h"
namespace tabbar { void loadImage(const std::string&, ImageCompletion completion) { completion(nullptr); } }

#pragma once
// The image of an upload: redrawn into a square (stretched, the aspect ratio is not kept) and
// encoded as JPEG.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Image.h"
#include "sdk/Tool/VLFormData.h"

namespace VLImageUpload {

// JPEG bytes of `image` drawn into a `side` x `side` bitmap; none when the image is empty (no
// pixels) or cannot be drawn or encoded.
std::optional<std::string> squareJPEG(const platform::Image& image, int side, double quality);
// The one part of an upload: the square JPEG under `name`, with an empty file name.
std::shared_ptr<VLFormData> formData(const platform::Image& image, const std::string& name, int side);

}  // namespace VLImageUpload

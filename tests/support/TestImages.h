#pragma once
// Image bytes for tests: a PNG or a JPEG of one colour, as a server would send them.
#include <cstdint>
#include <vector>

namespace testsupport {

std::vector<uint8_t> pngBytes(int width, int height);
std::vector<uint8_t> jpegBytes(int width, int height);

}  // namespace testsupport

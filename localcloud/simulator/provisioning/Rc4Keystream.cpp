/*
 * Builds the SmartLink mask with RC4. The key schedule permutes 0 to 255 under the repeating text
 * key, then 256 generator steps give one output byte each.
 */
#include "localcloud/simulator/provisioning/Rc4Keystream.h"

#include <numeric>
#include <stdexcept>
#include <utility>

namespace localcloud {

Keystream rc4Keystream(std::string_view key) {
    if (key.empty()) throw std::invalid_argument("the SmartLink key is empty");
    std::array<std::uint8_t, 256> state{};
    std::iota(state.begin(), state.end(), 0);
    std::uint8_t j = 0;
    for (std::size_t i = 0; i < state.size(); ++i) {
        // The uint8_t cast keeps j modulo 256. Step i uses key byte i % key.size(), so a short key
        // repeats across all 256 steps.
        j = static_cast<std::uint8_t>(j + state[i] + static_cast<std::uint8_t>(key[i % key.size()]));
        std::swap(state[i], state[j]);
    }
    Keystream out{};
    std::uint8_t i = 0;
    j = 0;
    for (auto& byte : out) {
        // The index moves before the swap, so the first output byte reads state[1].
        i = static_cast<std::uint8_t>(i + 1);
        j = static_cast<std::uint8_t>(j + state[i]);
        std::swap(state[i], state[j]);
        byte = state[static_cast<std::uint8_t>(state[i] + state[j])];
    }
    return out;
}

}  // namespace localcloud

/*
 * Converts between bytes and text, writes bytes as two hexadecimal digits each in lower or upper
 * case, and reads such digits back into bytes.
 */
#include "tests/support/Bytes.h"

namespace testsupport {

namespace {

std::string inDigits(const void* data, std::size_t length, const char* alphabet) {
    const auto* in = static_cast<const std::uint8_t*>(data);
    std::string out;
    out.reserve(length * 2);
    for (std::size_t i = 0; i < length; ++i) {
        // The high four bits choose the first digit and the low four bits the second, so 0xA7
        // gives a then 7 with the lower-case alphabet.
        out.push_back(alphabet[in[i] >> 4]);
        out.push_back(alphabet[in[i] & 0x0F]);
    }
    return out;
}

}  // namespace

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

std::string text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

std::string hex(const void* data, std::size_t length) { return inDigits(data, length, "0123456789abcdef"); }

std::string upperHex(const void* data, std::size_t length) { return inDigits(data, length, "0123456789ABCDEF"); }

std::vector<std::uint8_t> unhex(std::string_view hexText) {
    std::vector<std::uint8_t> out;
    // The condition i + 1 < size stops before a lone last digit, so "abc" yields the single byte
    // 0xab.
    for (std::size_t i = 0; i + 1 < hexText.size(); i += 2) {
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hexText.substr(i, 2)), nullptr, 16)));
    }
    return out;
}

}  // namespace testsupport

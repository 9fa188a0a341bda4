#pragma once
// Bytes as the tests write them: from and to text, and as hexadecimal digits (known answers, digests,
// what a peer logs).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

std::vector<std::uint8_t> bytes(std::string_view text);
std::string text(const std::vector<std::uint8_t>& bytes);

// Two digits a byte, in lower case (hex) or upper case (upperHex).
std::string hex(const void* data, std::size_t length);
std::string upperHex(const void* data, std::size_t length);
template <class Container>
requires requires(const Container& c) {
    c.data();
    c.size();
}
std::string hex(const Container& data) { return hex(data.data(), data.size()); }

// The bytes of hexadecimal digits, two a byte (a last odd digit is left out).
std::vector<std::uint8_t> unhex(std::string_view digits);

}  // namespace testsupport

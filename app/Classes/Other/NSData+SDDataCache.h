#pragma once
// The carousel's disk cache of downloaded images: Library/Caches/SDDataCache, one file per address
// named by the upper-case MD5 of the address's UTF-8 text, holding the bytes the server returned.
// The first lookup of a run empties a cache that holds 100 entries or more.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace SDDataCache {

// The directory, made with its parents when missing.
std::string cachePath();
// 32 upper-case hexadecimal digits.
std::string creatMD5StringWithString(const std::string& text);
std::string creatDataPathWithString(const std::string& text);
// The bytes kept for the address; none when there are none.
std::optional<std::vector<uint8_t>> getDataCacheWithIdentifier(const std::string& identifier);
// Writes atomically; errors are ignored (a cache may lose an entry).
void saveDataCacheWithIdentifier(const std::vector<uint8_t>& data, const std::string& identifier);
void clearCache();

}  // namespace SDDataCache

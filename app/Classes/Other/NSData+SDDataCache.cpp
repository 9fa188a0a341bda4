/*
 * Keeps downloaded bytes as files in the caches directory, one file per identifier at a path built
 * from the identifier's MD5 by creatDataPathWithString. Reads and writes both go through that
 * path. The first lookup of a process counts the directory's entries and removes the whole
 * directory at 100 or more. cachePath recreates it on its next call.
 */
#include "app/Classes/Other/NSData+SDDataCache.h"

#include <cctype>
#include <filesystem>

#include "platform/Files.h"
#include "platform/Paths.h"
#include "sdk/Tool/NSString+VLCategory.h"

namespace SDDataCache {
namespace {

constexpr size_t kPurgeAt = 100;
// Once per run the cache is looked at as a whole.
bool checked = false;

}  // namespace

std::string cachePath() {
    std::string path = platform::Paths::caches() + "/SDDataCache";
    std::error_code ignored;
    std::filesystem::create_directories(path, ignored);
    return path;
}

std::string creatMD5StringWithString(const std::string& text) { return VLCategory::upperMD5(text); }

std::string creatDataPathWithString(const std::string& text) {
    return cachePath() + "/" + creatMD5StringWithString(text);
}

std::optional<std::vector<uint8_t>> getDataCacheWithIdentifier(const std::string& identifier) {
    // The flag is set before the scan, so the scan runs once per process even if it fails; a
    // listing error ends the count early and can only lower it.
    if (!checked) {
        checked = true;
        std::error_code ec;
        size_t entries = 0;
        for (auto it = std::filesystem::directory_iterator(cachePath(), ec);
             !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
            ++entries;
        }
        // The directory goes away here, and the read below calls cachePath, which makes it again
        // empty, so this lookup is a miss.
        if (entries >= kPurgeAt) clearCache();
    }
    auto bytes = platform::Files::read(creatDataPathWithString(identifier));
    if (!bytes) return std::nullopt;
    return std::vector<uint8_t>(bytes->begin(), bytes->end());
}

void saveDataCacheWithIdentifier(const std::vector<uint8_t>& data, const std::string& identifier) {
    platform::Files::writeAtomically(creatDataPathWithString(identifier),
                                     std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

void clearCache() {
    std::error_code ignored;
    // Removes the directory itself, not only its files.
    std::filesystem::remove_all(platform::Paths::caches() + "/SDDataCache", ignored);
}

}  // namespace SDDataCache

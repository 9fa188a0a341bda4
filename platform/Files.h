#pragma once
// File helpers: atomic writes (temporary file, fsync, rename) with an explicit mode.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Files {
public:
    // Writes `bytes` to `path` so that a reader sees either the old file or the whole new one,
    // never a part. Creates missing parent folders. Returns false (errno kept) when it fails;
    // the old file then stays as it was and no temporary file is left behind.
    static bool writeAtomically(const std::string& path, std::string_view bytes, unsigned mode = 0644);
    static std::optional<std::string> read(const std::string& path);
    static bool exists(const std::string& path);
    static bool remove(const std::string& path);
    static bool createDirectories(const std::string& path, unsigned mode = 0755);
};

}  // namespace platform

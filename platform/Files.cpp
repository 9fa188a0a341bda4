/*
 * File helpers over std::filesystem and POSIX calls. writeAtomically writes to a hidden temporary
 * file beside the target, syncs it and renames it over the target. Readers therefore see either
 * the old contents or all of the new ones. Each failure removes the temporary and keeps errno.
 * read, exists and remove report failure through their results instead of throwing.
 */
#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace platform {

namespace fs = std::filesystem;

bool Files::createDirectories(const std::string& path, unsigned mode) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) return true;
    // A false result can still mean the folder exists, for example when another process made it
    // first, so it is checked again. The mode is applied only to the final folder.
    if (!fs::create_directories(path, ec) && !fs::is_directory(path)) return false;
    ::chmod(path.c_str(), mode);
    return true;
}

bool Files::writeAtomically(const std::string& path, std::string_view bytes, unsigned mode) {
    fs::path target(path);
    if (target.has_parent_path() && !createDirectories(target.parent_path().string())) return false;

    // Example: "/a/b/id" gives "/a/b/.id.XXXXXX", which mkstemp fills in and opens. The temporary
    // sits in the same folder so the rename stays on one filesystem.
    std::string tmpl = (target.has_parent_path() ? target.parent_path().string() + "/" : std::string()) + "." +
                       target.filename().string() + ".XXXXXX";
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return false;
    auto fail = [&] {
        int saved = errno;
        ::close(fd);
        ::unlink(tmpl.c_str());
        // errno is restored after close and unlink so the caller sees the original cause.
        errno = saved;
        return false;
    };
    // The mode is set before any byte is written, so a secret is never readable by others.
    if (::fchmod(fd, mode) != 0) return fail();
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            // A write interrupted by a signal is retried.
            if (errno == EINTR) continue;
            return fail();
        }
        done += static_cast<size_t>(n);
    }
    // Syncing before the rename puts the contents on disk before the name points at them.
    if (::fsync(fd) != 0) return fail();
    if (::close(fd) != 0) {
        int saved = errno;
        ::unlink(tmpl.c_str());
        errno = saved;
        return false;
    }
    if (::rename(tmpl.c_str(), path.c_str()) != 0) {
        int saved = errno;
        ::unlink(tmpl.c_str());
        errno = saved;
        return false;
    }
    return true;
}

std::optional<std::string> Files::read(const std::string& path) {
    // Binary mode returns the bytes unchanged. A path that cannot be opened gives none, and an
    // empty file gives an empty string.
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool Files::exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

bool Files::remove(const std::string& path) {
    std::error_code ec;
    return fs::remove(path, ec);
}

}  // namespace platform

#include "platform/KeyedArchiver.h"

#include "platform/Files.h"
#include "platform/ProgramIdentity.h"

namespace platform {

namespace {
// Marks the file as one of the program's, so that a stray file is not taken for a record.
constexpr const char* kFormatKey = "$archiver";
constexpr const char* kRootKey = "root";
}  // namespace

bool KeyedArchiver::archiveRootObject(const nlohmann::json& object, const std::string& path, unsigned mode) {
    nlohmann::json archive = {{kFormatKey, ProgramIdentity::current().archiveTag}, {"$version", 1}, {kRootKey, object}};
    return Files::writeAtomically(path, archive.dump(), mode);
}

std::optional<nlohmann::json> KeyedArchiver::unarchiveObjectWithFile(const std::string& path) {
    auto bytes = Files::read(path);
    if (!bytes) return std::nullopt;
    auto archive = nlohmann::json::parse(*bytes, nullptr, false);
    if (!archive.is_object() || archive.value(kFormatKey, "") != ProgramIdentity::current().archiveTag ||
        !archive.contains(kRootKey)) {
        return std::nullopt;
    }
    return archive[kRootKey];
}

}  // namespace platform

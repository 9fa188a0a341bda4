#include "platform/KeyedArchiver.h"

#include "platform/Files.h"
#include "platform/ProgramIdentity.h"
#include "platform/TextEncoding.h"

namespace platform {

namespace {
// Marks the file as one of the program's, so that a stray file is not taken for a record.
constexpr const char* kFormatKey = "$archiver";
constexpr const char* kRootKey = "root";
}  // namespace

bool KeyedArchiver::archiveRootObject(const nlohmann::json& object, const std::string& path, unsigned mode) {
    nlohmann::json archive = {{kFormatKey, ProgramIdentity::current().archiveTag}, {"$version", 1}, {kRootKey, object}};
    return Files::writeAtomically(path, jsonText(archive), mode);
}

std::optional<nlohmann::json> KeyedArchiver::unarchiveObjectWithFile(const std::string& path) {
    auto bytes = Files::read(path);
    if (!bytes) return std::nullopt;
    auto archive = readJSON(*bytes);
    if (!archive.is_object()) return std::nullopt;
    // A damaged file reads as absent: the marker must be our tag as text, whatever else it holds.
    auto marker = archive.find(kFormatKey);
    auto root = archive.find(kRootKey);
    if (marker == archive.end() || !marker->is_string() ||
        marker->get_ref<const std::string&>() != ProgramIdentity::current().archiveTag || root == archive.end()) {
        return std::nullopt;
    }
    return std::move(*root);
}

}  // namespace platform

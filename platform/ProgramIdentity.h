#pragma once
// Who runs on the platform: the name in its log lines, its data root's folder, the tag that marks
// its archive files, and the prefix of the environment variables through which a person points the
// platform's sources elsewhere (<prefix>_DATA_ROOT, _BUNDLE, _LANGUAGES, _REGION, _WIFI_SSID,
// _LOCATION, _LOCALITY). The program says it once at start-up, before anything reads a path, a
// setting or a file; the platform names no program of its own.
#include <optional>
#include <string>

namespace platform {

struct ProgramIdentity {
    std::string name;               // "<name>[pid]" in log lines
    std::string dataFolder;         // the folder under $XDG_DATA_HOME or ~/.local/share
    std::string archiveTag;         // the format marker of keyed-archive files
    std::string environmentPrefix;  // without the "_"

    // Until set: the executable's name for the name and the folder, "<name>KeyedArchive" as the tag
    // and the name in upper case (other characters as "_") as the prefix.
    static ProgramIdentity current();
    static void set(ProgramIdentity identity);

    // "<prefix>_<suffix>" of the current identity.
    static std::string environmentName(const std::string& suffix);
    // That variable's value; none when it is not set.
    static std::optional<std::string> environment(const std::string& suffix);
};

}  // namespace platform

#pragma once
// Bundles (NSBundle): a folder with an Info dictionary (Info.json), resources found by name and
// type, sub-bundles, and localised strings tables (<lang>.lproj/<table>.strings.json) whose lookup
// falls back to the key.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

class Bundle {
public:
    // The program's bundle: $<prefix>_BUNDLE, else the folder set with setMainBundlePath().
    static std::shared_ptr<Bundle> main();
    static void setMainBundlePath(const std::string& path);
    // A bundle at a path (sub-bundles such as the SDK's strings bundle); none when it is no folder.
    static std::shared_ptr<Bundle> bundleWithPath(const std::string& path);
    // The bundle of the loaded library or program that holds `address` (NSBundle bundleForClass:):
    // the folder its file lies in. None when no loaded file holds it.
    static std::shared_ptr<Bundle> bundleContainingAddress(const void* address);

    explicit Bundle(std::string path);

    const std::string& bundlePath() const { return path_; }
    const nlohmann::json& infoDictionary() const;
    std::optional<nlohmann::json> objectForInfoDictionaryKey(const std::string& key) const;

    // Looks in the bundle root, then the localisation folders in preference order, then the
    // "Images" folder. `type` empty means `name` carries its own extension.
    std::optional<std::string> pathForResource(const std::string& name, const std::string& type) const;

    // The value for `key` in `table` ("Localizable" when empty) in the first preferred
    // localisation that has the table; the key itself when no table has it.
    std::string localizedString(const std::string& key, const std::string& table = "") const;

    // The bundle's localisations (names of its *.lproj folders) and the ones chosen for the
    // preferred languages, best first.
    std::vector<std::string> localizations() const;
    std::vector<std::string> preferredLocalizations() const;

private:
    const nlohmann::json& table(const std::string& localization, const std::string& name) const;

    std::string path_;
    // Guards the lazily read Info dictionary and tables: strings are looked up from any thread.
    mutable std::mutex mutex_;
    mutable std::optional<nlohmann::json> info_;
    mutable std::map<std::string, nlohmann::json> tables_;
};

// Shorthand for the main bundle's Localizable table (NSLocalizedString).
std::string LocalizedString(const std::string& key);

}  // namespace platform

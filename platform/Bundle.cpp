/*
 * Treats a directory as a bundle. Info.json is its info dictionary, NAME.lproj subdirectories are
 * its localisations, and each localisation has .strings.json string tables. The main bundle is
 * built lazily from the BUNDLE environment value or a set path and is shared across threads. Info
 * and tables are loaded once and cached under the bundle's own mutex. Resource and string lookups
 * both follow preferredLocalizations.
 */
#include "platform/Bundle.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/Files.h"
#include "platform/Locale.h"
#include "platform/ProgramIdentity.h"
#include "platform/TextEncoding.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

struct MainSlot {
    std::mutex mutex;  // guards path and bundle: the main bundle is read from any thread
    std::string path;
    std::shared_ptr<Bundle> bundle;
};
MainSlot& mainSlot() {
    // Never deleted, so it stays usable while static objects are destroyed.
    static auto* s = new MainSlot();
    return *s;
}

const nlohmann::json& emptyObject() {
    static const auto* e = new nlohmann::json(nlohmann::json::object());
    return *e;
}

std::string lower(std::string s) {
    // std::tolower needs a value representable as unsigned char, hence the cast.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

std::shared_ptr<Bundle> Bundle::main() {
    auto& s = mainSlot();
    std::lock_guard lock(s.mutex);
    if (!s.bundle) {
        std::string path = s.path;
        // A non-empty environment value takes precedence over the set path.
        if (auto env = ProgramIdentity::environment("BUNDLE"); env && !env->empty()) path = *env;
        // Nothing is cached here, so a later path or environment value still takes effect.
        if (path.empty()) return nullptr;
        s.bundle = std::make_shared<Bundle>(path);
    }
    return s.bundle;
}

void Bundle::setMainBundlePath(const std::string& path) {
    auto& s = mainSlot();
    std::lock_guard lock(s.mutex);
    s.path = path;
    s.bundle.reset();
}

std::shared_ptr<Bundle> Bundle::bundleContainingAddress(const void* address) {
    Dl_info info{};
    // dladdr gives the file holding the address. The bundle is that file's directory after
    // symlinks are resolved.
    if (!address || ::dladdr(address, &info) == 0 || !info.dli_fname) return nullptr;
    std::error_code ec;
    auto file = fs::canonical(info.dli_fname, ec);
    if (ec) return nullptr;
    return bundleWithPath(file.parent_path().string());
}

std::shared_ptr<Bundle> Bundle::bundleWithPath(const std::string& path) {
    std::error_code ec;
    if (!fs::is_directory(path, ec)) return nullptr;
    return std::make_shared<Bundle>(path);
}

Bundle::Bundle(std::string path) : path_(std::move(path)) {}

const nlohmann::json& Bundle::infoDictionary() const {
    std::lock_guard lock(mutex_);
    // A missing or non-object Info.json caches an empty object, so the file is read at most once
    // per Bundle.
    if (!info_) {
        info_ = nlohmann::json::object();
        if (auto bytes = Files::read(path_ + "/Info.json")) {
            auto parsed = readJSON(*bytes);
            if (parsed.is_object()) info_ = std::move(parsed);
        }
    }
    return *info_;
}

std::optional<nlohmann::json> Bundle::objectForInfoDictionaryKey(const std::string& key) const {
    const auto& info = infoDictionary();
    auto it = info.find(key);
    // A key mapped to JSON null counts as absent.
    if (it == info.end() || it->is_null()) return std::nullopt;
    return *it;
}

std::vector<std::string> Bundle::localizations() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(path_, ec)) {
        auto name = entry.path().filename().string();
        // Only directories named longer than ".lproj" count. Sorting makes the result independent
        // of directory listing order.
        if (entry.is_directory() && name.size() > 6 && name.ends_with(".lproj"))
            out.push_back(name.substr(0, name.size() - 6));
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> Bundle::preferredLocalizations() const {
    auto available = localizations();
    std::vector<std::string> chosen;
    auto add = [&](const std::string& l) {
        if (std::find(chosen.begin(), chosen.end(), l) == chosen.end()) chosen.push_back(l);
    };
    // A tag matches the localisation with the longest common prefix of its parts: "zh-Hans-CN"
    // takes "zh-Hans", then "zh"; "en-GB" takes "en-GB", then "en".
    for (const auto& tag : Locale::preferredLanguages()) {
        std::string candidate = tag;
        for (;;) {
            for (const auto& a : available) {
                // The match ignores case but keeps the folder's own spelling, and add skips
                // duplicates.
                if (lower(a) == lower(candidate)) add(a);
            }
            auto dash = candidate.rfind('-');
            if (dash == std::string::npos) break;
            // Each pass drops the last dash-separated part.
            candidate = candidate.substr(0, dash);
        }
    }
    // After the user's languages come the development region ("en" without
    // CFBundleDevelopmentRegion), then Base, each only if present on disk.
    std::string dev = "en";
    if (auto d = objectForInfoDictionaryKey("CFBundleDevelopmentRegion"); d && d->is_string())
        dev = d->get<std::string>();
    for (const auto& a : available) {
        if (lower(a) == lower(dev)) add(a);
    }
    if (std::find(available.begin(), available.end(), "Base") != available.end()) add("Base");
    return chosen;
}

std::optional<std::string> Bundle::pathForResource(const std::string& name, const std::string& type) const {
    std::string file = type.empty() ? name : name + "." + type;
    std::vector<std::string> dirs{path_};
    // The root is searched first, then each preferred localisation, then Images. The first regular
    // file or directory found wins.
    for (const auto& l : preferredLocalizations()) dirs.push_back(path_ + "/" + l + ".lproj");
    dirs.push_back(path_ + "/Images");
    for (const auto& d : dirs) {
        std::string candidate = d + "/" + file;
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec) || fs::is_directory(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

const nlohmann::json& Bundle::table(const std::string& localization, const std::string& name) const {
    std::string key = localization + "/" + name;
    std::lock_guard lock(mutex_);
    auto it = tables_.find(key);
    if (it != tables_.end()) return it->second;
    // A missing or malformed table is cached as empty, so the file is not read again.
    nlohmann::json loaded = emptyObject();
    if (auto bytes = Files::read(path_ + "/" + localization + ".lproj/" + name + ".strings.json")) {
        auto parsed = readJSON(*bytes);
        if (parsed.is_object()) loaded = std::move(parsed);
    }
    return tables_.emplace(key, std::move(loaded)).first->second;
}

std::string Bundle::localizedString(const std::string& key, const std::string& tableName) const {
    std::string name = tableName.empty() ? "Localizable" : tableName;
    for (const auto& l : preferredLocalizations()) {
        const auto& t = table(l, name);
        auto it = t.find(key);
        // The first localisation whose table has a string value for the key wins.
        if (it != t.end() && it->is_string()) return it->get<std::string>();
    }
    // With no translation anywhere, the key itself is the text.
    return key;
}

std::string LocalizedString(const std::string& key) {
    auto bundle = Bundle::main();
    return bundle ? bundle->localizedString(key) : key;
}

}  // namespace platform

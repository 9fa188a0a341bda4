#pragma once
// The user's preferred languages and region, from the environment: $<prefix>_LANGUAGES (comma-
// separated tags such as "zh-Hans-CN,en-GB"), else LANGUAGE / LC_ALL / LC_MESSAGES / LANG
// (zh_CN -> zh-Hans-CN, zh_TW -> zh-Hant-TW); region from $<prefix>_REGION or the locale's territory.
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Locale {
public:
    static std::vector<std::string> preferredLanguages();
    static std::string currentRegion();  // ISO country code such as "CN", "US"; empty when unknown
    // Whether the first preferred language is Chinese: the platform's own few texts follow it.
    static bool prefersChinese();

    // Replaces the answers (tests); an empty list restores the environment's.
    static void setPreferredLanguages(std::vector<std::string> languages);
    static void setCurrentRegion(std::optional<std::string> region);

    // Converts a POSIX locale name ("zh_TW.UTF-8") to a language tag ("zh-Hant-TW").
    static std::string tagFromPosixLocale(const std::string& posix);
};

}  // namespace platform

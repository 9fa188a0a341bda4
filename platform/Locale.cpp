/*
 * Answers which languages and region the user prefers. Each query checks the test answers in the
 * mutex-guarded state first, then the program's prefixed environment variable, then the POSIX
 * locale variables, whose names tagFromPosixLocale turns into language tags. The lock is held only
 * while reading the test answers, never while reading the environment.
 */
#include "platform/Locale.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <sstream>

#include "platform/ProgramIdentity.h"

namespace platform {

namespace {

struct LocaleState {
    std::mutex mutex;  // guards the test answers
    std::vector<std::string> languages;
    std::optional<std::string> region;
};
LocaleState& state() {
    // Never deleted, so the state stays usable from code that runs during static destruction.
    static auto* s = new LocaleState();
    return *s;
}

// Returns the first non-empty value of LC_ALL, LC_MESSAGES and LANG in that order, or an empty
// string when all are unset or empty.
std::string envLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char* v = std::getenv(name); v && *v) return v;
    }
    return "";
}

// Empty parts are dropped: "en,,fr" and ",en,fr," both give {"en", "fr"}.
std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, sep)) {
        if (!part.empty()) out.push_back(part);
    }
    return out;
}

}  // namespace

// Drops the codeset and modifier, then splits at the first underscore: "zh_HK.UTF-8" gives
// "zh-Hant-HK", "zh" gives "zh-Hans", "de_DE@euro" gives "de-DE", and "", "C" or "POSIX" gives
// "en".
std::string Locale::tagFromPosixLocale(const std::string& posix) {
    std::string name = posix.substr(0, posix.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") return "en";
    std::string language = name.substr(0, name.find('_'));
    std::string territory = name.find('_') == std::string::npos ? "" : name.substr(name.find('_') + 1);
    if (language == "zh") {
        bool traditional = territory == "TW" || territory == "HK" || territory == "MO";
        std::string tag = traditional ? "zh-Hant" : "zh-Hans";
        return territory.empty() ? tag : tag + "-" + territory;
    }
    return territory.empty() ? language : language + "-" + territory;
}

bool Locale::prefersChinese() {
    auto languages = preferredLanguages();
    // rfind at position 0 is a prefix test, so "zh", "zh-Hans-CN" and "zh-Hant-TW" all count.
    return !languages.empty() && languages.front().rfind("zh", 0) == 0;
}

std::vector<std::string> Locale::preferredLanguages() {
    {
        std::lock_guard lock(state().mutex);
        if (!state().languages.empty()) return state().languages;
    }
    // The prefixed list is returned as given, without converting POSIX names or dropping repeats.
    if (auto v = ProgramIdentity::environment("LANGUAGES"); v && !v->empty()) return split(*v, ',');
    std::vector<std::string> out;
    // LANGUAGE is a priority list of POSIX names ("zh_CN:en").
    if (const char* v = std::getenv("LANGUAGE"); v && *v) {
        for (const auto& p : split(v, ':')) out.push_back(tagFromPosixLocale(p));
    }
    std::string loc = envLocale();
    if (!loc.empty()) {
        auto tag = tagFromPosixLocale(loc);
        // The locale's tag is added only when LANGUAGE did not list it already: LANGUAGE
        // "zh_CN:en" with LANG "zh_CN.UTF-8" gives {"zh-Hans-CN", "en"}.
        if (std::find(out.begin(), out.end(), tag) == out.end()) out.push_back(tag);
    }
    // The result is never empty, so callers may read front() safely.
    if (out.empty()) out.push_back("en");
    return out;
}

std::string Locale::currentRegion() {
    {
        std::lock_guard lock(state().mutex);
        if (state().region) return *state().region;
    }
    if (auto v = ProgramIdentity::environment("REGION"); v && !v->empty()) return *v;
    std::string loc = envLocale();
    // "en_US.UTF-8" gives "US"; "C", or no locale at all, gives the empty string.
    std::string name = loc.substr(0, loc.find_first_of(".@"));
    auto us = name.find('_');
    return us == std::string::npos ? "" : name.substr(us + 1);
}

void Locale::setPreferredLanguages(std::vector<std::string> languages) {
    std::lock_guard lock(state().mutex);
    // An empty list counts as no test answer, because preferredLanguages checks only for
    // emptiness.
    state().languages = std::move(languages);
}

void Locale::setCurrentRegion(std::optional<std::string> region) {
    std::lock_guard lock(state().mutex);
    // None makes currentRegion fall back to the environment again.
    state().region = std::move(region);
}

}  // namespace platform

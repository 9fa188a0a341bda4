/*
 * Keeps a JSON object of settings in memory, loaded once from a file and rewritten after every
 * change, with one lazily made shared instance per process. Every read goes through objectForKey
 * under the instance's mutex, and the typed getters convert whatever JSON type is stored. Text is
 * read with the platform's lenient rules, which take a leading numeric or boolean prefix and
 * ignore the rest.
 */
#include "platform/UserDefaults.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TextEncoding.h"

namespace platform {

namespace {

struct StandardSlot {
    // The slot lock covers instance and retired only; each instance's values have their own mutex.
    std::mutex mutex;  // guards instance: standard() may be first called from any thread
    std::unique_ptr<UserDefaults> instance;
    // Replaced instances stay alive: a caller may still hold a reference to one.
    std::vector<std::unique_ptr<UserDefaults>> retired;
};
// Allocated once and never deleted, so the slot is still valid while the process exits.
StandardSlot& slot() {
    static auto* s = new StandardSlot();
    return *s;
}

size_t skipSpace(const std::string& t, size_t i = 0) {
    while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
    return i;
}

}  // namespace

long long textIntegerValue(const std::string& text) {
    size_t i = skipSpace(text);
    bool negative = false;
    // Overflow is checked before each multiply: "99999999999999999999" gives LLONG_MAX, and with a
    // leading "-" it gives LLONG_MIN.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        int d = text[i] - '0';
        if (value > (LLONG_MAX - d) / 10) return negative ? LLONG_MIN : LLONG_MAX;
        value = value * 10 + d;
    }
    return negative ? -value : value;
}

double textDoubleValue(const std::string& text) {
    size_t i = skipSpace(text);
    size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // Only digits, dots, "e"/"E" and a sign right after an exponent letter are taken, so "1.5kg"
    // reads as 1.5; strtod then parses the longest valid prefix of that run.
    while (i < text.size() &&
           (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.' || text[i] == 'e' || text[i] == 'E' ||
            ((text[i] == '+' || text[i] == '-') && (text[i - 1] == 'e' || text[i - 1] == 'E')))) {
        ++i;
    }
    std::string part = text.substr(start, i - start);
    char* end = nullptr;
    double v = std::strtod(part.c_str(), &end);
    // An out-of-range result such as "1e400" becomes infinity in strtod and reads as 0.
    return std::isfinite(v) ? v : 0.0;
}

bool textBoolValue(const std::string& text) {
    size_t i = skipSpace(text);
    while (i < text.size() && (text[i] == '+' || text[i] == '-' || text[i] == '0')) ++i;
    if (i >= text.size()) return false;
    char c = text[i];
    return (c >= '1' && c <= '9') || c == 'Y' || c == 'y' || c == 'T' || c == 't';
}

unsigned long long textHexValue(const std::string& text) {
    size_t i = skipSpace(text);
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) i += 2;
    unsigned long long value = 0;
    for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
        char c = text[i];
        int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10);
        // One more shift would lose high bits, so more than 16 significant digits give ULLONG_MAX.
        if (value > (ULLONG_MAX >> 4)) return ULLONG_MAX;
        value = (value << 4) | static_cast<unsigned>(d);
    }
    return value;
}

UserDefaults& UserDefaults::standard() {
    auto& s = slot();
    std::lock_guard lock(s.mutex);
    // The instance is made under the lock, so threads racing on the first call get the same
    // object.
    if (!s.instance) s.instance = std::make_unique<UserDefaults>(Paths::preferences() + "/standard.json");
    return *s.instance;
}

void UserDefaults::resetStandard() {
    auto& s = slot();
    std::lock_guard lock(s.mutex);
    // The old instance is moved to retired instead of destroyed, so references from earlier
    // standard() calls stay valid.
    if (s.instance) s.retired.push_back(std::move(s.instance));
}

UserDefaults::UserDefaults(std::string path) : path_(std::move(path)), values_(nlohmann::json::object()) {
    // A missing file, or one whose parsed content is not an object, leaves the defaults empty.
    if (auto bytes = Files::read(path_)) {
        auto parsed = readJSON(*bytes);
        if (parsed.is_object()) values_ = std::move(parsed);
    }
}

std::optional<nlohmann::json> UserDefaults::objectForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    // A stored null is treated as missing.
    if (it == values_.end() || it->is_null()) return std::nullopt;
    return *it;
}

void UserDefaults::setObject(const std::string& key, const nlohmann::json& value) {
    std::lock_guard lock(mutex_);
    if (value.is_null()) {
        values_.erase(key);
    } else {
        values_[key] = value;
    }
    // The file is rewritten while the lock is held, so saves of concurrent changes cannot
    // interleave; the result is not reported.
    save();
}

void UserDefaults::removeObjectForKey(const std::string& key) { setObject(key, nullptr); }

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
    auto v = objectForKey(key);
    if (!v) return std::nullopt;
    if (v->is_string()) return v->get<std::string>();
    // Numbers come back as their JSON text and booleans as "1" or "0"; arrays and objects give
    // none.
    if (v->is_number() || v->is_boolean()) return v->is_boolean() ? (v->get<bool>() ? "1" : "0") : v->dump();
    return std::nullopt;
}

long long UserDefaults::integerForKey(const std::string& key) const {
    auto v = objectForKey(key);
    if (!v) return 0;
    if (v->is_number_integer()) return v->get<long long>();
    // A float is truncated toward zero: 2.9 gives 2 and -2.9 gives -2.
    if (v->is_number_float()) return static_cast<long long>(v->get<double>());
    if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
    if (v->is_string()) return textIntegerValue(v->get<std::string>());
    return 0;
}

double UserDefaults::doubleForKey(const std::string& key) const {
    auto v = objectForKey(key);
    if (!v) return 0;
    if (v->is_number()) return v->get<double>();
    if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
    if (v->is_string()) return textDoubleValue(v->get<std::string>());
    return 0;
}

bool UserDefaults::boolForKey(const std::string& key) const {
    auto v = objectForKey(key);
    if (!v) return false;
    if (v->is_boolean()) return v->get<bool>();
    // Any nonzero number, such as 0.5, is true.
    if (v->is_number()) return v->get<double>() != 0;
    if (v->is_string()) return textBoolValue(v->get<std::string>());
    return false;
}

std::optional<nlohmann::json> UserDefaults::arrayForKey(const std::string& key) const {
    auto v = objectForKey(key);
    if (!v || !v->is_array()) return std::nullopt;
    // Both this and dictionaryForKey return a copy of the stored value.
    return v;
}

std::optional<nlohmann::json> UserDefaults::dictionaryForKey(const std::string& key) const {
    auto v = objectForKey(key);
    if (!v || !v->is_object()) return std::nullopt;
    return v;
}

bool UserDefaults::synchronize() {
    std::lock_guard lock(mutex_);
    return save();
}

// Called with mutex_ held.
bool UserDefaults::save() { return Files::writeAtomically(path_, jsonText(values_, 2), 0600); }

}  // namespace platform

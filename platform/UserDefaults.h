#pragma once
// User defaults (NSUserDefaults): a JSON dictionary under the data root's Library/Preferences,
// written atomically after each change.
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace platform {

class UserDefaults {
public:
    static UserDefaults& standard();
    // Forgets the loaded values so that the next standard() reads the file again, as a new process
    // would (tests of persistence across a restart).
    static void resetStandard();

    explicit UserDefaults(std::string path);

    std::optional<nlohmann::json> objectForKey(const std::string& key) const;
    void setObject(const std::string& key, const nlohmann::json& value);  // null removes
    void removeObjectForKey(const std::string& key);

    // Typed reads with the platform's text rules: a text "42abc" reads as the integer 42, "YES" and
    // "1" as true; a missing key gives 0, false or none.
    std::optional<std::string> stringForKey(const std::string& key) const;
    long long integerForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;
    bool boolForKey(const std::string& key) const;
    std::optional<nlohmann::json> arrayForKey(const std::string& key) const;
    std::optional<nlohmann::json> dictionaryForKey(const std::string& key) const;

    void setString(const std::string& key, const std::string& value) { setObject(key, value); }
    void setInteger(const std::string& key, long long value) { setObject(key, value); }
    void setBool(const std::string& key, bool value) { setObject(key, value); }

    // Writes are immediate; kept for callers that ask for it.
    bool synchronize();
    const std::string& path() const { return path_; }

private:
    bool save();
    std::string path_;
    // Guards values_: defaults are read and written from any thread.
    mutable std::mutex mutex_;
    nlohmann::json values_;
};

// Text conversions with the platform's rules (NSString integerValue, doubleValue, boolValue).
long long textIntegerValue(const std::string& text);
double textDoubleValue(const std::string& text);
bool textBoolValue(const std::string& text);
// Leading hexadecimal digits (NSScanner scanHexInt), 0 when none.
unsigned long long textHexValue(const std::string& text);

}  // namespace platform

#pragma once
// The signature every signed request carries in "sign": the secret, then each parameter's key and
// value in byte order of the keys ("sign" itself left out), then the secret again; MD5 of that
// text as 32 upper-case hexadecimal digits.
#include <map>
#include <optional>
#include <string>

namespace localcloud {

using Parameters = std::map<std::string, std::string>;  // std::map orders keys bytewise

std::string computeSignature(const Parameters& parameters, const std::string& secret);

// The application keys the cloud accepts, "key:secret" pairs separated by ",".
class AppKeys {
public:
    explicit AppKeys(const std::string& list);
    std::optional<std::string> secretFor(const std::string& key) const;
    std::size_t size() const { return secrets_.size(); }

private:
    std::map<std::string, std::string> secrets_;
};

// The six keys of the program's three key sets (debug and release of each).
extern const char* const kDefaultAppKeys;

}  // namespace localcloud

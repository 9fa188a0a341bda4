#pragma once
// A stored secret: PBKDF2-HMAC-SHA256 over the secret text with a random salt. The cloud keeps
// only this; the broker plug-in checks a presented secret against it.
#include <string>
#include <string_view>

namespace localcloud {

struct PasswordHash {
    std::string salt;  // hexadecimal
    std::string hash;  // hexadecimal
    int iterations = 0;

    static PasswordHash make(std::string_view secret, int iterations = 20000);
    bool verify(std::string_view secret) const;
};

}  // namespace localcloud

#include "sdk/Tool/NSString+VLCategory.h"

#include <openssl/evp.h>
#include <cctype>
#include <cstring>

namespace VLCategory {

std::string MD5(const std::string& text) {
    // The phone's digest reads a C string, so the text ends at its first NUL.
    size_t length = std::strlen(text.c_str());
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // Looked up once: every request hashes twice, and a lookup by name costs more than the hash.
    static EVP_MD* md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
    EVP_Digest(text.data(), length, digest, &size, md5 ? md5 : EVP_md5(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (unsigned i = 0; i < size; ++i) {
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 0x0F]);
    }
    return out;
}

std::string upperMD5(const std::string& text) {
    std::string out = MD5(text);
    for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace VLCategory

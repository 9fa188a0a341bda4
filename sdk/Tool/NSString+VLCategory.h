#pragma once
// Digests of text: signatures, request identifiers, password hashing and the SDK's file names.
#include <string>

namespace VLCategory {

// MD5 of the text's UTF-8 bytes up to the first NUL, as 32 lower-case hexadecimal digits.
std::string MD5(const std::string& text);
// The same digest in upper case.
std::string upperMD5(const std::string& text);

}  // namespace VLCategory

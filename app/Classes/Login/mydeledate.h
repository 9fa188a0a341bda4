#pragma once
// Told the user name and password of a finished registration.
#include <string>

class mydeledate {
public:
    virtual ~mydeledate() = default;
    virtual void myDelegateWith(const std::string& userName, const std::string& password) = 0;
};

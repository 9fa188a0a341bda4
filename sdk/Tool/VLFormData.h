#pragma once
// One file part of a multipart upload.
#include <memory>
#include <string>

class VLFormData {
public:
    std::string fileData;
    std::string name;
    std::string fileName;
    std::string mimeType;
};

#pragma once
// A flat parameter set of a cloud request, in key order: the order the signature is defined on.
#include <map>
#include <string>

using VLParameters = std::map<std::string, std::string>;

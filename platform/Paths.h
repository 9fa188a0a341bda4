#pragma once
// File locations under the data root: $<prefix>_DATA_ROOT, else $XDG_DATA_HOME/<data folder>, else
// ~/.local/share/<data folder> (prefix and folder of the ProgramIdentity).
#include <string>

namespace platform {

class Paths {
public:
    static std::string dataRoot();
    // Tests give each case a fresh root; call before anything reads a path.
    static void setDataRoot(const std::string& root);

    static std::string documents();    // <root>/Documents
    static std::string caches();       // <root>/Library/Caches
    static std::string preferences();  // <root>/Library/Preferences
    static std::string library();      // <root>/Library
};

}  // namespace platform

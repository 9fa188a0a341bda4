#pragma once
// Reads the SDK's unit table (sdk/layers.txt) and the #include lines of a source tree, and lists
// what breaks the downward chain or names the program inside the platform; the lines that read
// JSON text other than through the one depth-limited reader; and the SDK's variables that run code
// while the library loads.
#include <filesystem>
#include <string>
#include <vector>

namespace architecture {

struct Unit {
    std::string name;
    // Relative to sdk/: "Folder/" for a folder, else a file's path without its extension.
    std::vector<std::string> entries;
};

// Throws std::runtime_error on a line that is no "name entry...".
std::vector<Unit> readUnits(const std::filesystem::path& table);

// The index of the unit holding `relative` (a path under sdk/, with its extension), or -1.
int unitOf(const std::vector<Unit>& units, const std::string& relative);

// Each problem as one line: a file in no unit, an include of a higher unit or of a file that is
// not there, an include of the program's folder.
std::vector<std::string> chainViolations(const std::filesystem::path& sourceRoot, const std::vector<Unit>& units);

// Entries that name no file.
std::vector<std::string> emptyEntries(const std::filesystem::path& sourceRoot, const std::vector<Unit>& units);

// Lines of platform/ that include the SDK or the program, or name one of `names` (letter case aside).
std::vector<std::string> platformNamingProgram(const std::filesystem::path& sourceRoot,
                                               const std::vector<std::string>& names);

// Lines of platform/, sdk/ and app/ that call the JSON library's own readers (json::parse,
// json::accept, sax_parse, the binary formats) anywhere but in `reader`, the one reader with the
// depth limit (a path relative to the source root).
std::vector<std::string> jsonReadsOutside(const std::filesystem::path& sourceRoot, const std::string& reader);

// Variables of sdk/ at namespace scope (or class statics defined there) whose initialiser runs code
// when the library loads: an immediately called lambda, a function call, a constructor attribute.
// Such code is reached by nothing, so a static link may drop it without a word. constexpr and
// constinit variables are left alone: the compiler runs their initialisers. Found by reading the
// text: a global object whose constructor alone acts (no "=", no call) is not seen.
std::vector<std::string> staticInitialisers(const std::filesystem::path& sourceRoot);

}  // namespace architecture

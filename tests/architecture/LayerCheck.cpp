#include "tests/architecture/LayerCheck.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace architecture {

namespace fs = std::filesystem;

namespace {

bool isSource(const fs::path& path) { return path.extension() == ".h" || path.extension() == ".cpp"; }

std::vector<fs::path> sourcesUnder(const fs::path& folder) {
    std::vector<fs::path> files;
    if (!fs::is_directory(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && isSource(entry.path())) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The targets of `#include "..."` lines, with their line numbers.
std::vector<std::pair<int, std::string>> quotedIncludes(const fs::path& file) {
    std::vector<std::pair<int, std::string>> out;
    std::ifstream in(file);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line.compare(at, 1, "#") != 0) continue;
        at = line.find_first_not_of(" \t", at + 1);
        if (at == std::string::npos || line.compare(at, 7, "include") != 0) continue;
        size_t open = line.find('"', at + 7);
        size_t close = open == std::string::npos ? open : line.find('"', open + 1);
        if (close != std::string::npos) out.emplace_back(number, line.substr(open + 1, close - open - 1));
    }
    return out;
}

std::string lower(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string stem(const std::string& relative) {
    auto dot = relative.rfind('.');
    return dot == std::string::npos ? relative : relative.substr(0, dot);
}

}  // namespace

std::vector<Unit> readUnits(const fs::path& table) {
    std::ifstream in(table);
    if (!in) throw std::runtime_error("cannot read " + table.string());
    std::vector<Unit> units;
    std::string line;
    while (std::getline(in, line)) {
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        Unit unit;
        if (!(words >> unit.name)) continue;
        for (std::string entry; words >> entry;) unit.entries.push_back(entry);
        if (unit.entries.empty()) throw std::runtime_error("unit " + unit.name + " holds nothing");
        units.push_back(std::move(unit));
    }
    return units;
}

int unitOf(const std::vector<Unit>& units, const std::string& relative) {
    int best = -1;
    size_t bestLength = 0;
    std::string name = stem(relative);
    for (size_t i = 0; i < units.size(); ++i) {
        for (const auto& entry : units[i].entries) {
            bool folder = !entry.empty() && entry.back() == '/';
            bool matches = folder ? relative.compare(0, entry.size(), entry) == 0 : name == entry;
            // A file named on its own outranks its folder.
            size_t strength = folder ? entry.size() : std::string::npos;
            if (matches && (best < 0 || strength > bestLength)) {
                best = static_cast<int>(i);
                bestLength = strength;
            }
        }
    }
    return best;
}

std::vector<std::string> chainViolations(const fs::path& sourceRoot, const std::vector<Unit>& units) {
    std::vector<std::string> found;
    const fs::path sdk = sourceRoot / "sdk";
    for (const auto& file : sourcesUnder(sdk)) {
        std::string relative = fs::relative(file, sdk).generic_string();
        int own = unitOf(units, relative);
        if (own < 0) {
            found.push_back("sdk/" + relative + ": in no unit of sdk/layers.txt");
            continue;
        }
        for (const auto& [number, target] : quotedIncludes(file)) {
            std::string where = "sdk/" + relative + ":" + std::to_string(number) + ": ";
            if (target.rfind("app/", 0) == 0) {
                found.push_back(where + "includes the program (" + target + ")");
                continue;
            }
            if (target.rfind("sdk/", 0) != 0) continue;
            std::string included = target.substr(4);
            if (!fs::exists(sdk / included)) {
                found.push_back(where + "includes " + target + ", which is not there");
                continue;
            }
            int theirs = unitOf(units, included);
            if (theirs > own) {
                found.push_back(where + units[own].name + " includes " + target + " of " +
                                (theirs < 0 ? std::string("no unit") : units[theirs].name) + ", a higher unit");
            }
        }
    }
    return found;
}

std::vector<std::string> emptyEntries(const fs::path& sourceRoot, const std::vector<Unit>& units) {
    std::vector<std::string> relatives;
    for (const auto& file : sourcesUnder(sourceRoot / "sdk")) {
        relatives.push_back(fs::relative(file, sourceRoot / "sdk").generic_string());
    }
    std::vector<std::string> empty;
    for (const auto& unit : units) {
        for (const auto& entry : unit.entries) {
            bool folder = entry.back() == '/';
            bool any = std::any_of(relatives.begin(), relatives.end(), [&](const std::string& r) {
                return folder ? r.compare(0, entry.size(), entry) == 0 : stem(r) == entry;
            });
            if (!any) empty.push_back(unit.name + ": " + entry);
        }
    }
    return empty;
}

std::vector<std::string> platformNamingProgram(const fs::path& sourceRoot, const std::vector<std::string>& names) {
    std::vector<std::string> found;
    const fs::path platform = sourceRoot / "platform";
    for (const auto& file : sourcesUnder(platform)) {
        std::string relative = "platform/" + fs::relative(file, platform).generic_string();
        for (const auto& [number, target] : quotedIncludes(file)) {
            if (target.rfind("sdk/", 0) == 0 || target.rfind("app/", 0) == 0) {
                found.push_back(relative + ":" + std::to_string(number) + ": includes " + target);
            }
        }
        std::ifstream in(file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::string text = lower(line);
            for (const auto& name : names) {
                if (!name.empty() && text.find(lower(name)) != std::string::npos) {
                    found.push_back(relative + ":" + std::to_string(number) + ": names \"" + name + "\"");
                }
            }
        }
    }
    return found;
}

std::vector<std::string> jsonReadsOutside(const fs::path& sourceRoot, const std::string& reader) {
    static const char* const kReads[] = {"json::parse(",     "json::accept(",       "sax_parse(",
                                         "json::from_cbor(", "json::from_msgpack(", "json::from_ubjson(",
                                         "json::from_bson(", "json::from_bjdata("};
    std::vector<std::string> found;
    for (const char* top : {"platform", "sdk", "app"}) {
        for (const auto& file : sourcesUnder(sourceRoot / top)) {
            std::string relative = fs::relative(file, sourceRoot).generic_string();
            if (relative == reader) continue;
            std::ifstream in(file);
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                for (const char* read : kReads) {
                    if (line.find(read) != std::string::npos) {
                        found.push_back(relative + ":" + std::to_string(number) + ": " + read);
                    }
                }
            }
        }
    }
    return found;
}

}  // namespace architecture

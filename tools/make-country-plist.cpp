// Writes the country picker's list: a property list of section letter -> "Name+code" entries, one
// per country of the dial-code table, named in English.
//   make-country-plist <output.plist>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "app/Classes/Login/countryCode/LHAreaCode.h"
#include "platform/Files.h"
#include "platform/PropertyList.h"

namespace {

// Codes that no longer name a country in the locale data keep the name they had.
const std::map<std::string, std::string> kRetired{{"AN", "Netherlands Antilles"}};

std::string englishName(const std::string& code) {
    if (auto it = kRetired.find(code); it != kRetired.end()) return it->second;
    icu::UnicodeString name;
    icu::Locale("", code.c_str()).getDisplayCountry(icu::Locale::getEnglish(), name);
    std::string out;
    name.toUTF8String(out);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-country-plist <output.plist>\n");
        return 2;
    }
    nlohmann::json sections = nlohmann::json::object();
    std::set<std::string> seen;
    for (const auto& [code, dial] : LHAreaCode::table()) {
        if (!seen.insert(code).second) continue;
        std::string name = englishName(code);
        if (name.empty() || name == code || name.find('+') != std::string::npos) {
            std::fprintf(stderr, "make-country-plist: no usable name for %s\n", code.c_str());
            return 1;
        }
        std::string letter(1, name[0]);
        sections[letter].push_back(name + "+" + dial);
    }
    for (auto& [letter, entries] : sections.items()) {
        std::sort(entries.begin(), entries.end());
    }
    if (!platform::Files::writeAtomically(argv[1], platform::PropertyList::write(sections))) {
        std::fprintf(stderr, "make-country-plist: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}

// Writes the country picker's lists into a bundle: a property list of section letter ->
// "Name+code" entries, one per country of the dial-code table, in English (en.lproj, sections by
// first letter) and in Chinese (zh-Hans.lproj, sections by the first letter of the name's pinyin).
//   make-country-plist <bundle folder>
#include <unicode/locid.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "app/Classes/Login/countryCode/LHAreaCode.h"
#include "platform/Files.h"
#include "platform/PropertyList.h"

namespace {

// Codes that no longer name a country in the locale data keep the names they had.
const std::map<std::string, std::map<std::string, std::string>> kRetired{
    {"AN", {{"en", "Netherlands Antilles"}, {"zh-Hans", "荷属安的列斯"}}}};

std::string countryName(const std::string& code, const std::string& language) {
    if (auto it = kRetired.find(code); it != kRetired.end()) return it->second.at(language);
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale display = icu::Locale::forLanguageTag(language, status);
    icu::UnicodeString name;
    icu::Locale("", code.c_str()).getDisplayCountry(display, name);
    std::string out;
    name.toUTF8String(out);
    return out;
}

// The name in plain capital Latin letters: the sort key and, by its first letter, the section.
class Romaniser {
public:
    Romaniser() {
        UErrorCode status = U_ZERO_ERROR;
        t_.reset(icu::Transliterator::createInstance("Any-Latin; Latin-ASCII; Upper", UTRANS_FORWARD, status));
        if (U_FAILURE(status)) t_.reset();
    }
    std::string operator()(const std::string& name) const {
        icu::UnicodeString text = icu::UnicodeString::fromUTF8(name);
        if (t_) t_->transliterate(text);
        std::string out;
        text.toUTF8String(out);
        return out;
    }
    bool ok() const { return t_ != nullptr; }

private:
    std::unique_ptr<icu::Transliterator> t_;
};

bool writeList(const std::string& bundle, const std::string& language, const Romaniser& romanise) {
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> sections;  // letter -> (key, entry)
    std::set<std::string> seen;
    for (const auto& [code, dial] : LHAreaCode::table()) {
        if (!seen.insert(code).second) continue;
        std::string name = countryName(code, language);
        std::string key = romanise(name);
        if (name.empty() || name == code || name.find('+') != std::string::npos || key.empty() || key[0] < 'A' ||
            key[0] > 'Z') {
            std::fprintf(stderr, "make-country-plist: no usable %s name for %s\n", language.c_str(), code.c_str());
            return false;
        }
        sections[key.substr(0, 1)].emplace_back(key, name + "+" + dial);
    }
    nlohmann::json list = nlohmann::json::object();
    for (auto& [letter, entries] : sections) {
        std::sort(entries.begin(), entries.end());
        for (const auto& e : entries) list[letter].push_back(e.second);
    }
    std::string path = bundle + "/" + language + ".lproj/country.plist";
    if (!platform::Files::writeAtomically(path, platform::PropertyList::write(list))) {
        std::fprintf(stderr, "make-country-plist: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-country-plist <bundle folder>\n");
        return 2;
    }
    Romaniser romanise;
    if (!romanise.ok()) {
        std::fprintf(stderr, "make-country-plist: no transliterator to Latin letters\n");
        return 1;
    }
    for (const char* language : {"en", "zh-Hans"}) {
        if (!writeList(argv[1], language, romanise)) return 1;
    }
    return 0;
}

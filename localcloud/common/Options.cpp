/*
 * Parses command-line words into a name-to-value map, then resolves each lookup against the
 * declared specs: a given value first, then the spec's environment variable, then its default.
 * Command-line values count only once parse has run. Undeclared names throw std::invalid_argument,
 * both in lookups and during parse.
 */
#include "localcloud/common/Options.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace localcloud {

Options::Options(std::string program, std::vector<Spec> specs)
    : program_(std::move(program)), specs_(std::move(specs)) {}

// Linear search; if two specs share a name, the first one wins.
const Options::Spec& Options::spec(const std::string& name) const {
    for (const auto& s : specs_) {
        if (s.name == name) return s;
    }
    throw std::invalid_argument("unknown option --" + name);
}

bool Options::parse(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        if (word == "--help") {
            std::fputs(usage().c_str(), stdout);
            return false;
        }
        // Positional words are rejected. "--help" is only recognised as a whole word, checked
        // above.
        if (word.rfind("--", 0) != 0) throw std::invalid_argument("unexpected word " + word);
        std::string name = word.substr(2);
        std::string value;
        // "--port=80" splits at the first '=' and may give an empty value. "--port 80" takes the
        // next word even when it begins with "--".
        if (auto eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        } else {
            if (i + 1 >= argc) throw std::invalid_argument("option --" + name + " needs a value");
            value = argv[++i];
        }
        // The name is checked only after its value is consumed. A repeated option keeps its last
        // value.
        spec(name);
        given_[name] = value;
    }
    return true;
}

std::string Options::get(const std::string& name) const {
    const auto& s = spec(name);
    if (auto it = given_.find(name); it != given_.end()) return it->second;
    if (!s.environment.empty()) {
        // A variable that is set but empty returns an empty string, not the default.
        if (const char* env = std::getenv(s.environment.c_str()); env != nullptr) return env;
    }
    return s.defaultValue;
}

int Options::getInt(const std::string& name) const {
    std::string text = get(name);
    try {
        std::size_t used = 0;
        int value = std::stoi(text, &used);
        // For "42x", stoi reads 42 with used 2 of 3, so the call throws. Leading whitespace is
        // accepted by stoi, and out-of-range text lands in the catch.
        if (used == text.size()) return value;
    } catch (const std::exception&) {
    }
    throw std::invalid_argument("option --" + name + " is not a number: " + text);
}

bool Options::getFlag(const std::string& name) const {
    std::string v = get(name);
    // The match is case sensitive, so "TRUE" counts as false.
    return v == "1" || v == "true" || v == "yes" || v == "on";
}

std::string Options::usage() const {
    std::string text = "usage: " + program_ + " [options]\n";
    for (const auto& s : specs_) {
        text += "  --" + s.name + " <value>   " + s.help + " (default \"" + s.defaultValue + "\"";
        if (!s.environment.empty()) text += ", environment " + s.environment;
        text += ")\n";
    }
    return text;
}

}  // namespace localcloud

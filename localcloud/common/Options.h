#pragma once
// Settings of the local tools: a command-line option "--name value" wins, then the environment
// variable, then the default.
#include <map>
#include <string>
#include <vector>

namespace localcloud {

class Options {
public:
    struct Spec {
        std::string name;         // option name without "--"
        std::string environment;  // environment variable, may be empty
        std::string defaultValue;
        std::string help;
    };

    Options(std::string program, std::vector<Spec> specs);

    // Reads argv. Throws on an unknown option, a word that is not an option, or an option
    // without a value. False when "--help" was asked for and the usage printed.
    bool parse(int argc, char** argv);

    std::string get(const std::string& name) const;
    int getInt(const std::string& name) const;
    bool getFlag(const std::string& name) const;  // "1", "true", "yes" or "on"
    std::string usage() const;

private:
    const Spec& spec(const std::string& name) const;

    std::string program_;
    std::vector<Spec> specs_;
    std::map<std::string, std::string> given_;
};

}  // namespace localcloud

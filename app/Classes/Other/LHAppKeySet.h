#pragma once
// The application key sets the program configures the SDK with, chosen by the bundle's "Company",
// and the crash-report key. Each value is a setting: environment, then Info, then the built-in one.
#include <optional>
#include <string>

struct LHAppKeySet {
    std::string debugKey;
    std::string debugSecret;
    std::string releaseKey;
    std::string releaseSecret;

    // The exact, case-sensitive company name picks its set; anything else the default set.
    static LHAppKeySet forCompany(const std::optional<std::string>& company);
    static std::string crashReportKey();
    // Whether a short version string selects the test servers (it ends with "_T").
    static bool isTestVersion(const std::optional<std::string>& shortVersion);
};

/*
 * Looks up the four application key values for a company, and the crash-report key, each through
 * platform::Settings with a built-in fallback. forCompany picks a row of kRows by company name,
 * falling back to the last row. setting then builds the Info and environment names from that row's
 * prefixes and the kNames entry at the same index. So defaults[i] and kNames[i] must stay in the
 * same order as the fields debugKey, debugSecret, releaseKey and releaseSecret.
 */
#include "app/Classes/Other/LHAppKeySet.h"

#include <array>

#include "platform/Settings.h"

namespace {

// One company's set: the name forCompany matches, the prefixes spliced into the setting names, and
// the four built-in values in kNames order.
struct Row {
    const char* company;  // none: the default set
    const char* infoPrefix;
    const char* envPrefix;
    const char* defaults[4];
};

// The row with a null company must stay last. forCompany starts from kRows.back(), and the loop
// skips null companies, so that row is used only when no name matches.
constexpr std::array<Row, 3> kRows{{
    {"Brisalt",
     "Brisalt",
     "BRISALT_",
     {"300731", "C85F12A7E3094B6D91A0F7E24B56D3C1", "300746", "2E9A4C71F05D4B83A6C9E1207D4F8B95"}},
    {"Fenlow",
     "Fenlow",
     "FENLOW_",
     {"300758", "9B06D3E52A784C1FB3E5C8702D9A41E6", "300763", "61F8B2D04C9E4A7385D1E6B93A0C72F4"}},
    {nullptr, "", "", {"300715", "A3C90E47B21F4D58E6071B9C5F2A8D64", "300722", "7D2B64E09A1C4F3587E2D60B1C93FA58"}},
}};

struct Name {
    const char* info;
    const char* env;
};
constexpr std::array<Name, 4> kNames{{{"AppKeyDebug", "APP_KEY_DEBUG"},
                                      {"AppSecretDebug", "APP_SECRET_DEBUG"},
                                      {"AppKeyRelease", "APP_KEY_RELEASE"},
                                      {"AppSecretRelease", "APP_SECRET_RELEASE"}}};

// Environment TOLVANE_<PREFIX><NAME> (TOLVANE_FENLOW_APP_KEY_DEBUG), Info Tolvane<Prefix><Name>
// (TolvaneFenlowAppKeyDebug), else the built-in value.
std::string setting(const Row& row, size_t index) {
    return platform::Settings::value(std::string("Tolvane") + row.infoPrefix + kNames[index].info,
                                     std::string("TOLVANE_") + row.envPrefix + kNames[index].env, row.defaults[index]);
}

}  // namespace

LHAppKeySet LHAppKeySet::forCompany(const std::optional<std::string>& company) {
    // Example: "Fenlow" picks the second row, while no company, "fenlow" or any other name keeps
    // the last row.
    const Row* chosen = &kRows.back();
    for (const auto& row : kRows) {
        if (row.company && company && *company == row.company) {
            chosen = &row;
            break;
        }
    }
    // The braced order fills the struct's fields in declaration order, matching kNames indices 0
    // to 3.
    return {setting(*chosen, 0), setting(*chosen, 1), setting(*chosen, 2), setting(*chosen, 3)};
}

std::string LHAppKeySet::crashReportKey() {
    return platform::Settings::value("TolvaneCrashReportKey", "TOLVANE_CRASH_REPORT_KEY",
                                     "5c1e0a9b3d7f2486e0b19c4a6d2f8e37");
}

bool LHAppKeySet::isTestVersion(const std::optional<std::string>& shortVersion) {
    // "_T" alone (size 2) already counts; "1.0_T" does too, while "1.0" and no version do not.
    return shortVersion && shortVersion->size() >= 2 && shortVersion->ends_with("_T");
}

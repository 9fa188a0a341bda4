#pragma once
// The fixed table from the country code the locale reports to its telephone dial code, and the
// dial code and country name the screens preset from the phone's own country.
#include <optional>
#include <string>
#include <vector>

namespace LHAreaCode {

// The dial code (decimal digits, no "+") of a two-letter country code; none when not listed.
std::optional<std::string> dialCodeForCountry(const std::string& countryCode);
// Every row of the table, in table order (one country is listed twice).
const std::vector<std::pair<std::string, std::string>>& table();
// The name of a country in the user's first preferred language.
std::string displayNameForCountry(const std::string& countryCode);

struct LocalArea {
    std::optional<std::string> areaCode;
    std::string countryName;
};
// The country taken where the locale names none: the product's home market unless set
// (TOLVANE_DEFAULT_REGION, Info key "TolvaneDefaultRegion"; a two-letter country code).
inline constexpr const char* kHomeMarket = "CN";
std::string defaultCountry();
// The phone's own country (else the default country): its dial code from the table and its display
// name.
LocalArea localArea();

}  // namespace LHAreaCode

/*
 * Checks an SMNT reply's company and type against the caller's filters. Both the filter's type
 * elements and the reported type text are read as whole numbers, so they compare by value and not
 * by spelling.
 */
#include "sdk/Config/VLReplyFilter.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace VLReplyFilter {

bool accepts(const std::optional<std::string>& companyFilter, const Types& types,
             const std::optional<std::string>& companyID, const std::string& type) {
    // An absent filter passes any company, even a reply with no company id; a set filter needs an
    // equal id that is present.
    bool companyOK = !companyFilter || companyFilter == companyID;
    if (!types || types->empty()) return companyOK;
    // The reported type is read the same way as each element, so a filter element 5 accepts "05"
    // and "+5", and a type with no digits reads as 0.
    long long wanted = intValue(type);
    return companyOK && std::any_of(types->begin(), types->end(),
                                    [wanted](const nlohmann::json& t) { return intValue(t) == wanted; });
}

long long intValue(const nlohmann::json& value) {
    constexpr long long kLimit = 1000000000000LL;
    if (value.is_number_integer()) return value.get<long long>();
    if (value.is_number()) {
        double number = value.get<double>();
        // Beyond any type a device reports; kept in range rather than converted out of it.
        if (!std::isfinite(number)) return 0;
        // A number with a fraction is truncated: 5.9 reads as 5.
        return static_cast<long long>(std::clamp(number, -double(kLimit), double(kLimit)));
    }
    if (!value.is_string()) return 0;
    const std::string& text = value.get_ref<const std::string&>();
    size_t i = text.find_first_not_of(" \t\n");
    if (i == std::string::npos) return 0;
    bool negative = text[i] == '-';
    if (text[i] == '-' || text[i] == '+') ++i;
    long long number = 0;
    // Reading stops at the first non-digit or once the value reaches 10^12, so "7x" reads 7 and a
    // long run of digits cannot overflow.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && number < kLimit; ++i) {
        number = number * 10 + (text[i] - '0');
    }
    return negative ? -number : number;
}

}  // namespace VLReplyFilter

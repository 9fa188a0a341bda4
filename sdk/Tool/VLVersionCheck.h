#pragma once
// The app-store version check: when the production server is chosen, the store's lookup for the
// host program's bundle identifier is read and, when it publishes a newer version, an alert offers
// the update. Its reply and the alert run on the main queue.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace VLVersionCheck {

// Nothing at all on the test server (`result` is not called). Otherwise `result`, when given,
// receives YES once the alert is shown and NO in every other case: no newer version, a reply
// without results or without "bundleId", the store out of reach, no screen to show it on.
void checkAppVersionAndShowAlertViewResult(std::function<void(bool)> result);
// Shows the store's `result` (its "releaseNotes" and "trackViewUrl") in an alert presented on the
// root controller of the key window, and records when it did so under the defaults key
// "VersionCheckDictionary". False, with nothing shown or recorded, when there is no key window,
// no root controller, or the root already presents something.
bool showAlertWith(const nlohmann::json& result, bool force);
// A text of the SDK's own strings table ("VEDUVString" in its bundle "VEDUV"); the key itself when
// the table has none.
std::string localizedStringForKey(const std::string& key);

// Compares versions by runs of digits as numbers and every other character as itself, as the store
// orders them: 1.10 after 1.9, 1.2 before 1.2.0. Negative, zero or positive.
int compareVersions(const std::string& a, const std::string& b);

}  // namespace VLVersionCheck

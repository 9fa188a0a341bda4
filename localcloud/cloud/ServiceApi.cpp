// Weather for the main control screen and the program's remote log lines.
#include "localcloud/cloud/Api.h"
#include "localcloud/cloud/CloudConfig.h"
#include "localcloud/cloud/Store.h"

namespace localcloud {

void addServiceRoutes(ApiRoutes& routes, ApiContext& c) {
    routes["/weather/air"] = {
        TokenMode::Optional, [&c](const ApiRequest&) {
            // One configured place: the stand-in has no weather service behind it.
            return ApiReply::ok(nlohmann::json{{"weather", c.config.weatherText},
                                               {"city_name", c.config.weatherCity},
                                               {"city_code", c.config.weatherCityCode},
                                               {"temperature_current", c.config.weatherTemperature}});
        }};

    routes["/appnode/save"] = {TokenMode::Optional, [&c](const ApiRequest& r) {
                                   if (auto missing = requireParameters(r, {"log"})) return *missing;
                                   c.store.appendAppLog(r.accountId, r.get("log")->substr(0, 4096));
                                   return ApiReply::ok();
                               }};
}

}  // namespace localcloud

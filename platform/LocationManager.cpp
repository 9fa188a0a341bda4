/*
 * Reports location fixes and place names taken from a replaceable source, by default one that
 * parses the settings. startUpdatingLocation posts a single task to the main queue tagged with the
 * current generation; stopping or starting again bumps the generation, so a task that was already
 * posted then does nothing. The geocoder asks the same source, also on the main queue.
 */
#include "platform/LocationManager.h"

#include <cstdlib>
#include <mutex>

#include "platform/ProgramIdentity.h"
#include "platform/ProviderSlot.h"
#include "platform/Queue.h"
#include "platform/Settings.h"

namespace platform {

namespace {

// Reads the fix and the place name from the settings: there is no positioning hardware here.
class SettingsLocationSource : public LocationSource {
public:
    std::optional<Location> currentLocation() override {
        auto text = Settings::value("", ProgramIdentity::environmentName("LOCATION"));
        if (!text || text->empty()) return std::nullopt;
        auto comma = text->find(',');
        if (comma == std::string::npos) return std::nullopt;
        char* end1 = nullptr;
        char* end2 = nullptr;
        // Everything after the first comma is the longitude, so "1,2,3" parses as latitude 1 and
        // longitude 2.
        std::string lat = text->substr(0, comma), lon = text->substr(comma + 1);
        double la = std::strtod(lat.c_str(), &end1);
        double lo = std::strtod(lon.c_str(), &end2);
        // strtod must read at least one number from each side, and text after it is ignored;
        // "91,10" or "x,10" gives no fix.
        if (end1 == lat.c_str() || end2 == lon.c_str() || la < -90 || la > 90 || lo < -180 || lo > 180)
            return std::nullopt;
        return Location{la, lo};
    }
    std::vector<Placemark> reverseGeocode(const Location& location) override {
        Placemark p;
        p.location = location;
        // Always one placemark, whose name copies the locality and is empty when the setting is
        // unset.
        p.locality = Settings::value("", ProgramIdentity::environmentName("LOCALITY"), "");
        p.name = p.locality;
        return {p};
    }
};

ProviderSlot<LocationSource, SettingsLocationSource>& slot() {
    static auto* s = new ProviderSlot<LocationSource, SettingsLocationSource>();
    return *s;
}

}  // namespace

std::shared_ptr<LocationManager> LocationManager::make() { return std::make_shared<LocationManager>(); }

void LocationManager::startUpdatingLocation() {
    updating_ = true;
    unsigned long generation = ++generation_;
    // shared_from_this needs the manager to be owned by a shared_ptr, as make() gives; the task
    // holds only a weak pointer, so a pending task does not keep the manager alive.
    std::weak_ptr<LocationManager> weak = shared_from_this();
    Queue::main()->async([weak, generation] {
        auto self = weak.lock();
        // After start (generation 1), stop (2) and start (3), only the task tagged 3 reports.
        if (!self || !self->updating_ || self->generation_ != generation) return;
        auto fix = source()->currentLocation();
        // With no fix nothing is reported, not even locationManagerDidFail.
        if (!fix) return;
        if (auto d = self->delegate.lock()) d->locationManagerDidUpdateLocations(self, {*fix});
    });
}

void LocationManager::stopUpdatingLocation() {
    updating_ = false;
    ++generation_;
}

void LocationManager::setSource(std::shared_ptr<LocationSource> source) { slot().set(std::move(source)); }

std::shared_ptr<LocationSource> LocationManager::source() { return slot().get(); }

void Geocoder::reverseGeocodeLocation(const Location& location, Completion completion) {
    // An empty completion posts nothing.
    if (!completion) return;
    Queue::main()->async([location, completion = std::move(completion)] {
        // The error passed is always none.
        completion(LocationManager::source()->reverseGeocode(location), std::nullopt);
    });
}

}  // namespace platform

#pragma once
// Location (CoreLocation): a manager that reports fixes to its delegate on the main queue, and a
// reverse geocoder. The system source is a setting: $<prefix>_LOCATION "latitude,longitude" (none
// when unset, so no fix is ever reported) and $<prefix>_LOCALITY, the place name the geocoder gives.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Error.h"

namespace platform {

struct Location {
    double latitude = 0;
    double longitude = 0;
};

struct Placemark {
    Location location;
    std::string locality;  // city
    std::string subLocality;
    std::string administrativeArea;
    std::string country;
    std::string name;
};

class LocationManager;

class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;
    virtual void locationManagerDidUpdateLocations(const std::shared_ptr<LocationManager>& manager,
                                                   const std::vector<Location>& locations) = 0;
    virtual void locationManagerDidFail(const std::shared_ptr<LocationManager>&, const Error&) {}
};

// Where fixes and places come from; tests replace it.
class LocationSource {
public:
    virtual ~LocationSource() = default;
    virtual std::optional<Location> currentLocation() = 0;
    virtual std::vector<Placemark> reverseGeocode(const Location& location) = 0;
};

class LocationManager : public std::enable_shared_from_this<LocationManager> {
public:
    static std::shared_ptr<LocationManager> make();

    std::weak_ptr<LocationManagerDelegate> delegate;
    double desiredAccuracy = -1;  // best
    double distanceFilter = 0;

    void requestWhenInUseAuthorization() { authorizationRequested_ = true; }
    bool authorizationRequested() const { return authorizationRequested_; }
    // Reports the source's fix to the delegate on the main queue (once per start while updating).
    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdating() const { return updating_; }

    static void setSource(std::shared_ptr<LocationSource> source);  // none restores the setting's
    static std::shared_ptr<LocationSource> source();

private:
    bool authorizationRequested_ = false;
    bool updating_ = false;
    unsigned long generation_ = 0;
};

class Geocoder {
public:
    using Completion = std::function<void(const std::vector<Placemark>&, const std::optional<Error>&)>;
    // Answers on the main queue.
    static void reverseGeocodeLocation(const Location& location, Completion completion);
};

// A source with a fixed answer, for tests.
class FakeLocationSource : public LocationSource {
public:
    FakeLocationSource(std::optional<Location> location, std::vector<Placemark> places)
        : location_(location), places_(std::move(places)) {}
    std::optional<Location> currentLocation() override { return location_; }
    std::vector<Placemark> reverseGeocode(const Location&) override { return places_; }

private:
    std::optional<Location> location_;
    std::vector<Placemark> places_;
};

}  // namespace platform

#pragma once
// The SDK's encrypted local cache: single cloud records (devices, recipes, users, sensors) keyed by
// their identifier, Wi-Fi passwords keyed by network name, and the remembered default network name.
// The calls share one connection, opened at the first and kept (opened again when the data root
// moves or the file goes), one call at a time; each key column is indexed.
#include <memory>
#include <optional>
#include <string>

#include <SQLiteCpp/Database.h>

class VLModel;
class VLDevice;
class VLFood;
class VLSensor;
class VLUser;

namespace VLDatabase {

// The SDK's storage directory, Documents/sdk, created when missing.
std::string defaultPath();

// The open database with the record table ensured, or none when `tableName` is not one of the
// record tables (t_device, t_food, t_user, t_sensor) or the file cannot be opened. The database
// closes when the pointer goes.
std::unique_ptr<SQLite::Database> setupDatabaseWithTableName(const std::string& tableName);

// Inserts or replaces the cached copy of a VLDevice, VLFood, VLUser or VLSensor, keyed by its ID
// (VLFood: food_menu_id, VLUser: user_id). Any other object is refused with a console line, a
// record without a key with a debug-log line; neither writes anything.
void saveVLObject(const std::shared_ptr<VLModel>& object);

std::shared_ptr<VLDevice> loadDeviceID(const std::string& ID);
std::shared_ptr<VLSensor> loadSensorID(const std::string& ID);
std::shared_ptr<VLUser> loadUserID(const std::string& ID);
std::shared_ptr<VLFood> loadFoodMenuID(const std::string& ID);
// The decrypted JSON of a cached record; none for an empty key, a table that is not a record
// table, no row, or a row that does not decrypt.
std::optional<std::string> loadDataWithTableName(const std::string& tableName, const std::string& ID);

// The open database with the password table ensured; none when the file cannot be opened.
std::unique_ptr<SQLite::Database> setupSSIDDatabase();
// Inserts or replaces a network's password (none counts as empty); an empty name does nothing.
void saveSSID(const std::string& ssid, const std::optional<std::string>& password);
// None for an empty name; an empty text when nothing readable is stored for it.
std::optional<std::string> loadPasswordWithSSID(const std::string& ssid);

// The remembered default network name, kept encrypted in a file of its own.
void setDefaultSSID(const std::string& ssid);
// An empty text when there is none or it cannot be read.
std::string getDefaultSSID();

}  // namespace VLDatabase

#include "sdk/Tool/VLDatabase.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include "platform/KeyedArchiver.h"
#include "platform/Log.h"
#include "platform/TextEncoding.h"
#include "sdk/Account/VLToken.h"
#include "sdk/Model/VLDevice.h"
#include "sdk/Model/VLFood.h"
#include "sdk/Model/VLSensor.h"
#include "sdk/Model/VLUser.h"
#include "sdk/Tool/NSData+VLCategory.h"
#include "sdk/Tool/NSString+VLCategory.h"
#include "sdk/Tool/VLLog.h"

namespace VLDatabase {
namespace {

// The only tables this cache touches. Table and column names are spliced into SQL, so they come
// from here and never from a caller; keys and values are always bound.
struct Table {
    const char* name;
    const char* keyColumn;
    const char* valueColumn;
};
constexpr Table kRecordTables[] = {
    {"t_device", "object_id", "object_data"},
    {"t_food", "object_id", "object_data"},
    {"t_user", "object_id", "object_data"},
    {"t_sensor", "object_id", "object_data"},
};
constexpr Table kPasswordTable = {"t_ssid_password", "ssid", "password"};

// Another connection (a caller's own, or another process's) may hold the write lock; wait for it
// rather than dropping the write.
constexpr int kBusyTimeoutMs = 10000;

const Table* recordTable(const std::string& name) {
    for (const auto& table : kRecordTables) {
        if (name == table.name) return &table;
    }
    return nullptr;
}

std::string databasePath() { return defaultPath() + "/" + VLCategory::MD5("fzxpe_xsfm_sdn_bs") + ".sqlite"; }

std::string defaultSSIDPath() { return defaultPath() + "/" + VLCategory::MD5("default_ssid") + ".data"; }

// The table, and the index on its key that lookups use (adding it changes no stored row, and files
// written before it get it on first use).
void ensure(SQLite::Database& db, const Table& table) {
    db.exec(std::string("create table if not exists ") + table.name + " (id integer primary key autoincrement, " +
            table.keyColumn + " text, " + table.valueColumn + " blob);");
    db.exec(std::string("create index if not exists ") + table.name + "_" + table.keyColumn + " on " + table.name +
            " (" + table.keyColumn + ");");
}

std::unique_ptr<SQLite::Database> openFile(const std::string& path) {
    // The rows are encrypted, yet the file is the user's alone: create it private before SQLite
    // does (its journal files take the database file's mode).
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
    return std::make_unique<SQLite::Database>(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, kBusyTimeoutMs);
}

// A connection of its own for a caller that asked for one.
std::unique_ptr<SQLite::Database> open(const Table& table) {
    try {
        auto db = openFile(databasePath());
        ensure(*db, table);
        return db;
    } catch (const std::exception&) {
        return nullptr;
    }
}

void upsertIn(SQLite::Database& db, const Table& table, const std::string& key, const std::string& blob) {
    try {
        SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
        SQLite::Statement select(db,
                                 std::string("select id from ") + table.name + " where " + table.keyColumn + " == ?;");
        select.bind(1, key);
        bool exists = select.executeStep();
        select.reset();
        if (exists) {
            SQLite::Statement update(db, std::string("UPDATE ") + table.name + " SET " + table.valueColumn +
                                             " = ? WHERE " + table.keyColumn + " = ?");
            update.bind(1, blob.data(), static_cast<int>(blob.size()));
            update.bind(2, key);
            update.exec();
        } else {
            SQLite::Statement insert(db, std::string("insert into ") + table.name + " (" + table.keyColumn + ", " +
                                             table.valueColumn + ") values (?, ?)");
            insert.bind(1, key);
            insert.bind(2, blob.data(), static_cast<int>(blob.size()));
            insert.exec();
        }
        transaction.commit();
    } catch (const std::exception&) {
        // Not reported to the caller; the transaction rolls back and the old row stays.
    }
}

// The cache's own connection, opened once and kept: opened again only when the data root moved
// or the file was removed under it. One call at a time uses it.
class Connection {
public:
    static Connection& shared() {
        static auto* connection = new Connection();  // calls may come from any thread until exit
        return *connection;
    }

    // Runs `work` on the open database with `table` ensured; nothing when the file cannot be
    // opened. SQL errors inside `work` are the caller's.
    template <class Work>
    void with(const Table& table, Work&& work) {
        std::lock_guard lock(mutex_);
        try {
            std::string path = databasePath();
            struct stat file {};
            bool same = db_ && path == path_ && ::stat(path.c_str(), &file) == 0 && file.st_dev == device_ &&
                        file.st_ino == inode_;
            if (!same) {
                db_.reset();
                ensured_.clear();
                db_ = openFile(path);
                path_ = path;
                if (::stat(path.c_str(), &file) == 0) device_ = file.st_dev, inode_ = file.st_ino;
            }
            if (std::find(ensured_.begin(), ensured_.end(), table.name) == ensured_.end()) {
                ensure(*db_, table);
                ensured_.push_back(table.name);
            }
        } catch (const std::exception&) {
            db_.reset();
            return;
        }
        work(*db_);
    }

private:
    std::mutex mutex_;  // guards everything: the cache is called from any thread
    std::unique_ptr<SQLite::Database> db_;
    std::string path_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    std::vector<const char*> ensured_;  // tables made sure of on this connection
};

// One row per key: the select and the write run in one write transaction, so two connections
// (another process's) saving the same key cannot both insert.
void upsert(const Table& table, const std::string& key, const std::string& blob) {
    Connection::shared().with(table, [&](SQLite::Database& db) { upsertIn(db, table, key, blob); });
}

// The decrypted value of the last row for the key; a last row that does not decrypt gives none.
std::optional<std::string> loadLast(const Table& table, const std::string& key) {
    std::optional<std::string> last;
    Connection::shared().with(table, [&](SQLite::Database& db) {
        try {
            SQLite::Statement select(db, std::string("select ") + table.valueColumn + " from " + table.name +
                                             " where " + table.keyColumn + " == ? order by id");
            select.bind(1, key);
            while (select.executeStep()) {
                auto column = select.getColumn(0);
                if (column.isNull()) {
                    last.reset();
                    continue;
                }
                const void* bytes = column.getBlob();  // null for an empty blob
                std::string blob =
                    bytes ? std::string(static_cast<const char*>(bytes), static_cast<size_t>(column.getBytes())) : "";
                last = VLCategory::AES256DecryptWithKey(blob, VLCategory::storageKey());
            }
        } catch (const std::exception&) {
            last.reset();
        }
    });
    return last;
}

template <class Record>
std::shared_ptr<Record> loadRecord(const char* tableName, const std::string& ID) {
    auto bytes = loadDataWithTableName(tableName, ID);
    if (!bytes) return nullptr;
    return Record::objectWithKeyValues(platform::readJSON(*bytes));
}

}  // namespace

std::string defaultPath() { return VLToken::defaultPath(); }

std::unique_ptr<SQLite::Database> setupDatabaseWithTableName(const std::string& tableName) {
    const Table* table = recordTable(tableName);
    return table ? open(*table) : nullptr;
}

void saveVLObject(const std::shared_ptr<VLModel>& object) {
    const char* tableName = nullptr;
    std::optional<std::string> key;
    if (auto device = std::dynamic_pointer_cast<VLDevice>(object)) {
        tableName = "t_device";
        key = device->ID;
    } else if (auto food = std::dynamic_pointer_cast<VLFood>(object)) {
        tableName = "t_food";
        key = food->food_menu_id;
    } else if (auto user = std::dynamic_pointer_cast<VLUser>(object)) {
        tableName = "t_user";
        key = user->user_id;
    } else if (auto sensor = std::dynamic_pointer_cast<VLSensor>(object)) {
        tableName = "t_sensor";
        key = sensor->ID;
    } else {
        platform::Log::write("cacheVLObject:方法传入的对象不是规定的类型！");
        return;
    }
    if (!key || key->empty()) {
        VLLog::log("存入对象的ID为空！");
        return;
    }
    auto encrypted = VLCategory::AES256EncryptWithKey(object->JSONString(), VLCategory::storageKey());
    if (!encrypted) return;
    upsert(*recordTable(tableName), *key, *encrypted);
}

std::optional<std::string> loadDataWithTableName(const std::string& tableName, const std::string& ID) {
    const Table* table = recordTable(tableName);
    if (ID.empty() || !table) return std::nullopt;
    return loadLast(*table, ID);
}

std::shared_ptr<VLDevice> loadDeviceID(const std::string& ID) { return loadRecord<VLDevice>("t_device", ID); }
std::shared_ptr<VLSensor> loadSensorID(const std::string& ID) { return loadRecord<VLSensor>("t_sensor", ID); }
std::shared_ptr<VLUser> loadUserID(const std::string& ID) { return loadRecord<VLUser>("t_user", ID); }
std::shared_ptr<VLFood> loadFoodMenuID(const std::string& ID) { return loadRecord<VLFood>("t_food", ID); }

std::unique_ptr<SQLite::Database> setupSSIDDatabase() { return open(kPasswordTable); }

void saveSSID(const std::string& ssid, const std::optional<std::string>& password) {
    if (ssid.empty()) return;
    auto encrypted = VLCategory::AES256EncryptWithKey(password.value_or(""), VLCategory::storageKey());
    if (!encrypted) return;
    upsert(kPasswordTable, ssid, *encrypted);
}

std::optional<std::string> loadPasswordWithSSID(const std::string& ssid) {
    if (ssid.empty()) return std::nullopt;
    return loadLast(kPasswordTable, ssid).value_or("");
}

void setDefaultSSID(const std::string& ssid) {
    auto stored = VLCategory::storedValue(ssid);
    if (stored.is_null()) return;
    platform::KeyedArchiver::archiveRootObject(stored, defaultSSIDPath(), 0600);
}

std::string getDefaultSSID() {
    auto root = platform::KeyedArchiver::unarchiveObjectWithFile(defaultSSIDPath());
    if (!root) return "";
    return VLCategory::storedText(*root).value_or("");
}

}  // namespace VLDatabase

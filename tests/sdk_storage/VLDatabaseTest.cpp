// The encrypted record and password cache, and the default network name, on a fresh data root.
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include "platform/Files.h"
#include "sdk/Model/VLDevice.h"
#include "sdk/Model/VLFood.h"
#include "sdk/Model/VLMessage.h"
#include "sdk/Model/VLSensor.h"
#include "sdk/Model/VLUser.h"
#include "sdk/Tool/NSData+VLCategory.h"
#include "sdk/Tool/NSString+VLCategory.h"
#include "sdk/Tool/VLDatabase.h"
#include "sdk/Tool/VLLog.h"
#include "tests/support/TestSupport.h"

namespace {

using nlohmann::json;

// Builds a device record with only its key and title set; the tests tell which saved copy a load
// returned by the title alone.
std::shared_ptr<VLDevice> device(const std::string& id, const std::string& title) {
    auto d = std::make_shared<VLDevice>();
    d->ID = id;
    d->title = title;
    return d;
}

// The fixture's helpers open the cache's file directly, so the checks see what is on disk rather
// than what the cache reports. Each test starts with no sdk directory under dataRoot(), as the
// first test asserts.
class VLDatabaseTest : public testsupport::PlatformTest {
protected:
    std::string sdkDir() const { return dataRoot() + "/Documents/sdk"; }
    // The file name is the MD5 of a fixed text plus ".sqlite", so these helpers reach the cache's
    // file only while both sides hash the same text.
    std::string databaseFile() const { return sdkDir() + "/" + VLCategory::MD5("fzxpe_xsfm_sdn_bs") + ".sqlite"; }

    // Reads the file behind the cache's back, as another program would.
    SQLite::Database raw() const { return SQLite::Database(databaseFile(), SQLite::OPEN_READWRITE); }

    // Both `table` and `where` are pasted into the SQL text, so only fixed test strings may go
    // through here. The default "1" counts every row.
    int rows(const std::string& table, const std::string& where = "1") const {
        auto db = raw();
        return db.execAndGet("select count(*) from " + table + " where " + where).getInt();
    }

    // Each call opens its own connection, so it sees any table that another connection has
    // committed.
    bool hasTable(const std::string& table) const {
        auto db = raw();
        return db.tableExists(table);
    }
};

// Keeps only the permission bits, e.g. 0600 for a file that only its owner can read and write. A
// failed stat gives 0, so a missing file fails the comparison instead of reading garbage.
unsigned modeOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 0777;
}

TEST_F(VLDatabaseTest, FirstCallCreatesTheDirectoryAPrivateFileAndOnlyTheTableItNeeds) {
    ASSERT_FALSE(std::filesystem::exists(sdkDir()));
    // saveSSID alone must create the directory, the file and the password table only; a record
    // table is made when it is first asked for, as the call below shows.
    VLDatabase::saveSSID("home", "secret");
    EXPECT_TRUE(std::filesystem::is_directory(sdkDir()));
    ASSERT_TRUE(std::filesystem::exists(databaseFile()));
    EXPECT_EQ(modeOf(databaseFile()), 0600u);
    EXPECT_TRUE(hasTable("t_ssid_password"));
    EXPECT_FALSE(hasTable("t_device"));

    // Asking for a record table by name creates it. The handle is released before hasTable checks
    // the table through a separate connection.
    auto db = VLDatabase::setupDatabaseWithTableName("t_device");
    ASSERT_TRUE(db);
    db.reset();
    EXPECT_TRUE(hasTable("t_device"));
}

// A lookup uses an index on its key instead of reading the whole table, and the calls share one
// connection instead of opening the file each time.
TEST_F(VLDatabaseTest, LookupsUseAnIndexOverOneKeptConnection) {
    // The first save opens the file before the counter starts, so any open counted afterwards
    // means the cache made a new connection.
    VLDatabase::saveSSID("home", "secret");
    testsupport::FileOpenCounter opens(databaseFile());
    // Three devices and one sensor create t_device and t_sensor. This gives the index check below
    // a table of each kind, and it makes the sensor miss a real lookup.
    for (const char* id : {"D1", "D2", "D3"}) VLDatabase::saveVLObject(device(id, "t"));
    auto sensor = std::make_shared<VLSensor>();
    sensor->ID = "S1";
    VLDatabase::saveVLObject(sensor);
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(VLDatabase::loadDeviceID("D2"));
        opens.opens();
        EXPECT_EQ(VLDatabase::loadPasswordWithSSID("home"), "secret");
        opens.opens();
    }
    EXPECT_FALSE(VLDatabase::loadSensorID("none"));
    EXPECT_EQ(opens.opens(), 0) << "the connection of the first call is kept";

    auto db = raw();
    for (const auto& [table, key] : std::vector<std::pair<std::string, std::string>>{
             {"t_device", "object_id"}, {"t_sensor", "object_id"}, {"t_ssid_password", "ssid"}}) {
        // SQLite's EXPLAIN QUERY PLAN puts each step's description in column 3. The loop joins
        // them so that, e.g., "SEARCH t_device USING INDEX …" passes while any "SCAN" step fails.
        SQLite::Statement plan(db, "explain query plan select * from " + table + " where " + key + " == ?");
        plan.bind(1, "x");
        std::string steps;
        while (plan.executeStep()) steps += plan.getColumn(3).getString() + ";";
        EXPECT_NE(steps.find("USING INDEX"), std::string::npos) << table << ": " << steps;
        EXPECT_EQ(steps.find("SCAN"), std::string::npos) << table << ": " << steps;
    }
}

// A file written before the index existed gets it on first use, and its rows read as before; a
// file removed under the kept connection is made anew.
TEST_F(VLDatabaseTest, OlderFilesGainTheIndexAndARemovedFileIsMadeAnew) {
    // Builds by hand a file with the password table but no index, before the cache has touched it.
    // The scope closes this connection before the cache opens the file.
    std::filesystem::create_directories(sdkDir());
    {
        SQLite::Database old(databaseFile(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        old.exec("create table t_ssid_password (id integer primary key autoincrement, ssid text, password blob);");
        // The row is stored as the cache stores it, as cipher text under the current storage key,
        // so only the missing index differs.
        auto blob = *VLCategory::AES256EncryptWithKey("kept", VLCategory::storageKey());
        SQLite::Statement insert(old, "insert into t_ssid_password (ssid, password) values (?, ?)");
        insert.bind(1, "old-net");
        insert.bind(2, blob.data(), static_cast<int>(blob.size()));
        insert.exec();
    }
    EXPECT_EQ(VLDatabase::loadPasswordWithSSID("old-net"), "kept");
    // After the first lookup the file holds exactly one index, added on the password table's key.
    // Its integer primary key makes no index of its own.
    EXPECT_EQ(raw().execAndGet("select count(*) from sqlite_master where type = 'index'").getInt(), 1);

    // Deletes the file while the cache still holds its connection. The next save must create the
    // file again, and the count of 1 shows the old row is gone.
    std::filesystem::remove(databaseFile());
    VLDatabase::saveSSID("new-net", "fresh");
    ASSERT_TRUE(std::filesystem::exists(databaseFile()));
    EXPECT_EQ(VLDatabase::loadPasswordWithSSID("new-net"), "fresh");
    EXPECT_EQ(rows("t_ssid_password"), 1);
}

TEST_F(VLDatabaseTest, DeviceRoundTripKeepsOneRowPerKeyWithTheLatestCopy) {
    auto first = device("D1", "first");
    first->online = true;
    first->setS00("1,0,2");
    VLDatabase::saveVLObject(first);
    auto loaded = VLDatabase::loadDeviceID("D1");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->keyValues(), first->keyValues());
    EXPECT_EQ(loaded->s00Array, (std::vector<std::string>{"0", "2"}));

    // Saving the same key again replaces the row instead of adding one. loadDataWithTableName
    // returns the decrypted JSON text, whose title shows the second copy won.
    VLDatabase::saveVLObject(device("D1", "second"));
    EXPECT_EQ(rows("t_device"), 1);
    auto bytes = VLDatabase::loadDataWithTableName("t_device", "D1");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(json::parse(*bytes).value("title", ""), "second");
}

TEST_F(VLDatabaseTest, EachRecordClassGoesToItsTableUnderItsKey) {
    auto food = std::make_shared<VLFood>();
    food->food_menu_id = "M1";
    // A food record is keyed by food_menu_id, not ID. The lookup under "M1" below holds only if
    // this ID is ignored.
    food->ID = "ignored-as-key";
    food->Description = "soup";
    auto user = std::make_shared<VLUser>();
    user->user_id = "U1";
    user->user_name = "ann";
    auto sensor = std::make_shared<VLSensor>();
    sensor->ID = "S1";
    sensor->unit_name = "ug/m3";
    // All four go through the one saveVLObject entry, which picks the table and key column from
    // the record's class.
    for (const std::shared_ptr<VLModel>& record :
         std::vector<std::shared_ptr<VLModel>>{device("D1", "t"), food, user, sensor}) {
        VLDatabase::saveVLObject(record);
    }

    struct Expected {
        const char* table;
        const char* key;
        json keyValues;
    };
    const Expected expected[] = {
        {"t_device", "D1", device("D1", "t")->keyValues()},
        {"t_food", "M1", food->keyValues()},
        {"t_user", "U1", user->keyValues()},
        {"t_sensor", "S1", sensor->keyValues()},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.table);
        EXPECT_EQ(rows(e.table), 1);
        auto bytes = VLDatabase::loadDataWithTableName(e.table, e.key);
        ASSERT_TRUE(bytes);
        // The decrypted row parses to exactly the record's keyValues, so each row holds the
        // record's JSON and nothing more.
        EXPECT_EQ(json::parse(*bytes), e.keyValues);
    }
    EXPECT_EQ(VLDatabase::loadFoodMenuID("M1")->Description, "soup");
    EXPECT_EQ(VLDatabase::loadUserID("U1")->user_name, "ann");
    EXPECT_EQ(VLDatabase::loadSensorID("S1")->unit_name, "ug/m3");
    EXPECT_EQ(VLDatabase::loadDeviceID("D1")->title, "t");
    // Keys are per table.
    EXPECT_EQ(VLDatabase::loadSensorID("D1"), nullptr);
}

TEST_F(VLDatabaseTest, StoredRowsAreEncryptedWithTheStorageKey) {
    VLDatabase::saveVLObject(device("D1", "living-room-cleaner"));
    VLDatabase::saveSSID("home", "wifi-password-123");
    // Reads the raw bytes of the whole file: neither the title nor the password may appear
    // anywhere in it as plain text.
    auto file = platform::Files::read(databaseFile());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->find("living-room-cleaner"), std::string::npos);
    EXPECT_EQ(file->find("wifi-password-123"), std::string::npos);

    auto db = raw();
    // object_data is a blob of whole cipher blocks under storageKey(). Decrypting it by hand gives
    // the device's JSON, where the key sits under "id".
    std::string blob = db.execAndGet("select object_data from t_device").getString();
    auto plain = VLCategory::AES256DecryptWithKey(blob, VLCategory::storageKey());
    ASSERT_TRUE(plain);
    EXPECT_EQ(json::parse(*plain).value("id", ""), "D1");

    // Under another storage key the same rows no longer read.
    ::setenv("VELMORA_STORAGE_KEY", "a-different-key!", 1);
    // Under another key a load gives nullptr and a password read gives "" rather than an error.
    // Once the variable is removed, the default key reads the same rows again.
    EXPECT_EQ(VLDatabase::loadDeviceID("D1"), nullptr);
    EXPECT_EQ(VLDatabase::loadPasswordWithSSID("home"), "");
    ::unsetenv("VELMORA_STORAGE_KEY");
    EXPECT_EQ(VLDatabase::loadPasswordWithSSID("home"), "wifi-password-123");
}

TEST_F(VLDatabaseTest, ObjectsThatAreNotCachedRecordsAreRefusedWithAConsoleLine) {
    testsupport::LogCapture log;
    auto message = std::make_shared<VLMessage>();
    message->title = "hello";
    // A message model is not a cached record class, and a null pointer is refused as well. Each
    // refusal writes one console line, two in all, and neither creates the file.
    VLDatabase::saveVLObject(message);
    VLDatabase::saveVLObject(nullptr);
    EXPECT_EQ(log.lines().size(), 2u) << log.joined();
    EXPECT_TRUE(log.contains("cacheVLObject:方法传入的对象不是规定的类型！"));
    EXPECT_FALSE(std::filesystem::exists(databaseFile()));
}

TEST_F(VLDatabaseTest, RecordsWithoutAKeyWriteNothingAndSaySoInTheDebugLog) {
    testsupport::LogCapture log;
    // Turns on the debug log, where the empty-key line is written. Each of the three saves below
    // must produce that line once.
    VLLog::isShowLog(true);
    auto sensor = std::make_shared<VLSensor>();
    // An empty sensor ID, a device with nothing set and a food with only ID all lack their table's
    // key. None of them writes, so the file is never created.
    sensor->ID = "";
    VLDatabase::saveVLObject(sensor);
    VLDatabase::saveVLObject(std::make_shared<VLDevice>());
    auto food = std::make_shared<VLFood>();
    food->ID = "F1";  // a recipe is keyed by its menu id, which it lacks
    VLDatabase::saveVLObject(food);
    EXPECT_FALSE(std::filesystem::exists(databaseFile()));
    auto lines = log.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("存入对象的ID为空！") != std::string::npos; }),
              3)
        << log.joined();
}

TEST_F(VLDatabaseTest, MissesGiveNilAndAnEmptyKeyDoesNotTouchTheFile) {
    // Empty keys are turned away before any file is opened, so the file stays absent. An empty
    // SSID gives nullopt, while an unknown one later gives "".
    EXPECT_EQ(VLDatabase::loadDataWithTableName("t_device", ""), std::nullopt);
    EXPECT_EQ(VLDatabase::loadDeviceID(""), nullptr);
    EXPECT_EQ(VLDatabase::loadPasswordWithSSID(""), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(databaseFile()));

    EXPECT_EQ(VLDatabase::loadDeviceID("never-saved"), nullptr);
    EXPECT_EQ(VLDatabase::loadPasswordWithSSID("never-saved"), "");
}

TEST_F(VLDatabaseTest, TableNamesOutsideTheCachesOwnAreRefused) {
    VLDatabase::saveVLObject(device("D1", "kept"));
    VLDatabase::saveSSID("home", "pw");
    // Only the exact lowercase names of the record tables are accepted. The password table,
    // SQLite's catalog, another letter case, a trailing space, the empty name, a table of an
    // uncached class and a name with SQL appended are all refused, both by setup and by lookups.
    const std::string refused[] = {
        "t_ssid_password",  // not a record table: its columns differ
        "sqlite_master",   "T_DEVICE",
        "t_device ",       "",
        "t_message",       "t_device (id integer); drop table t_ssid_password; --",
    };
    for (const auto& name : refused) {
        SCOPED_TRACE(name);
        EXPECT_EQ(VLDatabase::setupDatabaseWithTableName(name), nullptr);
        EXPECT_EQ(VLDatabase::loadDataWithTableName(name, "D1"), std::nullopt);
        EXPECT_EQ(VLDatabase::loadDataWithTableName(name, "home"), std::nullopt);
    }
    auto db = raw();
    // LIKE with an escaped underscore matches names that begin "t_". Only the two tables the test
    // made must exist, and their rows still read back unchanged.
    EXPECT_EQ(db.execAndGet("select count(*) from sqlite_master where type = 'table' and name like 't\\_%' escape '\\'")
                  .getInt(),
              2);
    EXPECT_EQ(VLDatabase::loadDeviceID("D1")->title, "kept");
    EXPECT_EQ(VLDatabase::loadPasswordWithSSID("home"), "pw");
}

TEST_F(VLDatabaseTest, KeysAreBoundValuesNotSQL) {
    const std::string hostile[] = {"x' or '1'='1", "'; drop table t_device; --", "\"D1\"", "%", "D1' --"};
    VLDatabase::saveVLObject(device("D1", "plain"));
    // Each key containing quotes, comment markers or a wildcard is saved as a row of its own: 1 +
    // 5 = 6 rows. Each loads back its own title, and a key matching none gives nullptr.
    for (const auto& key : hostile) VLDatabase::saveVLObject(device(key, "for " + key));
    EXPECT_EQ(rows("t_device"), 1 + static_cast<int>(std::size(hostile)));
    for (const auto& key : hostile) {
        auto loaded = VLDatabase::loadDeviceID(key);
        ASSERT_TRUE(loaded) << key;
        EXPECT_EQ(loaded->title, "for " + key);
    }
    EXPECT_EQ(VLDatabase::loadDeviceID("' or 1=1 --"), nullptr);
    EXPECT_EQ(VLDatabase::loadDeviceID("D1")->title, "plain");

    // Two SSIDs that differ only by a quoted tail keep separate passwords.
    VLDatabase::saveSSID("net' or '1'='1", "a");
    VLDatabase::saveSSID("net", "b");
    EXPECT_EQ(VLDatabase::loadPasswordWithSSID("net' or '1'='1"), "a");
    EXPECT_EQ(VLDatabase::loadPasswordWithSSID("net"), "b");
}

TEST_F(VLDatabaseTest, DuplicateRowsReadAsTheLastAndAnUnreadableLastRowGivesNil) {
    VLDatabase::saveVLObject(device("D1", "first"));
    {
        // Rows written by something that bypassed the upsert.
        auto db = raw();
        // Adds a second D1 row directly, which the upsert would never leave behind. A load must
        // return the last one inserted.
        SQLite::Statement insert(db, "insert into t_device (object_id, object_data) values ('D1', ?)");
        std::string second =
            *VLCategory::AES256EncryptWithKey(device("D1", "second")->JSONString(), VLCategory::storageKey());
        insert.bind(1, second.data(), static_cast<int>(second.size()));
        insert.exec();
    }
    EXPECT_EQ(VLDatabase::loadDeviceID("D1")->title, "second");
    {
        auto db = raw();
        // Now the last D1 row holds 4 bytes, not a whole block, and the load gives nullopt instead
        // of falling back to the earlier good row. An empty blob and a NULL give nullopt the same
        // way.
        db.exec("insert into t_device (object_id, object_data) values ('D1', x'00112233')");
        db.exec("insert into t_device (object_id, object_data) values ('D2', x'')");
        db.exec("insert into t_device (object_id, object_data) values ('D3', null)");
    }
    EXPECT_EQ(VLDatabase::loadDataWithTableName("t_device", "D1"), std::nullopt);
    EXPECT_EQ(VLDatabase::loadDataWithTableName("t_device", "D2"), std::nullopt);
    EXPECT_EQ(VLDatabase::loadDataWithTableName("t_device", "D3"), std::nullopt);
}

TEST_F(VLDatabaseTest, AStoredRowThatIsNotJSONGivesNoRecord) {
    {
        // The returned connection is open on the cache's file, so the test writes a row through it
        // directly.
        auto db = VLDatabase::setupDatabaseWithTableName("t_user");
        ASSERT_TRUE(db);
        SQLite::Statement insert(*db, "insert into t_user (object_id, object_data) values ('U1', ?)");
        std::string junk = *VLCategory::AES256EncryptWithKey("{not json", VLCategory::storageKey());
        insert.bind(1, junk.data(), static_cast<int>(junk.size()));
        insert.exec();
    }
    // loadDataWithTableName hands back the decrypted text without checking that it is JSON. Only
    // the typed loader refuses it, with nullptr.
    EXPECT_EQ(VLDatabase::loadDataWithTableName("t_user", "U1"), "{not json");
    EXPECT_EQ(VLDatabase::loadUserID("U1"), nullptr);
}

TEST_F(VLDatabaseTest, PasswordsKeepTheLatestPerNetworkAndNoneCountsAsEmpty) {
    VLDatabase::saveSSID("home", "one");
    VLDatabase::saveSSID("home", "two");
    EXPECT_EQ(rows("t_ssid_password"), 1);
    EXPECT_EQ(VLDatabase::loadPasswordWithSSID("home"), "two");

    // Saving no password stores the encryption of the empty text, a single padding block, which
    // reads back as "".
    VLDatabase::saveSSID("open-net", std::nullopt);
    EXPECT_EQ(VLDatabase::loadPasswordWithSSID("open-net"), "");
    auto db = raw();
    std::string blob = db.execAndGet("select password from t_ssid_password where ssid = 'open-net'").getString();
    EXPECT_EQ(blob, *VLCategory::AES256EncryptWithKey("", VLCategory::storageKey()));

    // An empty SSID is ignored, so the row count stays at two.
    VLDatabase::saveSSID("", "ignored");
    EXPECT_EQ(rows("t_ssid_password"), 2);
}

TEST_F(VLDatabaseTest, WritersOnSeveralThreadsLoseNothingAndShareOneRowPerKey) {
    constexpr int kThreads = 4;
    constexpr int kEach = 15;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i) {
                // Each thread saves 15 distinct devices and keeps rewriting one shared key and one
                // SSID. With 4 threads that is 60 + 1 = 61 device rows and one password row; a
                // lost or doubled write changes those counts.
                VLDatabase::saveVLObject(device("T" + std::to_string(t) + "-" + std::to_string(i), "x"));
                VLDatabase::saveVLObject(device("shared", "from " + std::to_string(t)));
                VLDatabase::saveSSID("net", std::to_string(t));
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(rows("t_device", "object_id = 'shared'"), 1);
    EXPECT_EQ(rows("t_device"), kThreads * kEach + 1);
    EXPECT_EQ(rows("t_ssid_password"), 1);
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kEach; ++i) {
            EXPECT_TRUE(VLDatabase::loadDeviceID("T" + std::to_string(t) + "-" + std::to_string(i)));
        }
    }
}

TEST_F(VLDatabaseTest, DefaultSSIDIsKeptEncryptedInItsOwnPrivateFile) {
    // Before any file exists the default SSID reads as "".
    EXPECT_EQ(VLDatabase::getDefaultSSID(), "");
    VLDatabase::setDefaultSSID("My Home Network");
    EXPECT_EQ(VLDatabase::getDefaultSSID(), "My Home Network");
    VLDatabase::setDefaultSSID("Other");
    EXPECT_EQ(VLDatabase::getDefaultSSID(), "Other");

    // The default SSID lives outside the database, in its own file named by the MD5 of a fixed
    // text plus ".data". The file must have mode 0600 and hold no plain text.
    std::string file = sdkDir() + "/" + VLCategory::MD5("default_ssid") + ".data";
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(modeOf(file), 0600u);
    auto bytes = platform::Files::read(file);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->find("Other"), std::string::npos);

    // Each damaged content, written with the same mode, must read as the empty default rather than
    // fail.
    for (const char* damaged : {"", "not an archive", "{\"$archiver\":\"VelmoraTestArchive\",\"root\":\"%%%\"}",
                                "{\"$archiver\":\"VelmoraTestArchive\",\"root\":\"AAAAAAAAAAAAAAAAAAAAAA==\"}",
                                "{\"$archiver\":\"VelmoraTestArchive\",\"root\":{\"a\":1}}"}) {
        ASSERT_TRUE(platform::Files::writeAtomically(file, damaged, 0600));
        EXPECT_EQ(VLDatabase::getDefaultSSID(), "") << damaged;
    }
}

// Run only as the child of the restart test below: writes the store under VELMORA_TEST_DATA_ROOT and exits.
TEST(DISABLED_VLDatabaseRestart, WriteStore) {
    // A plain TEST runs none of the fixture's setup, so the child sets the program identity
    // itself. It writes under the data root passed through VELMORA_TEST_DATA_ROOT.
    platform::ProgramIdentity::set(testsupport::testIdentity());
    VLDatabase::setDefaultSSID("Restart Net");
    VLDatabase::saveSSID("Restart Net", "restart-pw");
    VLDatabase::saveVLObject(device("R1", "restart-title"));
}

TEST_F(VLDatabaseTest, EverythingStoredSurvivesARestartOfTheProcess) {
    // Runs this same binary as a child, with only the disabled writer test enabled and sharing
    // this test's data root. The parent reads after the child has exited, so everything must
    // already be on disk.
    std::string self = std::filesystem::read_symlink("/proc/self/exe");
    testsupport::ChildProcess child(
        {self, "--gtest_also_run_disabled_tests", "--gtest_filter=DISABLED_VLDatabaseRestart.WriteStore"},
        dataRoot() + "/child.log", {{"VELMORA_TEST_DATA_ROOT", dataRoot()}});
    // Waits up to 30 for the child to end. A signal or a non-zero exit fails the test and prints
    // the child's log.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !child.running(); }, 30));
    int status = child.stop();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << platform::Files::read(dataRoot() + "/child.log").value_or("");

    EXPECT_EQ(VLDatabase::getDefaultSSID(), "Restart Net");
    EXPECT_EQ(VLDatabase::loadPasswordWithSSID("Restart Net"), "restart-pw");
    auto loaded = VLDatabase::loadDeviceID("R1");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->title, "restart-title");
}

}  // namespace

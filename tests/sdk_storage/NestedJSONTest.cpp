// JSON read from outside the process (the SDK's stored files and cache, the defaults, a bundle's
// information) that nests without end is refused whole by its reader: the reader finds nothing and
// the process goes on, where a value that deep would have overflowed the stack once copied.
#include <functional>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include "platform/Bundle.h"
#include "platform/Files.h"
#include "platform/KeyedArchiver.h"
#include "platform/ProgramIdentity.h"
#include "platform/UserDefaults.h"
#include "sdk/Account/VLAccount.h"
#include "sdk/Account/VLToken.h"
#include "sdk/Model/VLDevice.h"
#include "sdk/Tool/NSData+VLCategory.h"
#include "sdk/Tool/NSString+VLCategory.h"
#include "sdk/Tool/VLDatabase.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr size_t kDepth = 500000;

class NestedJSONTest : public testsupport::PlatformTest {
protected:
    // A keyed archive whose root is `root`, written as the archiver frames it.
    static void writeArchive(const std::string& path, const std::string& root) {
        std::string tag = platform::ProgramIdentity::current().archiveTag;
        platform::Files::writeAtomically(path, "{\"$archiver\":\"" + tag + "\",\"$version\":1,\"root\":" + root + "}",
                                         0600);
    }
    // The cached device `id` replaced, behind the cache's back, by `json` (encrypted as the cache
    // keeps it).
    void replaceCachedDevice(const std::string& id, const std::string& json) const {
        auto device = std::make_shared<VLDevice>();
        device->ID = id;
        VLDatabase::saveVLObject(device);
        SQLite::Database db(dataRoot() + "/Documents/sdk/" + VLCategory::MD5("fzxpe_xsfm_sdn_bs") + ".sqlite",
                            SQLite::OPEN_READWRITE);
        auto blob = *VLCategory::AES256EncryptWithKey(json, VLCategory::storageKey());
        SQLite::Statement update(db, "update t_device set object_data = ? where object_id = ?");
        update.bind(1, blob.data(), static_cast<int>(blob.size()));
        update.bind(2, id);
        update.exec();
    }
};

TEST_F(NestedJSONTest, EveryReaderOfStoredJSONRefusesANestingWithoutEnd) {
    const std::string deep = testsupport::nestedJSON(kDepth);
    struct Case {
        const char* reader;
        std::function<bool()> findsNothing;
    };
    const std::vector<Case> cases = {
        {"the token file",
         [&] {
             writeArchive(VLToken::getFilePath(), "{\"tokenData\":" + deep + ",\"expiresTime\":" + deep + "}");
             return VLToken::loadToken() == nullptr && !VLAccount::haveToken();
         }},
        {"the saved sign-in",
         [&] {
             platform::KeyedArchiver::archiveRootObject(VLCategory::storedValue("{\"account\":" + deep + "}"),
                                                        VLAccount::getAccountFilePath(), 0600);
             return VLAccount::loadAccount() == nullptr;
         }},
        {"a cached record",
         [&] {
             replaceCachedDevice("D1", "{\"id\":\"D1\",\"datas\":" + deep + "}");
             return VLDatabase::loadDeviceID("D1") == nullptr;
         }},
        {"the user defaults",
         [&] {
             std::string path = dataRoot() + "/nested-defaults.json";
             platform::Files::writeAtomically(path, "{\"k\":" + deep + "}", 0600);
             return !platform::UserDefaults(path).objectForKey("k");
         }},
        {"a bundle's information",
         [&] {
             std::string folder = dataRoot() + "/Nested.bundle";
             platform::Files::createDirectories(folder, 0700);
             platform::Files::writeAtomically(folder + "/Info.json", "{\"k\":" + deep + "}", 0600);
             auto bundle = platform::Bundle::bundleWithPath(folder);
             return bundle && !bundle->objectForInfoDictionaryKey("k");
         }},
    };
    for (const auto& c : cases) EXPECT_TRUE(c.findsNothing()) << c.reader;
}

}  // namespace

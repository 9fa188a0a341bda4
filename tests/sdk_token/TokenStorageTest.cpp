// The token file and the saved sign-in: names, encryption, modes, and a round trip across a restart.
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "sdk/API/VLAPI.h"
#include "sdk/Account/VLAccount.h"
#include "sdk/Account/VLToken.h"
#include "sdk/Config/VLAPIManager.h"
#include "sdk/Tool/NSString+VLCategory.h"
#include "sdk/Tool/VLDatabase.h"
#include "tests/support/TestSupport.h"

namespace {

// A 32-character access token; the tests search the stored bytes for this exact text to show that
// it never lands in a file as written.
const char* kAccess = "0123456789abcdef0123456789abcdef";

// The configuration reads the token file through what its first use wires; these tests read it
// without starting the SDK (which would refresh a stored token).
class TokenStorageTest : public testsupport::PlatformTest {
protected:
    // Returns only the permission bits (mask 0777) of the file, so a file written with 0600
    // compares equal to 0600u; a failed stat gives 0, so a missing file fails the mode checks
    // instead of aborting the test.
    static unsigned modeOf(const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
    }
    // Raw bytes of the file, or empty text when the read yields no value, so searching a missing
    // file finds nothing.
    static std::string bytesOf(const std::string& path) { return platform::Files::read(path).value_or(""); }
};

TEST_F(TokenStorageTest, FilesAreNamedByTheDigestOfTheirLiterals) {
    std::string dir = platform::Paths::documents() + "/sdk";
    EXPECT_EQ(VLToken::defaultPath(), dir);
    // The folder exists right after the defaultPath and getFilePath lookups above, with nothing
    // saved yet.
    EXPECT_TRUE(platform::Files::exists(dir)) << "a path lookup creates the folder";
    // md5sum of the literals, computed with the command line.
    EXPECT_EQ(VLToken::getFilePath(), dir + "/b85932ce9f170762d6a1255a477cfc6d.data");
    // The account file gets its own digest name in the same folder, so the token and the sign-in
    // never share a file.
    EXPECT_EQ(VLAccount::getAccountFilePath(), dir + "/95930036346690d98d5371b611886c64.data");
}

TEST_F(TokenStorageTest, LifetimeTextSetsTheExpiry) {
    // The virtual clock keeps wallNow still between fromJSON and the subtraction below, which is
    // what lets the remaining time equal exactly 7200 seconds.
    platform::Clock::useVirtual();
    auto token = VLToken::fromJSON({{"access_token", kAccess}, {"expires_in", "7200"}});
    ASSERT_TRUE(token->expiresTime);
    EXPECT_EQ(
        std::chrono::duration_cast<std::chrono::seconds>(*token->expiresTime - platform::Clock::wallNow()).count(),
        7200);
    EXPECT_EQ(token->expires_in(), "7200");
    EXPECT_FALSE(VLToken::fromJSON({{"access_token", kAccess}})->expiresTime) << "no lifetime, no expiry";
    // Fields of the wrong JSON type are dropped rather than thrown on: an object for access_token
    // and an array for expires_in leave both empty.
    auto wrong = VLToken::fromJSON({{"access_token", {{"x", 1}}}, {"expires_in", {1}}});
    EXPECT_FALSE(wrong->access_token);
    EXPECT_FALSE(wrong->expiresTime);
    EXPECT_EQ(VLToken::fromJSON({{"expires_in", 60}})->expires_in(), "60") << "a number is read as its text";
    // A reply that is not an object still yields a token, with no access token in it.
    EXPECT_FALSE(VLToken::fromJSON(nlohmann::json::array())->access_token);
}

// A lifetime no server gives is held to a year (beyond, the clock arithmetic would overflow); a
// negative one has run out.
TEST_F(TokenStorageTest, LifetimesAreHeldToAYear) {
    platform::Clock::useVirtual();
    // Each row pairs the lifetime text with the seconds expected to be left. The year cap is
    // 31536000 (365 × 86400): that row is kept exactly, one more second is clamped, as are the
    // signed 64-bit maximum and a text beyond any 64-bit value; both negatives, down to the 64-bit
    // minimum, give an expiry of now itself.
    const std::pair<const char*, long long> cases[] = {
        {"7200", 7200},
        {"31536000", VLToken::kMaxLifetimeSeconds},
        {"31536001", VLToken::kMaxLifetimeSeconds},
        {"9223372036854775807", VLToken::kMaxLifetimeSeconds},
        {"99999999999999999999999", VLToken::kMaxLifetimeSeconds},
        {"-7200", 0},
        {"-9223372036854775808", 0},
    };
    for (auto [text, seconds] : cases) {
        auto token = VLToken::fromJSON({{"access_token", kAccess}, {"expires_in", text}});
        // Even a negative lifetime sets an expiry, equal to now, so such a token counts as run out
        // rather than as having no expiry.
        ASSERT_TRUE(token->expiresTime) << text;
        auto left = std::chrono::duration_cast<std::chrono::seconds>(*token->expiresTime - platform::Clock::wallNow());
        EXPECT_EQ(left.count(), seconds) << text;
        // Only the computed expiry is clamped; the text is returned as given, e.g. "31536001"
        // rather than the capped value.
        EXPECT_EQ(token->expires_in(), text) << "the server's text is kept as sent";
    }
}

// An expiry no token can have (far in the future, or not a date the clock can hold) is taken as
// expired, so that the next request refreshes the token instead of trusting it for decades.
TEST_F(TokenStorageTest, AbsurdStoredExpiryReadsAsExpired) {
    // The token is saved once; each pass then edits only the number stored under root.expiresTime,
    // beside tokenData, and loads the file again.
    VLToken::saveToken(VLToken::fromJSON({{"access_token", kAccess}, {"expires_in", "7200"}}));
    // Values far past any real expiry, beyond what the clock type can hold, and negative ones;
    // each must load with an expiry at or before now.
    for (double stored : {4.0e9, 1.0e300, -1.0e18, -1.0}) {
        auto json = nlohmann::json::parse(bytesOf(VLToken::getFilePath()));
        json["root"]["expiresTime"] = stored;
        // Rewritten with the same 0600 mode the SDK's own save gives the file.
        platform::Files::writeAtomically(VLToken::getFilePath(), json.dump(), 0600);
        auto loaded = VLToken::loadToken();
        ASSERT_TRUE(loaded && loaded->expiresTime) << stored;
        EXPECT_LE(*loaded->expiresTime, platform::Clock::wallNow()) << stored;
        EXPECT_EQ(loaded->access_token, kAccess) << "the token itself is still read";
    }
}

// A file whose archive marker is not text (damaged, or written by something else) reads as no
// file: the set-up at start-up, which looks for a stored token, goes on instead of aborting.
TEST_F(TokenStorageTest, DamagedArchiveMarkerReadsAsAbsentAtStartUp) {
    // The SSID file is named the same way as the other two: the MD5 of its literal plus ".data" in
    // the sdk folder.
    std::string ssidPath = VLToken::defaultPath() + "/" + VLCategory::MD5("default_ssid") + ".data";
    // Four markers, none of them a string: a number, null, an object and a one-element array.
    for (const nlohmann::json& marker : {nlohmann::json(5), nlohmann::json(nullptr), nlohmann::json::object(),
                                         nlohmann::json::array({"VelmoraTestArchive"})}) {
        // All three stored files get the same damaged archive, so the start-up finds nothing
        // readable in any of them.
        for (const auto& path : {VLToken::getFilePath(), VLAccount::getAccountFilePath(), ssidPath}) {
            nlohmann::json archive = {{"$archiver", marker}, {"$version", 1}, {"root", {{"tokenData", "AAAA"}}}};
            platform::Files::writeAtomically(path, archive.dump(), 0600);
        }
        // Running the start-up on the test server reads the stored files; reaching the checks
        // below shows it went on.
        VLAPI::initWithIsFormalServer(false, std::string("105B"), std::string("k"), std::string("s"), std::nullopt,
                                      std::nullopt, false);
        // Every reader reports nothing stored, and the default SSID comes back as empty text.
        EXPECT_FALSE(VLAccount::haveToken()) << marker;
        EXPECT_FALSE(VLToken::loadToken()) << marker;
        EXPECT_FALSE(VLAccount::loadAccount()) << marker;
        EXPECT_EQ(VLDatabase::getDefaultSSID(), "") << marker;
    }
}

TEST_F(TokenStorageTest, StoredTokenIsEncryptedPrivateAndComesBack) {
    platform::Clock::useVirtual();
    auto token = VLToken::fromJSON({{"access_token", kAccess}, {"expires_in", "7200"}});
    // The password is stored with the token, so it must be hidden in the file as well.
    token->password = "mqtt-pass-123";
    VLToken::saveToken(token);
    std::string path = VLToken::getFilePath();
    EXPECT_EQ(modeOf(path), 0600u);
    std::string bytes = bytesOf(path);
    // Neither the access token nor the password appears in the file's bytes.
    EXPECT_EQ(bytes.find(kAccess), std::string::npos);
    EXPECT_EQ(bytes.find("mqtt-pass-123"), std::string::npos);
    auto loaded = VLToken::loadToken();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->access_token, kAccess);
    EXPECT_EQ(loaded->password, "mqtt-pass-123");
    // The loaded token carries no tokenData; only the fields read out of it are set.
    EXPECT_FALSE(loaded->tokenData);
    ASSERT_TRUE(loaded->expiresTime);
    // The expiry survives the round trip to within one millisecond.
    EXPECT_LE(std::chrono::abs(*loaded->expiresTime - *token->expiresTime), std::chrono::milliseconds(1));
}

TEST_F(TokenStorageTest, DamagedTokenReadsAsEmptyWhichNoRequestSends) {
    // Saved without a lifetime; the loop-free edit below then replaces tokenData with four
    // characters that cannot be read back.
    VLToken::saveToken(VLToken::fromJSON({{"access_token", kAccess}}));
    auto bytes = bytesOf(VLToken::getFilePath());
    auto json = nlohmann::json::parse(bytes);
    json["root"]["tokenData"] = "AAAA";
    platform::Files::writeAtomically(VLToken::getFilePath(), json.dump(), 0600);
    auto loaded = VLToken::loadToken();
    ASSERT_TRUE(loaded);
    // A tokenData that cannot be read still loads a token, but with an empty access token, while
    // haveToken stays true because the file is there.
    EXPECT_EQ(loaded->access_token, "");
    EXPECT_TRUE(VLAccount::haveToken());
    // The manager reports empty text rather than no token.
    EXPECT_EQ(VLAPIManager::shareAPIManager()->token(), "");
}

TEST_F(TokenStorageTest, NoFilesMeansNothingStored) {
    EXPECT_FALSE(VLToken::loadToken());
    EXPECT_FALSE(VLAccount::loadAccount());
    EXPECT_FALSE(VLAccount::haveToken());
    // With no account file, removing the password does not create one, as the next line checks.
    VLAccount::removePassword();  // nothing to rewrite
    EXPECT_FALSE(platform::Files::exists(VLAccount::getAccountFilePath()));
}

TEST_F(TokenStorageTest, SavedSignInIsEncryptedAndKeepsOnlyGivenFields) {
    VLAccount::saveAccount(std::string("13800138000"), std::string("hunter2pw"), std::string("86"),
                           std::string("中国"));
    std::string path = VLAccount::getAccountFilePath();
    EXPECT_EQ(modeOf(path), 0600u);
    // Both the password and the account number are absent from the file's bytes.
    EXPECT_EQ(bytesOf(path).find("hunter2pw"), std::string::npos);
    EXPECT_EQ(bytesOf(path).find("13800138000"), std::string::npos);
    auto account = VLAccount::loadAccount();
    ASSERT_TRUE(account);
    EXPECT_EQ(account->account, "13800138000");
    EXPECT_EQ(account->password, "hunter2pw");
    EXPECT_EQ(account->areaCode, "86");
    EXPECT_EQ(account->areaName, "中国");

    // Removing the password rewrites the file with only the password gone; account and both area
    // fields stay.
    VLAccount::removePassword();
    account = VLAccount::loadAccount();
    EXPECT_EQ(account->account, "13800138000");
    EXPECT_FALSE(account->password);
    EXPECT_EQ(account->areaCode, "86");
    EXPECT_EQ(account->areaName, "中国");

    // A new save replaces the whole record: the password and area name not given here read back as
    // absent, not as the earlier values.
    VLAccount::saveAccount(std::string("a@b.cn"), std::nullopt, std::string("1"));
    account = VLAccount::loadAccount();
    EXPECT_FALSE(account->password);
    EXPECT_FALSE(account->areaName);
}

TEST_F(TokenStorageTest, EmptyAccountIsLoggedAndStillSaved) {
    // Logging is turned on first so that the message about the missing account reaches the
    // capture.
    VLAPIManager::shareAPIManager()->setIsShowLog(true);
    testsupport::LogCapture log;
    VLAccount::saveAccount(std::string(), std::string("p"), std::string("86"));
    EXPECT_TRUE(log.contains("缺少账号"));
    ASSERT_TRUE(VLAccount::loadAccount());
    EXPECT_EQ(VLAccount::loadAccount()->account, "");
}

TEST_F(TokenStorageTest, RemovingTheAccountRemovesTheTokenAndItsCache) {
    auto manager = VLAPIManager::shareAPIManager();
    // A 60-second lifetime, so the manager also reports an expiry.
    VLToken::saveToken(VLToken::fromJSON({{"access_token", kAccess}, {"expires_in", "60"}}));
    // This first read loads the token from the file and keeps it in the manager.
    EXPECT_EQ(manager->token(), kAccess) << "read from the file on first use";
    EXPECT_TRUE(manager->expiresTime());
    VLAccount::saveAccount(std::string("u"), std::string("p"), std::string("86"));
    // Removing the account deletes both files and clears what the manager holds, so token() and
    // expiresTime() are empty afterwards instead of serving the cached token.
    VLAccount::removeAccount();
    EXPECT_FALSE(platform::Files::exists(VLAccount::getAccountFilePath()));
    EXPECT_FALSE(platform::Files::exists(VLToken::getFilePath()));
    EXPECT_FALSE(VLAccount::haveToken());
    EXPECT_FALSE(manager->token());
    EXPECT_FALSE(manager->expiresTime());
}

TEST_F(TokenStorageTest, TokenAndSignInSurviveARestartOfTheProcess) {
    GTEST_FLAG_SET(death_test_style, "fast");  // the child writes into this test's data root
    // The child saves token and sign-in, then leaves with _Exit, which skips destructors and exit
    // handlers, so only what reached the disk survives.
    EXPECT_EXIT(
        {
            auto token = VLToken::fromJSON({{"access_token", kAccess}, {"expires_in", "7200"}});
            token->password = "plain-pw";
            VLToken::saveToken(token);
            VLAccount::saveAccount(std::string("13800138000"), std::string("plain-pw"), std::string("86"));
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    // The parent saved nothing itself; every value below comes from the files the child wrote.
    auto manager = VLAPIManager::shareAPIManager();
    EXPECT_EQ(manager->token(), kAccess);
    EXPECT_TRUE(VLAccount::haveToken());
    EXPECT_EQ(VLToken::loadToken()->password, "plain-pw");
    EXPECT_EQ(VLAccount::loadAccount()->account, "13800138000");
    // Both files are searched for the password and the access token as plain text.
    for (const auto& path : {VLToken::getFilePath(), VLAccount::getAccountFilePath()}) {
        EXPECT_EQ(bytesOf(path).find("plain-pw"), std::string::npos) << path;
        EXPECT_EQ(bytesOf(path).find(kAccess), std::string::npos) << path;
    }
}

}  // namespace

// Bundles, localised strings, preferred languages and settings.
#include <cstdlib>

#include "platform/Bundle.h"
#include "platform/Files.h"
#include "platform/Locale.h"
#include "platform/Settings.h"
#include "tests/support/TestSupport.h"

using namespace platform;

namespace {

// Each test builds a fresh bundle under the data root, with English and Simplified Chinese string
// tables, a second English table and two loose resources, and makes it the main bundle.
class BundleTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        root = dataRoot() + "/Test.bundle";
        Files::writeAtomically(
            root + "/Info.json",
            R"({"Company":"Fenlow","CFBundleShortVersionString":"1.0.3_T","CFBundleDevelopmentRegion":"en"})");
        Files::writeAtomically(root + "/en.lproj/Localizable.strings.json",
                               R"({"login":"Sign in","only_en":"English only"})");
        Files::writeAtomically(root + "/zh-Hans.lproj/Localizable.strings.json", R"({"login":"登录"})");
        Files::writeAtomically(root + "/en.lproj/VEDUVString.strings.json", R"({"need token":"Please sign in"})");
        // The contents of these two files don't matter; only their paths are looked up.
        Files::writeAtomically(root + "/country.plist", "x");
        // The image lies in a subfolder, so pathForResource must also find resources below the
        // bundle root.
        Files::writeAtomically(root + "/Images/APP-3-1.png", "png");
        Bundle::setMainBundlePath(root);
    }
    std::string root;
};

}  // namespace

TEST_F(BundleTest, InfoKeysAndResourcesByNameAndType) {
    auto b = Bundle::main();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->objectForInfoDictionaryKey("Company"), "Fenlow");
    EXPECT_FALSE(b->objectForInfoDictionaryKey("Missing"));
    EXPECT_EQ(b->pathForResource("country", "plist"), root + "/country.plist");
    EXPECT_EQ(b->pathForResource("APP-3-1", "png"), root + "/Images/APP-3-1.png");
    EXPECT_FALSE(b->pathForResource("agreement", "html"));
    // Both .lproj folders are listed, en before zh-Hans.
    EXPECT_EQ(b->localizations(), (std::vector<std::string>{"en", "zh-Hans"}));
}

TEST_F(BundleTest, StringsFollowThePreferredLanguageAndFallBackToTheKey) {
    struct Case {
        std::vector<std::string> languages;
        std::string key, table, expected;
    };
    // Lookups fall back in steps: the preferred language's table, then the development region en,
    // then the key itself. fr-FR has no folder and gets English, an empty table name reads
    // Localizable, and an unknown table gives back the key.
    const Case cases[] = {
        {{"en-US"}, "login", "", "Sign in"},
        {{"zh-Hans-CN"}, "login", "", "登录"},
        {{"zh-Hans-CN"}, "only_en", "", "English only"},  // development region fills the gap
        {{"fr-FR"}, "login", "", "Sign in"},
        {{"en-US"}, "no such key", "", "no such key"},
        {{"en-US"}, "need token", "VEDUVString", "Please sign in"},
        {{"en-US"}, "login", "NoSuchTable", "login"},
    };
    for (const auto& c : cases) {
        // Preferred languages are process-wide, so each case sets them before its lookup.
        Locale::setPreferredLanguages(c.languages);
        EXPECT_EQ(Bundle::main()->localizedString(c.key, c.table), c.expected) << c.languages[0] << " " << c.key;
    }
    // LocalizedString must follow the main bundle and the current languages in the same way.
    Locale::setPreferredLanguages({"zh-Hans-CN"});
    EXPECT_EQ(LocalizedString("login"), "登录");
}

TEST_F(BundleTest, SubBundleAndMissingBundle) {
    // The nested bundle has only an lproj folder and no Info.json, yet bundleWithPath accepts it.
    Files::writeAtomically(root + "/VEDUV.bundle/en.lproj/VEDUVString.strings.json", R"({"k":"v"})");
    auto sub = Bundle::bundleWithPath(root + "/VEDUV.bundle");
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->localizedString("k", "VEDUVString"), "v");
    // A path that doesn't exist gives no bundle at all.
    EXPECT_FALSE(Bundle::bundleWithPath(root + "/Nope.bundle"));
}

TEST_F(BundleTest, SettingsPreferTheEnvironmentThenInfoThenTheDefault) {
    ::unsetenv("TEST_COMPANY");
    // With the variable unset, Info.json's Company wins over the default.
    EXPECT_EQ(Settings::value("Company", "TEST_COMPANY", "dflt"), "Fenlow");
    ::setenv("TEST_COMPANY", "Brisalt", 1);
    // A set variable beats Info.json.
    EXPECT_EQ(Settings::value("Company", "TEST_COMPANY", "dflt"), "Brisalt");
    ::unsetenv("TEST_COMPANY");
    EXPECT_EQ(Settings::value("NoKey", "TEST_COMPANY", "dflt"), "dflt");
    // With no default and no source, the result is empty.
    EXPECT_FALSE(Settings::value("NoKey", "TEST_COMPANY"));
}

TEST(LocaleTest, PosixLocaleNamesBecomeLanguageTags) {
    const std::pair<const char*, const char*> cases[] = {
        {"zh_CN.UTF-8", "zh-Hans-CN"},
        {"zh_TW.UTF-8", "zh-Hant-TW"},
        {"zh_HK", "zh-Hant-HK"},
        {"en_GB.UTF-8", "en-GB"},
        {"ja_JP.UTF-8", "ja-JP"},
        {"C.UTF-8", "en"},
        {"POSIX", "en"},
        {"de", "de"},
        {"zh", "zh-Hans"},
    };
    // A bare zh region chooses the script: Hans for CN, Hant for TW and HK. C and POSIX map to en,
    // the encoding suffix is dropped, and a lone language passes through, except zh, which gains
    // Hans.
    for (auto [posix, tag] : cases) EXPECT_EQ(Locale::tagFromPosixLocale(posix), tag) << posix;
}

TEST(LocaleTest, PreferredLanguagesAndRegionFromTheEnvironment) {
    // The identity supplies the environment prefix, so the LANGUAGES and REGION variables below
    // are read under it.
    platform::ProgramIdentity::set(testsupport::testIdentity());
    ::setenv("VELMORA_TEST_LANGUAGES", "zh-Hant-TW,en-GB", 1);
    // The override holds a comma-separated list, kept in order.
    EXPECT_EQ(Locale::preferredLanguages(), (std::vector<std::string>{"zh-Hant-TW", "en-GB"}));
    ::unsetenv("VELMORA_TEST_LANGUAGES");
    ::unsetenv("LANGUAGE");
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::unsetenv("VELMORA_TEST_REGION");
    ::setenv("LANG", "zh_CN.UTF-8", 1);
    // With the override and the other locale variables unset, LANG decides: zh_CN.UTF-8 becomes
    // zh-Hans-CN.
    EXPECT_EQ(Locale::preferredLanguages().front(), "zh-Hans-CN");
    // The region comes from the language tag's last part until the region override is set.
    EXPECT_EQ(Locale::currentRegion(), "CN");
    ::setenv("VELMORA_TEST_REGION", "GB", 1);
    EXPECT_EQ(Locale::currentRegion(), "GB");
    // A list set in code replaces what the environment gives.
    Locale::setPreferredLanguages({"en-US"});
    EXPECT_EQ(Locale::preferredLanguages(), (std::vector<std::string>{"en-US"}));
}

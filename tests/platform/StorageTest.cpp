// User defaults, atomic files and the keyed archive.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <filesystem>

#include "platform/Files.h"
#include "platform/KeyedArchiver.h"
#include "platform/Paths.h"
#include "platform/TextEncoding.h"
#include "platform/UserDefaults.h"
#include "tests/support/TestSupport.h"

using namespace platform;

class StorageTest : public testsupport::PlatformTest {};

TEST_F(StorageTest, DefaultsSurviveARestartAndLiveUnderThePreferencesFolder) {
    auto& d = UserDefaults::standard();
    d.setString("timeValuejian", "3");
    d.setObject("timingControlArray", nlohmann::json::array({"01a", "02b"}));
    d.setBool("isRememberPW", true);
    d.setString("gone", "x");
    // The removal has to reach the file too, so the key reads as absent after the reload.
    d.removeObjectForKey("gone");

    // resetStandard discards the shared instance, and the next standard() builds a new one from
    // the file. That is why the address differs.
    UserDefaults::resetStandard();  // as a new process would see it
    auto& again = UserDefaults::standard();
    EXPECT_NE(&again, &d);
    EXPECT_EQ(again.stringForKey("timeValuejian"), "3");
    EXPECT_EQ(again.arrayForKey("timingControlArray")->size(), 2u);
    EXPECT_TRUE(again.boolForKey("isRememberPW"));
    EXPECT_FALSE(again.objectForKey("gone"));
    EXPECT_TRUE(again.path().starts_with(Paths::preferences()));
    struct stat st {};
    ASSERT_EQ(::stat(again.path().c_str(), &st), 0);
    // The defaults file must be readable and writable by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(StorageTest, TypedReadsFollowThePlatformTextRules) {
    struct Case {
        nlohmann::json stored;
        long long integer;
        bool boolean;
    };
    // integerForKey takes the leading integer of text after spaces, so "42abc" gives 42 and "007"
    // gives 7. It clamps overflow to LLONG_MAX and truncates 2.9 to 2. boolForKey is true for
    // "YES", for "t" after spaces and for nonzero numbers, and false for "0", "no" and empty text.
    const Case cases[] = {
        {"42abc", 42, true}, {" -7", -7, true}, {"0", 0, false},  {"YES", 0, true},
        {"no", 0, false},    {"  t", 0, true},  {"007", 7, true}, {12, 12, true},
        {true, 1, true},     {2.9, 2, true},    {"", 0, false},   {"99999999999999999999", LLONG_MAX, true},
    };
    auto& d = UserDefaults::standard();
    for (const auto& c : cases) {
        d.setObject("k", c.stored);
        EXPECT_EQ(d.integerForKey("k"), c.integer) << c.stored.dump();
        EXPECT_EQ(d.boolForKey("k"), c.boolean) << c.stored.dump();
    }
    // A missing key reads as 0 for integers and as an empty optional for strings.
    EXPECT_EQ(d.integerForKey("missing"), 0);
    EXPECT_FALSE(d.stringForKey("missing"));
    // textHexValue reads the leading hex digits and stops at the first other character. Text with
    // no leading hex digit gives 0.
    EXPECT_EQ(textHexValue("1f,rest"), 0x1fu);
    EXPECT_EQ(textHexValue("zz"), 0u);
}

TEST_F(StorageTest, DefaultsFileThatIsNotJsonStartsEmptyInsteadOfFailing) {
    // A defaults file that does not parse is treated as empty. The next write replaces it, so the
    // new value survives a reset.
    Files::writeAtomically(Paths::preferences() + "/standard.json", "{not json", 0600);
    UserDefaults::resetStandard();
    EXPECT_FALSE(UserDefaults::standard().objectForKey("anything"));
    UserDefaults::standard().setString("a", "b");
    UserDefaults::resetStandard();
    EXPECT_EQ(UserDefaults::standard().stringForKey("a"), "b");
}

TEST_F(StorageTest, AtomicWriteSetsTheModeAndReplacesTheWholeFile) {
    std::string path = dataRoot() + "/sub/dir/secret";
    // The sub and dir folders are not made beforehand, so writeAtomically must create them.
    ASSERT_TRUE(Files::writeAtomically(path, "first", 0600));
    ASSERT_TRUE(Files::writeAtomically(path, "second", 0600));
    EXPECT_EQ(Files::read(path), "second");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The write is cut short by the file-size limit (as by a full disk) in a child process: the old
// file must stay whole and no temporary file may be left beside it.
TEST_F(StorageTest, InterruptedAtomicWriteLeavesTheOldFileIntact) {
    std::string dir = dataRoot() + "/atomic";
    std::string path = dir + "/token";
    ASSERT_TRUE(Files::writeAtomically(path, "old contents", 0600));

    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // In the child, ignoring SIGXFSZ makes the 4096-byte size limit fail the 1 MiB write with an
    // error instead of killing the process.
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        bool ok = Files::writeAtomically(path, std::string(1 << 20, 'x'), 0600);
        // _Exit skips the test framework's teardown in the child. Exit code 3 means the failure
        // was reported, and 0 would be a wrong success.
        std::_Exit(ok ? 0 : 3);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3) << "the cut-short write reports failure";
    EXPECT_EQ(Files::read(path), "old contents");
    size_t entries = 0;
    // Only the target file may remain in the folder; any leftover temporary would raise the count.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++entries;
    EXPECT_EQ(entries, 1u) << "no temporary file left behind";
}

TEST_F(StorageTest, InterruptedByAKillTheOldFileIsStillWhole) {
    std::string path = dataRoot() + "/killed/file";
    ASSERT_TRUE(Files::writeAtomically(path, "old contents", 0600));
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child rewrites the file with 8 MiB again and again until it is killed.
        for (;;) Files::writeAtomically(path, std::string(8 << 20, 'y'), 0600);
    }
    // Kill it while it is somewhere inside a write.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    auto contents = Files::read(path);
    ASSERT_TRUE(contents);
    // A read after the kill must see either the old bytes or one complete new write, never a mix
    // of the two or a partial file.
    EXPECT_TRUE(*contents == "old contents" || *contents == std::string(8 << 20, 'y'))
        << "the file is either the old one or a whole new one, size " << contents->size();
}

TEST_F(StorageTest, KeyedArchiveRoundTripAndForeignFilesRefused) {
    std::string path = Paths::documents() + "/account.data";
    nlohmann::json record{{"account", "13800000000"}, {"areaCode", "86"}};
    ASSERT_TRUE(KeyedArchiver::archiveRootObject(record, path));
    // archiveRootObject and unarchiveObjectWithFile must round-trip the record unchanged.
    EXPECT_EQ(KeyedArchiver::unarchiveObjectWithFile(path), record);

    // Plain JSON without the archive marker, binary bytes, a missing file, a marker of any
    // non-text type, and a correct marker with no root must all be refused.
    Files::writeAtomically(path, R"({"account":"x"})");
    EXPECT_FALSE(KeyedArchiver::unarchiveObjectWithFile(path)) << "a JSON file that is not an archive";
    // Giving the length 9 keeps the leading zero byte, which a plain C string would cut off.
    Files::writeAtomically(path, std::string("\x00\x01garbage", 9));
    EXPECT_FALSE(KeyedArchiver::unarchiveObjectWithFile(path));
    EXPECT_FALSE(KeyedArchiver::unarchiveObjectWithFile(path + ".missing"));
    for (const char* marker : {"1", "null", "true", "{}", R"(["VelmoraTestArchive"])"}) {
        Files::writeAtomically(path, std::string(R"({"$archiver":)") + marker + R"(,"root":{"a":1}})");
        EXPECT_FALSE(KeyedArchiver::unarchiveObjectWithFile(path)) << "a marker that is not text: " << marker;
    }
    Files::writeAtomically(path, R"({"$archiver":"VelmoraTestArchive"})");
    EXPECT_FALSE(KeyedArchiver::unarchiveObjectWithFile(path)) << "no root";
}

TEST_F(StorageTest, TextThatIsNotUTF8IsWrittenReplacedNotThrownOn) {
    std::string path = Paths::documents() + "/record.data";
    // Text that is not UTF-8 is archived with each bad byte replaced by U+FFFD, instead of making
    // the JSON writer throw.
    ASSERT_TRUE(KeyedArchiver::archiveRootObject({{"name", "\xB1\xB1"}}, path));
    EXPECT_EQ(KeyedArchiver::unarchiveObjectWithFile(path), nlohmann::json({{"name", "\xEF\xBF\xBD\xEF\xBF\xBD"}}));
    // The defaults keep the raw bytes in memory and still save, so synchronize succeeds.
    UserDefaults::standard().setObject("ssid", "\xB1\xB1");
    EXPECT_TRUE(UserDefaults::standard().synchronize());
    EXPECT_EQ(UserDefaults::standard().stringForKey("ssid"), "\xB1\xB1") << "what is held keeps its bytes";
    EXPECT_TRUE(isUTF8("北京 plain"));
    for (const char* bad : {"\xB1\xB1", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "a\xE4\xB8"}) {
        EXPECT_FALSE(isUTF8(bad)) << "overlong, surrogate, beyond U+10FFFF and cut forms are not UTF-8";
    }
    // Repaired for drawing: each byte that begins no well-formed sequence becomes U+FFFD.
    const std::string r = "\xEF\xBF\xBD";
    // Each pair is an input and its repair. Every byte that starts no well-formed sequence is
    // replaced on its own, so a cut sequence of two bytes becomes two replacement characters.
    const std::pair<std::string, std::string> repairs[] = {
        {"北京 plain", "北京 plain"}, {"Caf\xE9-Net", "Caf" + r + "-Net"}, {"\xB1\xB1", r + r},
        {"\xC0\xAF", r + r},          {"a\xE4\xB8", "a" + r + r},          {"\xED\xA0\x80x", r + r + r + "x"},
    };
    for (const auto& [in, out] : repairs) {
        EXPECT_EQ(validUTF8(in), out) << in;
        // The repaired text must itself pass isUTF8.
        EXPECT_TRUE(isUTF8(validUTF8(in))) << in;
    }
}

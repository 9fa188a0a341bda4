// The program's identity names its data folder, its archive files, its log lines and the
// environment variables that point the platform's sources elsewhere.
#include <cstdlib>

#include "platform/Files.h"
#include "platform/KeyedArchiver.h"
#include "platform/Locale.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/ProgramIdentity.h"
#include "tests/support/TestSupport.h"

using namespace platform;

namespace {

// Fields in order: name, data folder, archive tag and environment prefix, as the tests below read
// them back.
const ProgramIdentity kPanda{"PandaCam", "panda-cam", "PandaArchive", "PANDA"};

class ProgramIdentityTest : public ::testing::Test {
protected:
    // The data root and these variables are process-wide, so each test clears them for the next.
    void TearDown() override {
        Paths::setDataRoot("");
        for (const char* name : {"PANDA_DATA_ROOT", "PANDA_LANGUAGES", "XDG_DATA_HOME"}) ::unsetenv(name);
    }
};

TEST_F(ProgramIdentityTest, UnsetItComesFromTheExecutable) {
    auto identity = ProgramIdentity::current();
    // With no identity set, every field derives from the executable name platform_tests: the
    // archive tag appends KeyedArchive, and the prefix is the name in upper case.
    EXPECT_EQ(identity.name, "platform_tests");
    EXPECT_EQ(identity.dataFolder, "platform_tests");
    EXPECT_EQ(identity.archiveTag, "platform_testsKeyedArchive");
    EXPECT_EQ(identity.environmentPrefix, "PLATFORM_TESTS");
    EXPECT_EQ(ProgramIdentity::environmentName("BUNDLE"), "PLATFORM_TESTS_BUNDLE");
}

TEST_F(ProgramIdentityTest, TheDataRootFollowsTheIdentity) {
    ProgramIdentity::set(kPanda);
    ::setenv("XDG_DATA_HOME", "/srv/data", 1);
    // The data folder goes under XDG_DATA_HOME until PANDA_DATA_ROOT overrides the whole path.
    EXPECT_EQ(Paths::dataRoot(), "/srv/data/panda-cam");
    ::setenv("PANDA_DATA_ROOT", "/srv/elsewhere", 1);
    EXPECT_EQ(Paths::dataRoot(), "/srv/elsewhere");
    ::setenv("PANDA_LANGUAGES", "ja-JP", 1);
    // An empty list set in code lets PANDA_LANGUAGES decide.
    Locale::setPreferredLanguages({});
    EXPECT_EQ(Locale::preferredLanguages(), std::vector<std::string>{"ja-JP"});
}

TEST_F(ProgramIdentityTest, ArchivesCarryTheTagAndAnotherProgramsAreRefused) {
    testsupport::TempDir dir;
    std::string path = dir.path() + "/record.data";
    ProgramIdentity::set(kPanda);
    ASSERT_TRUE(KeyedArchiver::archiveRootObject({{"a", 1}}, path, 0600));
    // The tag is written into the archive file as a quoted string.
    EXPECT_NE(Files::read(path)->find("\"PandaArchive\""), std::string::npos);
    EXPECT_EQ(KeyedArchiver::unarchiveObjectWithFile(path), (nlohmann::json{{"a", 1}}));
    ProgramIdentity::set({"Other", "other", "OtherArchive", "OTHER"});
    // An archive whose tag differs from the current identity's reads as nothing.
    EXPECT_FALSE(KeyedArchiver::unarchiveObjectWithFile(path));
}

TEST_F(ProgramIdentityTest, LogLinesCarryTheName) {
    ProgramIdentity::set(kPanda);
    testsupport::TempDir dir;
    std::string path = dir.path() + "/stderr.txt";
    // stderr goes to a file so that the log line can be read back.
    ASSERT_TRUE(std::freopen(path.c_str(), "w", stderr));
    Log::write("hello");
    std::fflush(stderr);
    auto text = Files::read(path).value_or("");
    // The line carries the name and the process id in brackets before the message.
    EXPECT_NE(text.find(" PandaCam[" + std::to_string(::getpid()) + "] hello\n"), std::string::npos) << text;
}

}  // namespace

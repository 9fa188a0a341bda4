// scripts/ctest-own-tmpdir, run on a small CTest folder of its own whose tests leave files behind:
// what a test leaves fails the run and is named; the race detector runtime's start-up file is not a
// test's and is cleared away; a clean run leaves no folder behind.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

struct Leftovers {
    const char* name;
    std::vector<std::string> files;  // made in the test's TMPDIR
    int status;                      // of the script
    std::vector<std::string> named;  // in its complaint
};

void PrintTo(const Leftovers& c, std::ostream* os) { *os << c.name; }

class OwnTemporaryFolderTest : public ::testing::TestWithParam<Leftovers> {};

TEST_P(OwnTemporaryFolderTest, OnlyWhatATestLeftFailsTheRun) {
    const Leftovers& c = GetParam();
    testsupport::TempDir dir("own-tmpdir");
    std::string command = "true";
    for (const auto& file : c.files) command += " && touch \"$TMPDIR/" + file + "\"";
    std::ofstream(dir.path() + "/CTestTestfile.cmake") << "add_test(leaves sh -c [[" << command << "]])\n";
    fs::create_directory(dir.path() + "/tmp");

    std::string log = dir.path() + "/script.log";
    testsupport::ChildProcess script({"sh", "-c", "cd \"$0\" && TMPDIR=\"$0/tmp\" \"$1\" --output-on-failure",
                                      dir.path(), testsupport::sourceDir() + "/scripts/ctest-own-tmpdir"},
                                     log);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !script.running(); }, 60));
    int status = script.stop();
    std::ifstream in(log);
    std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), c.status) << out;
    for (const auto& name : c.named) EXPECT_NE(out.find("  " + name + "\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("  tsan.rodata.4242\n"), std::string::npos) << "the runtime's file is not a test's: " << out;
    // A clean run removes its folder; a failed one keeps it, holding exactly what was named.
    std::vector<fs::path> suites(fs::directory_iterator(dir.path() + "/tmp"), fs::directory_iterator());
    if (c.status == 0) {
        EXPECT_TRUE(suites.empty()) << out;
    } else {
        ASSERT_EQ(suites.size(), 1u) << out;
        std::vector<std::string> kept;
        for (const auto& entry : fs::directory_iterator(suites.front())) kept.push_back(entry.path().filename());
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(kept, c.named);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, OwnTemporaryFolderTest,
    ::testing::Values(Leftovers{"Nothing", {}, 0, {}},
                      Leftovers{"TheRaceDetectorsStartUpFile", {"tsan.rodata.4242"}, 0, {}},
                      Leftovers{"ATestsFile", {"left-by-a-test"}, 1, {"left-by-a-test"}},
                      Leftovers{"BothKinds", {"tsan.rodata.4242", "left-by-a-test"}, 1, {"left-by-a-test"}},
                      Leftovers{"AFileThatOnlyLooksLikeTheRuntimes",
                                {"tsan.rodata.4242.bak", "tsan.rodata.x"},
                                1,
                                {"tsan.rodata.4242.bak", "tsan.rodata.x"}}),
    [](const ::testing::TestParamInfo<Leftovers>& info) { return std::string(info.param.name); });

}  // namespace

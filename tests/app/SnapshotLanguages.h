#pragma once
// What the pictures for people share: the two languages they are taken in, where each goes
// ($TOLVANE_SNAPSHOT_DIR, else snapshots/ of the source tree, as "<screen>-<language>.png"), and
// the check that no text in them is clipped.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include "platform/ui/Snapshot.h"
#include "platform/ui/View.h"
#include "tests/support/ClippedText.h"
#include "tests/support/TestSupport.h"

namespace apptest {

struct Language {
    const char* name;
    const char* tag;
    const char* region;
};

// Names the case in test listings.
inline void PrintTo(const Language& c, std::ostream* os) { *os << c.name; }

inline auto snapshotLanguages() {
    return ::testing::Values(Language{"en", "en-GB", "GB"}, Language{"zh-Hans", "zh-Hans-CN", "CN"});
}

inline std::string languageName(const ::testing::TestParamInfo<Language>& info) {
    return info.param.name == std::string("en") ? "English" : "Chinese";
}

// Writes a picture of `view` for `screen` in `language`; each text that does not fit where it is
// drawn fails the picture (after it is written, so that a person can look at it), named on a line
// of its own: "clipped: <screen>-<language>: <text and where>".
inline void writeSnapshot(const std::shared_ptr<platform::View>& view, const std::string& screen,
                          const Language& language) {
    const char* env = std::getenv("TOLVANE_SNAPSHOT_DIR");
    std::string dir = env && *env ? env : testsupport::sourceDir() + "/snapshots";
    std::filesystem::create_directories(dir);
    std::string name = screen + "-" + language.name;
    std::string path = dir + "/" + name + ".png";
    auto shot = platform::Snapshot::ofView(view);
    ASSERT_TRUE(shot && shot->writePNG(path)) << path;
    std::printf("wrote %s\n", path.c_str());
    for (const auto& clipped : testsupport::findClippedText(view)) {
        std::printf("clipped: %s: %s\n", name.c_str(), testsupport::describe(clipped).c_str());
        ADD_FAILURE() << "clipped text in " << name << ": " << testsupport::describe(clipped);
    }
}

}  // namespace apptest

// The launch screen: the image the bundle's Info names, filling the screen; white when it names none.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/Bundle.h"
#include "platform/ui/LaunchScreen.h"
#include "tests/platform_ui/UiTestImages.h"
#include "tests/support/TestSupport.h"

namespace {

using platform::Color;

// One scenario: a label for failure messages, the Info.json text written into the bundle, and the
// colour expected across the whole launch picture.
struct Case {
    const char* name;
    const char* info;
    Color expected;
};

TEST(LaunchScreenTest, ShowsTheImageTheBundleNamesOverTheWholeScreen) {
    const Case cases[] = {
        {"named", R"({"UILaunchImageFile": "blue"})", Color::blueColor()},
        {"named, but missing", R"({"UILaunchImageFile": "nowhere"})", Color::whiteColor()},
        {"not named", R"({})", Color::whiteColor()},
        {"not a name", R"({"UILaunchImageFile": 3})", Color::whiteColor()},
    };
    for (const auto& c : cases) {
        testsupport::TempDir bundle("launch-bundle");
        // The blue image is written in every case, so only the Info entry decides whether it is
        // used; the "nowhere" name and the number 3 both fall back to white.
        ASSERT_TRUE(uitest::writeSquarePNG(bundle.path(), "blue@2x.png", Color::blueColor(), 10, 2));
        std::ofstream(bundle.path() + "/Info.json") << c.info;
        // Each case gets a fresh temporary bundle and makes it the main bundle, so no case sees
        // another's Info.json.
        platform::Bundle::setMainBundlePath(bundle.path());
        // image() must be non-null exactly in the blue case.
        EXPECT_EQ(platform::LaunchScreen::image() != nullptr, c.expected == Color::blueColor()) << c.name;
        auto picture = platform::LaunchScreen::picture(2.0);
        ASSERT_TRUE(picture) << c.name;
        // At scale 2.0 the picture is 750 x 1334 pixels whichever case runs, and each sampled
        // point must show the expected colour.
        EXPECT_EQ(picture->pixelWidth(), 750) << c.name;
        EXPECT_EQ(picture->pixelHeight(), 1334) << c.name;
        for (platform::Point p : {platform::Point{0, 0}, {187, 333}, {374.5, 666.5}}) {
            EXPECT_EQ(picture->colorAt(p), c.expected) << c.name << " at " << p.x << "," << p.y;
        }
    }
}

}  // namespace

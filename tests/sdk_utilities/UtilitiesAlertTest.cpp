// The utilities' self-dismissing notice.
#include "sdk/Tool/VLUntils.h"
#include "tests/support/ScreenHarness.h"

class UtilitiesAlertTest : public testsupport::ScreenHarness {};

TEST_F(UtilitiesAlertTest, NoticeIsTitledAndGoesAwayAfterOneSecond) {
    show(std::make_shared<platform::ViewController>());
    VLUntils().showALertViewWithMessage("设备已离线");
    auto shown = alert();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, "提示");
    EXPECT_EQ(shown->message, "设备已离线");
    EXPECT_TRUE(shown->buttons.empty());

    // The notice has no buttons, so only time closes it: at 0.999 s it is still up, after 0.002 s
    // more (1.001 s) it is gone.
    advance(0.999);
    EXPECT_TRUE(alert()) << "still shown just before its second is up";
    advance(0.002);
    EXPECT_FALSE(alert());
}

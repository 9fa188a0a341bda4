// A binding run ends once: whichever ending comes first is the only one its screen hears, whatever
// arrives later (a bind call's answer that was under way, a tick, another ending).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <ostream>
#include <thread>

#include "app/Classes/DeviceList/config/LHBindingRun.h"
#include "platform/RunLoop.h"
#include "tests/app/AppScreenTest.h"

// The endings by name in failure messages.
static void PrintTo(LHBindingRun::Ending ending, std::ostream* out) {
    static const char* names[] = {"Added", "AlreadyBound", "TimedOut", "Left"};
    *out << names[static_cast<int>(ending)];
}

namespace {

using Ending = LHBindingRun::Ending;

constexpr double kLimit = 3;

// A screen in miniature: it owns the run, and records what the run tells it.
struct RecordingScreen : LHBindingRunDelegate {
    std::shared_ptr<platform::Timer> bindTimer, clockTimer;
    LHBindingRun run{{1.0, 1.0, kLimit}, bindTimer, clockTimer};
    std::vector<Ending> endings;
    std::vector<double> ticks;

    LHBindingRun::Device bindingRunDevice() override { return {std::string("105B0000000000D1"), std::string("1")}; }
    void bindingRunTicked(double seconds) override { ticks.push_back(seconds); }
    void bindingRunEnded(Ending ending) override { endings.push_back(ending); }
};

nlohmann::json envelope(const std::string& code) { return {{"result_code", code}, {"result_message", ""}}; }

class BindingRunTest : public apptest::AppScreenTest {
protected:
    void SetUp() override {
        AppScreenTest::SetUp();
        storeSignIn();
        // The first bind call is held until released, then answered with `lateCode`; later calls are
        // answered at once with `code`.
        server->on("/v2.0/device/add", [this](const testsupport::ReceivedRequest&) {
            if (calls++ == 0) {
                for (int i = 0; i < 1000 && !released; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                return testsupport::HttpsReply{200, envelope(answer(true)).dump()};
            }
            return testsupport::HttpsReply{200, envelope(answer(false)).dump()};
        });
    }
    void TearDown() override {
        released = true;
        AppScreenTest::TearDown();
    }

    // The answers of the case running; the server's thread reads them while the next case may be
    // setting its own.
    std::string answer(bool late) {
        std::lock_guard lock(codesMutex);
        return late ? lateCode : code;
    }
    void setAnswers(std::string now, std::string late) {
        std::lock_guard lock(codesMutex);
        code = std::move(now);
        lateCode = std::move(late);
    }

    std::atomic<int> calls{0};
    std::atomic<bool> released{false};
    std::mutex codesMutex;
    std::string code = "10001", lateCode = "0";
};

TEST_F(BindingRunTest, OnlyTheFirstEndingIsHeard) {
    struct Case {
        const char* name;
        Ending first;
        std::string lateCode;  // the answer to the call that was under way when the run ended
    };
    for (const auto& c : std::vector<Case>{{"left", Ending::Left, "0"},
                                           {"timed out", Ending::TimedOut, "0"},
                                           {"already bound", Ending::AlreadyBound, "0"},
                                           {"added", Ending::Added, "20002"}}) {
        SCOPED_TRACE(c.name);
        calls = 0;
        released = false;
        setAnswers(c.first == Ending::AlreadyBound ? "20002" : c.first == Ending::Added ? "0" : "10001", c.lateCode);
        auto screen = std::make_shared<RecordingScreen>();
        screen->run.setDelegate(screen);
        screen->run.startClock();
        screen->run.startBinding();
        advance(1);
        ASSERT_TRUE(pumpUntil([&] { return calls.load() == 1; }));

        if (c.first == Ending::Left) {
            EXPECT_TRUE(screen->run.end(Ending::Left));
        } else if (c.first == Ending::TimedOut) {
            for (int t = 0; t < kLimit && screen->endings.empty(); ++t) advance(1);
        } else {
            advance(1);
        }
        ASSERT_TRUE(pumpUntil([&] { return !screen->endings.empty(); }));
        EXPECT_EQ(screen->endings, std::vector<Ending>{c.first});
        EXPECT_FALSE(screen->bindTimer || screen->clockTimer);

        // The held answer arrives, time goes on, and the screen is left.
        released = true;
        platform::RunLoop::runFor(0.5);
        size_t ticks = screen->ticks.size();
        int asked = calls;
        advance(kLimit + 2);
        EXPECT_FALSE(screen->run.end(Ending::Left));
        EXPECT_TRUE(screen->run.isFinished());
        EXPECT_EQ(screen->endings, std::vector<Ending>{c.first});
        EXPECT_EQ(screen->ticks.size(), ticks);
        EXPECT_EQ(calls.load(), asked);
    }
}

}  // namespace

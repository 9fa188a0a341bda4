// The banner carousel on the virtual clock (its endless loop, the dots, drags, its end) and its
// images by address from a loopback HTTPS server (the cache, retries, what is not an image, the
// purge, an untrusted server); the page control and its dots.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/Classes/Other/NSData+SDDataCache.h"
#include "app/Classes/Other/SDCollectionViewCell.h"
#include "app/Classes/Other/SDCycleScrollView.h"
#include "app/Classes/Other/TAAnimatedDotView.h"
#include "app/Classes/Other/TADotView.h"
#include "app/Classes/Other/TAPageControl.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/RunLoop.h"
#include "platform/ui/DisplayMark.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Screen.h"
#include "tests/app/AppScreenTest.h"
#include "tests/support/Bytes.h"
#include "tests/support/ScriptedTCPPeer.h"
#include "tests/support/TestImages.h"

namespace {

using platform::Image;

using testsupport::text;

class Selection : public SDCycleScrollViewDelegate {
public:
    void cycleScrollView(const std::shared_ptr<SDCycleScrollView>&, long index) override { pages.push_back(index); }
    std::vector<long> pages;
};

class CarouselTest : public apptest::AppScreenTest {
protected:
    std::shared_ptr<SDCycleScrollView> showCarousel(size_t images) {
        auto vc = std::make_shared<platform::ViewController>();
        show(vc);
        root = vc->view();
        std::vector<std::shared_ptr<Image>> list;
        for (const char* name : {"C03", "C04", "H03", "H05", "H06"}) {
            if (list.size() < images) list.push_back(Image::imageNamed(name));
        }
        auto carousel = SDCycleScrollView::cycleScrollViewWithFrame({0, 64, 375, 200}, list);
        root->addSubview(carousel);
        window()->layoutIfNeeded();
        return carousel;
    }
    static long item(const std::shared_ptr<SDCycleScrollView>& carousel) {
        return static_cast<long>(carousel->mainView.lock()->contentOffset().x / 375);
    }
    static long dot(const std::shared_ptr<SDCycleScrollView>& carousel) {
        auto control = carousel->pageControl.lock();
        if (auto animated = std::dynamic_pointer_cast<TAPageControl>(control))
            return static_cast<long>(animated->currentPage());
        return std::dynamic_pointer_cast<platform::PageControl>(control)->currentPage();
    }
    std::shared_ptr<platform::View> root;
};

TEST_F(CarouselTest, FiveImagesLoopFromTheMiddleAndWrapBackToIt) {
    auto carousel = showCarousel(5);
    EXPECT_EQ(carousel->totalItemsCount, 500);
    EXPECT_EQ(item(carousel), 250);
    EXPECT_EQ(dot(carousel), 0);
    auto cell =
        std::dynamic_pointer_cast<SDCollectionViewCell>(carousel->mainView.lock()->cellForItemAtIndexPath({0, 250}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->imageView.lock()->image(), Image::imageNamed("C03"));

    advance(1.9);
    EXPECT_EQ(item(carousel), 250);
    advance(0.1);
    EXPECT_EQ(item(carousel), 251);
    EXPECT_EQ(dot(carousel), 1);

    carousel->mainView.lock()->setContentOffset({499 * 375, 0});
    EXPECT_EQ(dot(carousel), 4);
    advance(2);
    EXPECT_EQ(item(carousel), 250) << "past the last item the loop starts again from the middle";
    EXPECT_EQ(dot(carousel), 0);

    // Without the endless loop the last image is followed by the first.
    carousel->infiniteLoop = false;
    carousel->setImagesGroup(carousel->imagesGroup());
    EXPECT_EQ(carousel->totalItemsCount, 5);
    carousel->mainView.lock()->setContentOffset({4 * 375, 0});
    advance(2);
    EXPECT_EQ(item(carousel), 0);
}

// The list changed under the strip: from where it stands (item 250), the next tick goes back into
// the list and the ticks after it go on from there.
TEST_F(CarouselTest, TheTimerGoesOnAfterTheListShrinksOrTheLoopIsTurnedOff) {
    struct Case {
        const char* change;
        size_t images;
        bool infiniteLoop;
        long firstItem;  // where the next tick wraps to
    };
    const Case cases[] = {
        {"two images left", 2, true, 100},
        {"the endless loop turned off", 5, false, 0},
        {"one image in place of five, without the loop", 1, false, 0},
    };
    for (const auto& c : cases) {
        auto carousel = showCarousel(5);
        ASSERT_EQ(item(carousel), 250) << c.change;
        auto images = carousel->imagesGroup();
        images.resize(c.images);
        carousel->infiniteLoop = c.infiniteLoop;
        carousel->setImagesGroup(images);
        advance(2);
        EXPECT_EQ(item(carousel), c.firstItem) << c.change;
        if (c.images > 1) {
            advance(2);
            EXPECT_EQ(item(carousel), c.firstItem + 1) << c.change;
        }
        EXPECT_LT(item(carousel), carousel->totalItemsCount) << c.change;
        carousel->removeFromSuperview();
    }
}

// Pages nobody can see are not turned: the timer waits while the window is minimised.
TEST_F(CarouselTest, TheTimerWaitsWhileTheScreenCannotBeSeen) {
    auto carousel = showCarousel(5);
    platform::Screen::setVisible(false);
    EXPECT_FALSE(carousel->timer.lock());
    advance(6);
    EXPECT_EQ(item(carousel), 250);
    platform::Screen::setVisible(true);
    advance(2);
    EXPECT_EQ(item(carousel), 251);
    carousel->removeFromSuperview();
    platform::Screen::setVisible(false);
    platform::Screen::setVisible(true);
    EXPECT_FALSE(carousel->timer.lock()) << "off the screen, it stays stopped";
}

// A turn changes only the carousel's part of the screen, and leaves nothing to lay out at the
// frame: the window draws that part again, not the whole screen.
TEST_F(CarouselTest, ATurnMarksOnlyTheCarouselsPartOfTheScreen) {
    auto carousel = showCarousel(5);
    platform::DisplayMark::clear();
    {
        platform::DisplayMark::Task task;
        carousel->automaticScroll();
    }
    window()->layoutIfNeeded();
    EXPECT_EQ(item(carousel), 251);
    ASSERT_TRUE(platform::DisplayMark::damage());
    EXPECT_EQ(*platform::DisplayMark::damage(), carousel->convertRectToView(carousel->bounds(), nullptr));
}

TEST_F(CarouselTest, TheDotMovesWhenAPageIsMoreThanHalfShown) {
    for (int style : {SDCycleScrollView::Animated, SDCycleScrollView::Classic}) {
        auto carousel = showCarousel(5);
        carousel->setPageControlStyle(style);
        window()->layoutIfNeeded();
        auto strip = carousel->mainView.lock();
        strip->setContentOffset({250 * 375 + 187, 0});
        EXPECT_EQ(dot(carousel), 0) << style;
        strip->setContentOffset({250 * 375 + 188, 0});
        EXPECT_EQ(dot(carousel), 1) << style;
        // Centred at the bottom, ten points above it.
        auto control = carousel->pageControl.lock();
        EXPECT_NEAR(control->frame().midX(), 187.5, 0.01) << style;
        EXPECT_EQ(control->frame().maxY(), 190) << style;
    }
    // The standard control as the device list sizes it: five dots of 10 points, 1.2 each (60), but
    // never narrower than the dots it draws at its own pitch (4 x 16 + 7).
    auto carousel = showCarousel(5);
    carousel->setPageControlStyle(SDCycleScrollView::Classic);
    window()->layoutIfNeeded();
    EXPECT_EQ(carousel->pageControl.lock()->frame().width(), 71);
}

// A tap on the dots takes the picture along with the dot: the standard control (the device list's)
// one page towards the tap, as it moves its dot, the animated one to the dot tapped. The picture
// tapped to then stays a whole interval before the carousel moves on by itself.
TEST_F(CarouselTest, ATapOnTheDotsMovesThePictureWithTheDot) {
    auto shown = [](const std::shared_ptr<SDCycleScrollView>& carousel) {
        auto strip = carousel->mainView.lock();
        auto cell = std::dynamic_pointer_cast<SDCollectionViewCell>(strip->cellForItemAtIndexPath({0, item(carousel)}));
        return cell ? cell->imageView.lock()->image() : nullptr;
    };
    const char* names[] = {"C03", "C04", "H03", "H05", "H06"};
    {
        SCOPED_TRACE("standard");
        auto carousel = showCarousel(5);
        carousel->setPageControlStyle(SDCycleScrollView::Classic);
        window()->layoutIfNeeded();
        auto control = std::dynamic_pointer_cast<platform::PageControl>(carousel->pageControl.lock());
        ASSERT_TRUE(control);
        // The frame the carousel gives the control holds every dot the control draws, the outer
        // ones too, and a touch at a dot's centre reaches the control.
        auto dotAt = [&](long page) { return control->convertPointToView(control->dotCenter(page), nullptr); };
        for (long page = 0; page < 5; ++page) {
            auto centre = control->dotCenter(page);
            double r = platform::PageControl::kDotDiameter / 2;
            EXPECT_GE(centre.x - r, control->bounds().minX()) << page;
            EXPECT_LE(centre.x + r, control->bounds().maxX()) << page;
            EXPECT_EQ(window()->hitTest(dotAt(page)), control) << page;
        }
        advance(1.0);
        struct Step {
            long tapped, page;
            long long item;
        };
        // Right of the current dot: one on; left of it: one back; each dot's own centre, the outer
        // two's among them.
        const Step steps[] = {{1, 1, 251}, {2, 2, 252}, {3, 3, 253}, {4, 4, 254},
                              {3, 3, 253}, {2, 2, 252}, {1, 1, 251}, {0, 0, 250}};
        for (const auto& step : steps) {
            ASSERT_TRUE(tapAt(dotAt(step.tapped)));
            advance(0.5);
            EXPECT_EQ(dot(carousel), step.page) << step.tapped;
            EXPECT_EQ(item(carousel), step.item) << step.tapped;
            EXPECT_EQ(shown(carousel), Image::imageNamed(names[step.page])) << step.tapped;
        }
        advance(1.4);
        EXPECT_EQ(item(carousel), 250) << "the picture tapped to stays a whole interval";
        advance(0.1);
        EXPECT_EQ(item(carousel), 251);
        EXPECT_EQ(dot(carousel), 1);
    }
    {
        SCOPED_TRACE("animated");
        auto carousel = showCarousel(5);
        window()->layoutIfNeeded();
        auto control = std::dynamic_pointer_cast<TAPageControl>(carousel->pageControl.lock());
        ASSERT_TRUE(control);
        for (long page : {3L, 1L, 4L}) {
            // The control takes its dots' touches.
            auto dotView = control->dots().at(static_cast<size_t>(page));
            ASSERT_TRUE(
                tapAt(dotView->convertPointToView({dotView->bounds().midX(), dotView->bounds().midY()}, nullptr)));
            advance(0.5);
            EXPECT_EQ(dot(carousel), page);
            EXPECT_EQ(shown(carousel), Image::imageNamed(names[page])) << page;
        }
    }
}

TEST_F(CarouselTest, ADragPausesTheTimerAndLettingGoStartsItAgain) {
    auto carousel = showCarousel(5);
    auto strip = carousel->mainView.lock();
    double x = strip->contentOffset().x;
    drag(strip, {x + 300, 100}, {x + 200, 100}, 8, [&] {
        // Held for longer than a tick: the strip only follows the finger.
        advance(5);
        EXPECT_EQ(strip->contentOffset().x, x + 100);
    });
    EXPECT_EQ(item(carousel), 250) << "a short drag falls back";
    advance(1.9);
    EXPECT_EQ(item(carousel), 250) << "the timer starts afresh when the finger lifts";
    advance(0.1);
    EXPECT_EQ(item(carousel), 251);
    // A drag past half a page moves on, by hand.
    x = strip->contentOffset().x;
    drag(strip, {x + 300, 100}, {x + 50, 100});
    EXPECT_EQ(item(carousel), 252);
    EXPECT_EQ(dot(carousel), 2);
}

TEST_F(CarouselTest, NoTicksAfterTheCarouselLeavesTheScreen) {
    auto carousel = showCarousel(5);
    std::weak_ptr<platform::Timer> timer = carousel->timer;
    ASSERT_TRUE(timer.lock());
    carousel->removeFromSuperview();
    EXPECT_FALSE(timer.lock() && timer.lock()->isValid());
    advance(10);
    EXPECT_EQ(item(carousel), 250);
    std::weak_ptr<SDCycleScrollView> gone = carousel;
    carousel.reset();
    EXPECT_FALSE(gone.lock()) << "nothing keeps it";
}

TEST_F(CarouselTest, AFewCellsShowFiveHundredItems) {
    auto carousel = showCarousel(5);
    auto strip = carousel->mainView.lock();
    for (int i = 0; i < 12; ++i) advance(2);
    EXPECT_EQ(item(carousel), 262);
    size_t cells = 0;
    for (auto& v : strip->subviews()) cells += std::dynamic_pointer_cast<SDCollectionViewCell>(v) != nullptr;
    EXPECT_LE(cells, 2u);
    EXPECT_LE(strip->visibleCells().size(), 2u);
}

TEST_F(CarouselTest, OneImageCannotBeScrolledAndCaptionsMayRunShort) {
    auto single = showCarousel(1);
    EXPECT_FALSE(single->mainView.lock()->isScrollEnabled());
    auto carousel = showCarousel(3);
    EXPECT_TRUE(carousel->mainView.lock()->isScrollEnabled());
    carousel->titlesGroup = {"Fresh air"};
    carousel->mainView.lock()->reloadData();
    window()->layoutIfNeeded();
    auto strip = carousel->mainView.lock();
    auto first = std::dynamic_pointer_cast<SDCollectionViewCell>(strip->cellForItemAtIndexPath({0, 150}));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->titleLabel.lock()->text(), "   Fresh air");
    EXPECT_FALSE(first->titleLabel.lock()->isHidden());
    EXPECT_EQ(first->titleLabel.lock()->frame(), (platform::Rect{0, 170, 375, 30}));
    strip->setContentOffset({151 * 375, 0});
    window()->layoutIfNeeded();
    auto second = std::dynamic_pointer_cast<SDCollectionViewCell>(strip->cellForItemAtIndexPath({0, 151}));
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->titleLabel.lock()->isHidden()) << "no caption for the second page";
    // A tap tells the page, not the item.
    auto selection = std::make_shared<Selection>();
    carousel->delegate = selection;
    EXPECT_TRUE(tap(second));
    EXPECT_EQ(selection->pages, (std::vector<long>{1}));
}

class CarouselImagesTest : public CarouselTest {
protected:
    std::shared_ptr<SDCycleScrollView> showByAddress(const std::vector<std::string>& urls) {
        auto vc = std::make_shared<platform::ViewController>();
        show(vc);
        auto carousel = SDCycleScrollView::cycleScrollViewWithFrame({0, 64, 375, 200}, urls);
        vc->view()->addSubview(carousel);
        window()->layoutIfNeeded();
        return carousel;
    }
    std::string cacheFile(const std::string& url) {
        return platform::Paths::caches() + "/SDDataCache/" + SDDataCache::creatMD5StringWithString(url);
    }
};

TEST_F(CarouselImagesTest, TheCacheFileIsNamedByTheAddresssUpperCaseMD5) {
    EXPECT_EQ(SDDataCache::creatMD5StringWithString("abc"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(SDDataCache::creatDataPathWithString("abc"),
              platform::Paths::caches() + "/SDDataCache/900150983CD24FB0D6963F7D28E17F72");
    EXPECT_TRUE(std::filesystem::is_directory(platform::Paths::caches() + "/SDDataCache"));
    EXPECT_FALSE(SDDataCache::getDataCacheWithIdentifier("abc"));
    SDDataCache::saveDataCacheWithIdentifier({1, 2, 3}, "abc");
    EXPECT_EQ(SDDataCache::getDataCacheWithIdentifier("abc"), (std::vector<uint8_t>{1, 2, 3}));
    SDCycleScrollView::clearCache();
    EXPECT_FALSE(SDDataCache::getDataCacheWithIdentifier("abc"));
}

TEST_F(CarouselImagesTest, AnImageIsFetchedOnceKeptUnderItsAddressAndThenServedFromTheCache) {
    auto bytes = testsupport::pngBytes(40, 20);
    // Copied into the handler: the server's thread may still answer while this test ends.
    server->on("/banner.png", [bytes](const testsupport::ReceivedRequest&) {
        return testsupport::HttpsReply{200, text(bytes), "image/png"};
    });
    // The address as looked up; the server sees it without the fragment.
    std::string url = server->baseURL() + "/banner.png?v=1#top";
    auto carousel = showByAddress({url, "ftp://127.0.0.1/none.png"});
    EXPECT_EQ(carousel->imagesGroup().at(0)->size().width, 0) << "empty until it arrives";
    ASSERT_TRUE(pumpUntil([&] { return carousel->imagesGroup().at(0)->size().width == 40; }));
    EXPECT_EQ(server->requests("/banner.png").size(), 1u);
    EXPECT_EQ(platform::Files::read(cacheFile(url)), text(bytes));
    EXPECT_FALSE(std::filesystem::exists(cacheFile(server->baseURL() + "/banner.png?v=1")))
        << "kept under the address the lookup uses, not the one the reply came from";
    // The first page's arrival redraws the strip.
    auto cell =
        std::dynamic_pointer_cast<SDCollectionViewCell>(carousel->mainView.lock()->cellForItemAtIndexPath({0, 100}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->imageView.lock()->image()->size().width, 40);
    EXPECT_EQ(carousel->imagesGroup().at(1)->size().width, 0) << "only http and https are fetched";

    auto again = showByAddress({url});
    EXPECT_EQ(again->imagesGroup().at(0)->size().width, 40) << "from the cache, at once";
    platform::RunLoop::runFor(0.3);
    EXPECT_EQ(server->requests("/banner.png").size(), 1u) << "no second request";
}

TEST_F(CarouselImagesTest, BytesThatAreNoImageAreNeitherShownNorKept) {
    server->on("/page.png", [](const testsupport::ReceivedRequest&) {
        return testsupport::HttpsReply{200, "<html>not an image</html>", "text/html"};
    });
    server->on("/gone.png", [](const testsupport::ReceivedRequest&) {
        return testsupport::HttpsReply{404, "missing", "text/plain"};
    });
    std::string page = server->baseURL() + "/page.png", gone = server->baseURL() + "/gone.png";
    auto carousel = showByAddress({page, gone});
    carousel->placeholderImage = Image::imageNamed("C04");
    ASSERT_TRUE(pumpUntil(
        [&] { return server->requests("/gone.png").size() == 1 && server->requests("/page.png").size() == 1; }));
    platform::RunLoop::runFor(0.3);
    advance(5);
    platform::RunLoop::runFor(0.2);
    EXPECT_EQ(carousel->imagesGroup().at(0)->size().width, 0);
    EXPECT_FALSE(std::filesystem::exists(cacheFile(page)));
    EXPECT_FALSE(std::filesystem::exists(cacheFile(gone)));
    EXPECT_EQ(server->requests("/page.png").size(), 1u) << "a reply is no failure: no retry";
    carousel->mainView.lock()->reloadData();
    window()->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<SDCollectionViewCell>(
        carousel->mainView.lock()->cellForItemAtIndexPath({0, item(carousel)}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->imageView.lock()->image(), Image::imageNamed("C04")) << "the placeholder stands in";
}

// Failed downloads are tried again 2 seconds later, 11 times in a run of the program at most.
TEST_F(CarouselImagesTest, FailedDownloadsAreRetriedWithinTheBudget) {
    testsupport::ScriptedTCPPeer broken;
    broken.setCloseAfterReply(true);
    std::string url = "https://127.0.0.1:" + std::to_string(broken.port()) + "/banner.png";
    auto carousel = showByAddress({url});
    for (size_t attempt = 1; attempt <= 12; ++attempt) {
        ASSERT_TRUE(broken.waitFor([&] { return broken.connections() == attempt; })) << attempt;
        // The failure reaches the main queue before time moves on.
        platform::RunLoop::runFor(0.3);
        advance(1.9);
        EXPECT_EQ(broken.connections(), attempt);
        advance(0.1);
    }
    platform::RunLoop::runFor(0.5);
    advance(10);
    platform::RunLoop::runFor(0.3);
    EXPECT_EQ(broken.connections(), 12u) << "the first attempt and 11 retries";
    EXPECT_EQ(carousel->imagesGroup().at(0)->size().width, 0);
}

TEST_F(CarouselImagesTest, AnUntrustedServerGivesNoImage) {
    testsupport::TestHttpsServer stranger;  // an authority the SDK's setting does not name
    auto bytes = testsupport::pngBytes(10, 10);
    stranger.on("/banner.png", [&](const testsupport::ReceivedRequest&) {
        return testsupport::HttpsReply{200, text(bytes), "image/png"};
    });
    std::string url = stranger.baseURL() + "/banner.png";
    auto carousel = showByAddress({url});
    platform::RunLoop::runFor(0.5);
    EXPECT_EQ(carousel->imagesGroup().at(0)->size().width, 0);
    EXPECT_TRUE(stranger.requests().empty());
    EXPECT_FALSE(std::filesystem::exists(cacheFile(url)));
}

// Each case runs in a process of its own: its first lookup is the run's first.
TEST_F(CarouselImagesTest, AHundredEntriesAreEmptiedAtTheRunsFirstLookup) {
    for (int i = 0; i < 100; ++i) platform::Files::writeAtomically(cacheFile("x" + std::to_string(i)), "x");
    EXPECT_FALSE(SDDataCache::getDataCacheWithIdentifier("x0"));
    EXPECT_TRUE(std::filesystem::is_empty(platform::Paths::caches() + "/SDDataCache"));
}

TEST_F(CarouselImagesTest, NinetyNineEntriesStay) {
    for (int i = 0; i < 99; ++i) platform::Files::writeAtomically(cacheFile("x" + std::to_string(i)), "x");
    EXPECT_EQ(SDDataCache::getDataCacheWithIdentifier("x0"), (std::vector<uint8_t>{'x'}));
    // The check is made once per run: more entries later stay too.
    platform::Files::writeAtomically(cacheFile("x99"), "x");
    EXPECT_EQ(SDDataCache::getDataCacheWithIdentifier("x99"), (std::vector<uint8_t>{'x'}));
}

class Taps : public TAPageControlDelegate {
public:
    void TAPageControl(const std::shared_ptr<::TAPageControl>&, long long index) override { pages.push_back(index); }
    std::vector<long long> pages;
};

TEST_F(CarouselTest, ThePageControlLaysOutItsDotsAndReportsTaps) {
    auto vc = std::make_shared<platform::ViewController>();
    show(vc);
    auto control = std::make_shared<TAPageControl>(platform::Rect{0, 300, 200, 40});
    vc->view()->addSubview(control);
    control->setNumberOfPages(5);
    EXPECT_EQ(control->sizeForNumberOfPages(5), (platform::Size{72, 8}));
    // The first dot at x 64, the others 16 apart; the current one grown about its centre.
    EXPECT_EQ(control->dots().at(0)->center(), (platform::Point{68, 20}));
    EXPECT_EQ(control->dots().at(1)->frame(), (platform::Rect{80, 16, 8, 8}));
    auto current = std::dynamic_pointer_cast<TAAnimatedDotView>(control->dots().at(0));
    ASSERT_TRUE(current);
    EXPECT_EQ(current->transform(), platform::ScaleTransform::scale(1.4, 1.4));
    EXPECT_EQ(current->backgroundColor(), platform::Color::whiteColor());

    auto taps = std::make_shared<Taps>();
    control->setDelegate(taps);
    control->setCurrentPage(1);
    auto third = control->dots().at(2);
    EXPECT_TRUE(tapAt(third->convertPointToView({4, 4}, nullptr)));
    EXPECT_EQ(taps->pages, (std::vector<long long>{2}));
    EXPECT_EQ(control->currentPage(), 1) << "the control changes no page itself";
    EXPECT_EQ(std::dynamic_pointer_cast<TAAnimatedDotView>(control->dots().at(0))->transform(),
              platform::ScaleTransform::identity());

    control->setHidesForSinglePage(true);
    control->setNumberOfPages(1);
    EXPECT_TRUE(control->isHidden());
    control->setNumberOfPages(2);
    EXPECT_FALSE(control->isHidden());
}

TEST_F(CarouselTest, DotImagesAndDotClasses) {
    TAPageControl control({0, 0, 200, 40});
    auto normal = Image::imageNamed("checkbox"), selected = Image::imageNamed("checkbox_selected");
    control.setDotImage(normal);
    control.setCurrentDotImage(selected);
    control.setNumberOfPages(3);
    EXPECT_FALSE(control.dotViewClass());
    EXPECT_EQ(control.dotSize(), normal->size());
    auto image = [&](size_t i) {
        return std::dynamic_pointer_cast<platform::ImageView>(control.dots().at(i))->image();
    };
    EXPECT_EQ(image(0), selected);
    EXPECT_EQ(image(1), normal);
    control.setCurrentPage(0);
    EXPECT_EQ(image(0), selected);
    control.setCurrentPage(2);
    EXPECT_EQ(image(0), normal);
    EXPECT_EQ(image(2), selected);

    // With a dot image set the image still gives the size.
    control.setDotViewClass(TAPageControl::dotClass<TADotView>());
    EXPECT_EQ(control.dotSize(), normal->size());
    EXPECT_EQ(control.dots().size(), 3u);
    EXPECT_EQ(control.dots().at(2)->backgroundColor(), platform::Color::whiteColor());
    EXPECT_EQ(control.dots().at(0)->backgroundColor(), platform::Color::clearColor());
    TAPageControl plain({0, 0, 200, 40});
    plain.setDotViewClass(TAPageControl::dotClass<TADotView>());
    EXPECT_EQ(plain.dotSize(), TAPageControl::kDefaultDotSize);

    // A dot class that cannot show its state: a line is logged, nothing breaks.
    testsupport::LogCapture log;
    control.setDotViewClass([](const platform::Rect& f) { return std::make_shared<platform::View>(f); });
    EXPECT_TRUE(log.contains("must implement an 'changeActivityState' method"));
    // The abstract dot must be overridden.
    TAAbstractDotView abstract;
    EXPECT_THROW(abstract.changeActivityState(true), std::logic_error);
    try {
        abstract.changeActivityState(true);
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "You must override changeActivityState: in TAAbstractDotView");
    }
}

}  // namespace

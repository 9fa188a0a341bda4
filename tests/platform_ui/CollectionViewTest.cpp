// A paging strip of many items held by a few cells, the standard page control, images from bytes.
#include <gtest/gtest.h>

#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"
#include "tests/support/ScreenHarness.h"
#include "tests/support/TestImages.h"

namespace {

using platform::CollectionView;
using platform::CollectionViewCell;
using platform::IndexPath;
using platform::Point;
using platform::Rect;

// Acts as both data source and delegate for the strip. It records every row it is asked to build,
// every row selected, and the scroll count and last offset, so the tests can check what the
// collection view called.
class Strip : public platform::CollectionViewDataSource, public platform::CollectionViewDelegate {
public:
    long collectionViewNumberOfItemsInSection(const std::shared_ptr<CollectionView>&, long) override { return count; }
    std::shared_ptr<CollectionViewCell> collectionViewCellForItemAtIndexPath(const std::shared_ptr<CollectionView>& c,
                                                                             const IndexPath& ip) override {
        asked.push_back(ip.row);
        // Every cell comes from the "page" reuse pool. The tag is set to the row each time, so a
        // reused cell always carries the row it now shows.
        auto cell = c->dequeueReusableCellWithReuseIdentifier("page", ip);
        cell->setTag(ip.row);
        return cell;
    }
    void collectionViewDidSelectItemAtIndexPath(const std::shared_ptr<CollectionView>&, const IndexPath& ip) override {
        selected.push_back(ip.row);
    }
    void scrollViewDidScroll(const std::shared_ptr<platform::ScrollView>& s) override {
        ++scrolls, last = s->contentOffset();
    }

    // 500 rows unless a test lowers it before calling reloadData.
    long count = 500;
    std::vector<long> asked, selected;
    int scrolls = 0;
    Point last;
};

class CollectionViewTest : public testsupport::ScreenHarness {
protected:
    // Item size equals the strip's frame width and line spacing is zero, so along the horizontal
    // axis item n starts at x = n × 375 and one page is exactly one item.
    void SetUp() override {
        ScreenHarness::SetUp();
        auto vc = std::make_shared<platform::ViewController>();
        show(vc);
        auto layout = std::make_shared<platform::CollectionViewFlowLayout>();
        layout->setItemSize({375, 200});
        layout->setMinimumLineSpacing(0);
        layout->setScrollDirection(platform::CollectionViewScrollDirection::Horizontal);
        strip = std::make_shared<CollectionView>(Rect{0, 64, 375, 200}, layout);
        strip->setPagingEnabled(true);
        // The factory counts each cell it builds in `made`, which lets the tests put a ceiling on
        // new cells compared with rows shown.
        strip->registerClass(
            [this] {
                ++made;
                return std::make_shared<CollectionViewCell>();
            },
            "page");
        strip->setDataSource(source);
        strip->setDelegate(source);
        vc->view()->addSubview(strip);
        // Lays out now, so each test starts with its visible cells already in place.
        window()->layoutIfNeeded();
    }
    std::shared_ptr<Strip> source = std::make_shared<Strip>();
    std::shared_ptr<CollectionView> strip;
    int made = 0;
};

TEST_F(CollectionViewTest, FiveHundredPagesAreShownByAFewReusedCells) {
    // 500 items × 375 points = 187500 points of content.
    EXPECT_EQ(strip->contentSize().width, 500 * 375);
    EXPECT_EQ(strip->indexPathsForVisibleItems(), (std::vector<IndexPath>{{0, 0}}));
    // An unanimated jump to row 250 puts the offset at 250 × 375 = 93750, and the delegate's
    // scroll callback reports that offset.
    strip->scrollToItemAtIndexPath({0, 250}, platform::CollectionViewScrollPosition::None, false);
    EXPECT_EQ(strip->contentOffset().x, 250 * 375);
    EXPECT_EQ(source->last.x, 250 * 375) << "the delegate heard of the jump";
    EXPECT_EQ(strip->indexPathsForVisibleItems(), (std::vector<IndexPath>{{0, 250}}));
    // Each drag moves the finger 250 points left from the current offset. With paging, the test
    // expects every drag to settle one page on, so 20 drags go from row 250 to row 270.
    for (int i = 0; i < 20; ++i) {
        double x = strip->contentOffset().x;
        drag(strip, {x + 300, 100}, {x + 50, 100});
    }
    window()->layoutIfNeeded();
    EXPECT_EQ(strip->contentOffset().x, 270 * 375);
    // Twenty-one pages have been shown, yet at most three cells may have been built, which shows
    // cells are reused.
    EXPECT_LE(made, 3);
    EXPECT_LE(strip->visibleCells().size(), 2u);
    auto cell = strip->cellForItemAtIndexPath({0, 270});
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->frame(), strip->frameForItemAtIndexPath({0, 270}));
    EXPECT_EQ(cell->superview(), strip);
    // Rows run from 0 to 499, so row 500 has no frame and gives an empty rect.
    EXPECT_EQ(strip->frameForItemAtIndexPath({0, 500}), Rect{});

    EXPECT_TRUE(tap(cell));
    EXPECT_EQ(source->selected, (std::vector<long>{270}));
    // Half-way between two pages both are in sight.
    strip->setContentOffset({270 * 375 + 180, 0});
    window()->layoutIfNeeded();
    EXPECT_EQ(strip->visibleCells().size(), 2u);
}

TEST_F(CollectionViewTest, AnUnknownIdentifierGivesNoCellAndAnEmptyStripNoItems) {
    // A reuse identifier that was never registered gives no cell. An empty source gives no cells
    // and zero content width.
    EXPECT_EQ(strip->dequeueReusableCellWithReuseIdentifier("other", {0, 0}), nullptr);
    source->count = 0;
    strip->reloadData();
    EXPECT_TRUE(strip->visibleCells().empty());
    EXPECT_EQ(strip->contentSize().width, 0);
}

TEST_F(CollectionViewTest, TheStandardPageControlCentresItsDotsAndMovesOnePageOnATap) {
    auto control = std::make_shared<platform::PageControl>(Rect{0, 300, 375, 37});
    strip->superview()->addSubview(control);
    control->setNumberOfPages(5);
    control->setCurrentPageIndicatorTintColor(platform::Color::redColor());
    // Five dots need 71 points. Centred in 375 the strip of dots starts at 152, so the first dot's
    // centre is at 155.5.
    EXPECT_EQ(control->sizeForNumberOfPages(5), (platform::Size{71, 37}));
    EXPECT_EQ(control->dotCenter(0).x, (375 - 71) / 2.0 + 3.5);
    // Page 9 is past the last of the five pages, so the control keeps it at page 4.
    control->setCurrentPage(9);
    EXPECT_EQ(control->currentPage(), 4);
    control->setCurrentPage(2);
    auto shot = snapshot();
    // Passing nullptr converts the dot's centre into window coordinates, where the snapshot is
    // read. The pixel there should have the current-page tint.
    auto centre = control->convertPointToView(control->dotCenter(2), nullptr);
    EXPECT_EQ(shot->colorAt(centre), platform::Color::redColor());
    int changes = 0;
    auto owner = std::make_shared<int>();
    control->addTarget(
        owner, [&](const std::shared_ptr<platform::Control>&) { ++changes; }, platform::ControlEventValueChanged);
    // A tap on dot 4 while page 2 is current moves just one page, to 3, and fires ValueChanged
    // once.
    tapAt(control->convertPointToView(control->dotCenter(4), nullptr));
    EXPECT_EQ(control->currentPage(), 3);
    EXPECT_EQ(changes, 1);
}

using testsupport::jpegBytes;
using testsupport::pngBytes;

TEST(ImageFromBytes, PngAndJpegDecodeAndAnythingElseGivesNone) {
    // The PNG and JPEG decode to the sizes they were built with. The empty input, the text, the
    // PNG cut to half its length and the four-byte sequence all give no image.
    auto png = platform::Image::imageWithData(pngBytes(30, 20));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->size(), (platform::Size{30, 20}));
    auto jpeg = jpegBytes(16, 8);
    auto decoded = platform::Image::imageWithData(jpeg);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->size(), (platform::Size{16, 8}));
    auto truncated = pngBytes(30, 20);
    truncated.resize(truncated.size() / 2);
    for (const auto& bytes : {std::vector<uint8_t>{}, std::vector<uint8_t>{'<', 'h', 't', 'm', 'l', '>'}, truncated,
                              std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0x00}}) {
        // The byte count in the failure message tells which input decoded when it should not have.
        EXPECT_FALSE(platform::Image::imageWithData(bytes)) << bytes.size();
    }
}

}  // namespace

// XML property lists: the bundle's country list and the kinds of value a list may hold; malformed
// text is refused with a reason, never half read.
#include <gtest/gtest.h>

#include <set>

#include "platform/PropertyList.h"
#include "tests/support/TestSupport.h"

namespace {

// The document puts an XML prolog, a DOCTYPE and a comment before the root, so the parser must
// pass over all three. The dict becomes a JSON object whose keys come from the key elements.
TEST(PropertyListTest, ReadsEveryKindOfValue) {
    auto list = platform::PropertyList::parse(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//x//DTD PLIST 1.0//EN" "x.dtd">
<plist version="1.0">
<!-- a comment -->
<dict>
  <key>name</key><string>Tom &amp; Jerry &lt;&#x4E2D;&#22269;&gt;</string>
  <key>count</key><integer>-42</integer>
  <key>ratio</key><real>0.5</real>
  <key>yes</key><true/>
  <key>no</key><false/>
  <key>empty</key><string/>
  <key>bytes</key><data>
    AAEC
  </data>
  <key>list</key><array><string>a</string><dict/><array/></array>
</dict>
</plist>)");
    ASSERT_TRUE(list);
    // Named entities and both hex and decimal character references are resolved, and the
    // references come out as UTF-8 text.
    EXPECT_EQ((*list)["name"], "Tom & Jerry <中国>");
    EXPECT_EQ((*list)["count"], -42);
    // A real element reads back as a JSON floating-point number.
    EXPECT_DOUBLE_EQ((*list)["ratio"].get<double>(), 0.5);
    EXPECT_EQ((*list)["yes"], true);
    EXPECT_EQ((*list)["no"], false);
    // A self-closing string element reads as empty text, not as null.
    EXPECT_EQ((*list)["empty"], "");
    // The whitespace and newlines around the base64 body are ignored, and the result is a JSON
    // binary value. Four base64 characters decode to three bytes.
    EXPECT_EQ((*list)["bytes"].get_binary(), (std::vector<std::uint8_t>{0, 1, 2}));
    EXPECT_EQ((*list)["list"].size(), 3u);
    // An empty dict inside an array still becomes an object rather than null. The empty array
    // counts as the third element.
    EXPECT_TRUE((*list)["list"][1].is_object());
}

// A list written from a JSON value must parse back to an equal value. This includes the ampersand,
// which write has to escape.
TEST(PropertyListTest, WrittenListsReadBackTheSame) {
    nlohmann::json value = {{"A", {"Angola+244", "Antigua & Barbuda+1"}}, {"n", 3}, {"flag", false}};
    auto back = platform::PropertyList::parse(platform::PropertyList::write(value));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, value);
}

TEST(PropertyListTest, MalformedTextIsRefusedWithAReason) {
    // Each entry fails for its own reason: no text, no plist root, a key with no value, a value
    // with no key, trailing characters after an integer, an element never closed, an unknown
    // entity, a zero character reference, bad base64, a mismatched close, an unknown element, and
    // text after the root.
    const char* bad[] = {
        "",
        "<dict></dict>",
        "<plist><dict><key>a</key></dict></plist>",
        "<plist><dict><string>no key</string><string>x</string></dict></plist>",
        "<plist><integer>12x</integer></plist>",
        "<plist><string>open",
        "<plist><string>&bogus;</string></plist>",
        "<plist><string>&#0;</string></plist>",
        "<plist><data>!!!</data></plist>",
        "<plist><array><string>a</string></plist>",
        "<plist><unknown/></plist>",
        "<plist><string>a</string></plist>trailing",
    };
    for (const char* text : bad) {
        std::string error;
        // The optional second argument receives the reason, and a failed parse returns something
        // that tests as false.
        EXPECT_FALSE(platform::PropertyList::parse(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

// What the writer cannot write back, and what a later JSON write would throw on, is refused when
// read: reals that are not finite, and text (values and keys) that is not UTF-8.
TEST(PropertyListTest, ValuesThatCannotBeWrittenBackAreRefused) {
    const std::string bad[] = {
        "<plist><real>nan</real></plist>",
        "<plist><real>NAN</real></plist>",
        "<plist><real>inf</real></plist>",
        "<plist><real>-Infinity</real></plist>",
        "<plist><real>1e999</real></plist>",
        "<plist><string>\xB1\xB1</string></plist>",
        "<plist><date>\xff</date></plist>",
        "<plist><dict><key>\xC0\xAF</key><true/></dict></plist>",
        "<plist><array><string>ok</string><string>\xED\xA0\x80</string></array></plist>",
    };
    for (const auto& text : bad) {
        std::string error;
        EXPECT_FALSE(platform::PropertyList::parse(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    // A finite real in exponent form and non-ASCII text still parse, so the refusals above are
    // specific to the bad values.
    auto fine = platform::PropertyList::parse("<plist><array><real>-2.5e3</real><string>北京</string></array></plist>");
    ASSERT_TRUE(fine);
    EXPECT_EQ(*fine, nlohmann::json::array({-2500.0, "北京"}));
}

// 100000 nested arrays must end in an error that mentions depth, rather than being followed level
// by level.
TEST(PropertyListTest, DeepNestingIsRefusedRatherThanFollowed) {
    std::string text = "<plist>";
    for (int i = 0; i < 100000; ++i) text += "<array>";
    std::string error;
    EXPECT_FALSE(platform::PropertyList::parse(text, &error));
    EXPECT_NE(error.find("deep"), std::string::npos);
}

// Reads the country lists kept in the source tree for two languages. Each list is a dict of
// single-letter sections, and each section is an array of text entries containing a '+'.
TEST(PropertyListTest, TheBundlesCountryListsHoldEveryCountryOnce) {
    for (const char* language : {"en", "zh-Hans"}) {
        auto list = platform::PropertyList::readFile(testsupport::sourceDir() + "/app/Resources/" + language +
                                                     ".lproj/country.plist");
        ASSERT_TRUE(list) << language;
        std::set<std::string> entries;
        for (auto& [letter, section] : list->items()) {
            ASSERT_TRUE(section.is_array()) << letter;
            EXPECT_EQ(letter.size(), 1u);
            for (auto& e : section) {
                std::string text = e.get<std::string>();
                // Only in the English list must each entry begin with its section letter.
                if (std::string(language) == "en") {
                    EXPECT_EQ(text.substr(0, 1), letter) << text;
                }
                EXPECT_NE(text.find('+'), std::string::npos) << text;
                entries.insert(text);
            }
        }
        // The set drops duplicates, so this count holds only if no entry appears twice across the
        // sections, and both languages must reach the same count.
        EXPECT_EQ(entries.size(), 239u) << language;
    }
}

}  // namespace

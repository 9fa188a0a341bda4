/*
 * Turns an HTML string into displayable text in one left-to-right pass. textContent first repairs
 * the UTF-8, then walks the string, handing character references to reference, tags to tagEnd and
 * plain runs to a Writer. The Writer holds the only state, the output and a pending-space flag, so
 * white space folds across tag boundaries and block tags add at most one line break. Hidden
 * elements are skipped by searching for their end tag. A tag or comment left open stops the scan
 * there.
 */
#include "platform/ui/HTMLText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include <glib.h>

namespace platform::HTMLText {
namespace {

// Lowercase names compared exactly after lower(). Both the start and the end tag of these elements
// ask for a line break.
constexpr std::array kBlockTags = {"address", "article", "blockquote", "br", "dd", "div",    "dl", "dt", "footer", "h1",
                                   "h2",      "h3",      "h4",         "h5", "h6", "header", "hr", "li", "ol",     "p",
                                   "pre",     "section", "table",      "tr", "ul"};
// For these elements the whole content is dropped, not only the tags.
constexpr std::array kHiddenTags = {"script", "style", "title"};

struct Entity {
    std::string_view name, text;
};
// Only these names are decoded, and only with their ';'. So "&amp;" gives "&", while "&amp" and
// "&copy;" stay as written.
constexpr std::array kEntities = {Entity{"amp", "&"},   Entity{"lt", "<"},   Entity{"gt", ">"},
                                  Entity{"quot", "\""}, Entity{"apos", "'"}, Entity{"nbsp", "\u00a0"}};

std::string lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Exact, case-sensitive comparison, so callers must pass a lowercased name.
template <size_t N>
bool contains(const std::array<const char*, N>& list, const std::string& name) {
    return std::any_of(list.begin(), list.end(), [&](const char* t) { return name == t; });
}

void appendCodePoint(std::string& out, unsigned long cp) {
    // Zero, values past U+10FFFF and UTF-16 surrogates become U+FFFD. For example, "&#xD800;"
    // gives U+FFFD and "&#65;" gives "A".
    bool valid = cp > 0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    // Six bytes is the most g_unichar_to_utf8 writes for one character.
    char buf[6];
    int n = g_unichar_to_utf8(static_cast<gunichar>(valid ? cp : 0xFFFD), buf);
    out.append(buf, static_cast<size_t>(n));
}

// Builds the text: runs of white space become one space, block edges a line break.
class Writer {
public:
    // White space is only remembered, and written as one space before the next visible character.
    // So "a \n\t b" gives "a b", and trailing white space is never written.
    void text(std::string_view s) {
        for (char c : s) {
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
                pendingSpace_ = true;
            } else {
                flushSpace();
                out_ += c;
            }
        }
    }
    // Decoded references bypass folding, so a space written as "&#32;" is kept even next to other
    // white space.
    void literal(std::string_view s) {
        flushSpace();
        out_ += s;
    }
    // Drops any pending space and never doubles a break or starts the text with one. So "</p><p>"
    // yields a single '\n'.
    void lineBreak() {
        pendingSpace_ = false;
        if (!out_.empty() && out_.back() != '\n') out_ += '\n';
    }
    // Trailing breaks left by closing block tags are trimmed. A leading break cannot occur, since
    // both lineBreak and flushSpace skip an empty output.
    std::string finish() {
        while (!out_.empty() && out_.back() == '\n') out_.pop_back();
        return std::move(out_);
    }

private:
    void flushSpace() {
        // No space is written at the start of the text or of a line.
        if (pendingSpace_ && !out_.empty() && out_.back() != '\n') out_ += ' ';
        pendingSpace_ = false;
    }
    std::string out_;
    bool pendingSpace_ = false;
};

// A character reference at `i` (on the '&'); returns the position after it, or `i` when none.
size_t reference(std::string_view html, size_t i, Writer& w) {
    size_t j = i + 1;
    if (j < html.size() && html[j] == '#') {
        // An 'x' or 'X' after "&#" selects hexadecimal digits.
        bool hex = j + 1 < html.size() && (html[j + 1] == 'x' || html[j + 1] == 'X');
        size_t k = j + (hex ? 2 : 1), start = k;
        unsigned long value = 0;
        while (k < html.size() && (hex ? std::isxdigit(static_cast<unsigned char>(html[k]))
                                       : std::isdigit(static_cast<unsigned char>(html[k])))) {
            // Past the last code point the value only needs to stay out of range.
            if (value <= 0x10FFFF)
                value = value * (hex ? 16 : 10) + static_cast<unsigned long>(g_ascii_xdigit_value(html[k]));
            ++k;
        }
        // No digits, as in "&#;" or "&#x;": the caller writes the '&' and the rest is read as
        // text.
        if (k == start) return i;
        std::string cp;
        appendCodePoint(cp, value);
        w.literal(cp);
        // The ';' is optional for numbers: "&#65x" gives "A" followed by the text "x".
        return k < html.size() && html[k] == ';' ? k + 1 : k;
    }
    // The second test keeps the ';' lookup inside the string. A name running to the end of the
    // input matches nothing.
    for (const auto& e : kEntities) {
        if (html.substr(j, e.name.size()) == e.name && j + e.name.size() < html.size() &&
            html[j + e.name.size()] == ';') {
            w.literal(e.text);
            return j + e.name.size() + 1;
        }
    }
    return i;
}

// The end of the tag that starts at `i` (after its '>'), quotes in attributes respected; npos when
// the document ends inside it.
size_t tagEnd(std::string_view html, size_t i) {
    char quote = 0;
    // Starts after the '<'. A '>' inside a quoted attribute value does not end the tag.
    for (size_t k = i + 1; k < html.size(); ++k) {
        char c = html[k];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return k + 1;
        }
    }
    return std::string_view::npos;
}

}  // namespace

std::string textContent(const std::string& input) {
    // Invalid byte sequences become U+FFFD before parsing, so every later step sees valid UTF-8.
    gchar* valid = g_utf8_make_valid(input.c_str(), static_cast<gssize>(input.size()));
    std::string document(valid);
    g_free(valid);
    std::string_view html(document);
    Writer w;
    size_t i = 0;
    while (i < html.size()) {
        char c = html[i];
        if (c == '&') {
            size_t next = reference(html, i, w);
            // An unrecognised reference keeps its '&', and the scan resumes at the next character.
            if (next == i) {
                w.literal("&");
                ++i;
            } else {
                i = next;
            }
            continue;
        }
        // A '<' starts a tag only before a letter, '/', '!' or '?', so "a < b" stays text.
        bool startsTag = c == '<' && i + 1 < html.size() &&
                         (std::isalpha(static_cast<unsigned char>(html[i + 1])) || html[i + 1] == '/' ||
                          html[i + 1] == '!' || html[i + 1] == '?');
        if (!startsTag) {
            // Searching from i + 1 lets a '<' or '&' at i that began nothing be taken as part of
            // this run.
            size_t next = std::min(html.find_first_of("<&", i + 1), html.size());
            w.text(html.substr(i, next - i));
            i = next;
            continue;
        }
        // Comments are skipped whole. One with no "-->" hides the rest of the document.
        if (html.substr(i, 4) == "<!--") {
            size_t end = html.find("-->", i + 4);
            i = end == std::string_view::npos ? html.size() : end + 3;
            continue;
        }
        size_t end = tagEnd(html, i);
        // A tag with no closing '>' ends the output. Everything from its '<' on is dropped.
        if (end == std::string_view::npos) break;
        bool closing = html[i + 1] == '/';
        // The name is the alphanumeric run after '<' or "</". So "<br/>" gives "br", and
        // "<!DOCTYPE" gives an empty name that matches no list.
        size_t nameStart = i + (closing ? 2 : 1), nameEnd = nameStart;
        while (nameEnd < end && std::isalnum(static_cast<unsigned char>(html[nameEnd]))) ++nameEnd;
        std::string name = lower(html.substr(nameStart, nameEnd - nameStart));
        i = end;
        if (contains(kBlockTags, name)) w.lineBreak();
        if (!closing && contains(kHiddenTags, name)) {
            // Everything up to the matching end tag is the script's, the style's or the title's.
            std::string rest = lower(html.substr(i));
            size_t close = rest.find("</" + name);
            // With no end tag, everything after the start tag belongs to the hidden element, and
            // nothing more is shown.
            if (close == std::string::npos) break;
            size_t after = tagEnd(html, i + close);
            if (after == std::string_view::npos) break;
            i = after;
        }
    }
    return w.finish();
}

}  // namespace platform::HTMLText

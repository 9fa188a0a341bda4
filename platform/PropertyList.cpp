/*
 * Parses XML property lists into nlohmann::json with a small recursive-descent reader, and writes
 * JSON back as property-list XML. Reader walks a string_view with one cursor, pos_, and a
 * selfClosed_ flag that openTag sets for its caller to read straight after. value() dispatches on
 * the element name and recurses for dict and array, bounded by kMaxDepth. Every failure throws
 * ParseError, which parse() turns into an empty result and a message. Writing goes through
 * writeValue, which indents with tabs and escapes text.
 */
#include "platform/PropertyList.h"

#include <cmath>
#include <stdexcept>

#include "platform/Base64.h"
#include "platform/Files.h"
#include "platform/TextEncoding.h"

namespace platform {

namespace {

// parse() catches only this type, so other exceptions pass through it.
struct ParseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Nesting deeper than this is refused rather than followed down the stack.
constexpr int kMaxDepth = 256;

class Reader {
public:
    explicit Reader(std::string_view text) : s_(text) {}

    // Accepts exactly one value inside <plist>; only whitespace, declarations, comments and a
    // doctype may stand around it.
    nlohmann::json document() {
        skipMisc();
        std::string name = openTag();
        if (name != "plist") throw ParseError("the root element is <" + name + ">, not <plist>");
        // <plist/> is refused, since the document must hold one value.
        if (selfClosed_) throw ParseError("<plist> holds no value");
        skipMisc();
        nlohmann::json value = this->value(0);
        skipMisc();
        closeTag("plist");
        skipMisc();
        if (pos_ != s_.size()) throw ParseError("text after </plist>");
        return value;
    }

private:
    // depth counts dict and array nesting from 0 at the root, so with kMaxDepth 256 at most 257
    // levels of values are read.
    nlohmann::json value(int depth) {
        if (depth > kMaxDepth) throw ParseError("nested too deeply");
        std::string name = openTag();
        // Copied at once: the next openTag, inside the dict or array loop, overwrites selfClosed_.
        bool empty = selfClosed_;
        if (name == "true" || name == "false") {
            if (!empty) closeTag(name);
            return name == "true";
        }
        if (name == "dict") {
            nlohmann::json object = nlohmann::json::object();
            if (empty) return object;
            // The loop ends at any close tag; closeTag then checks that it is </dict>, so a stray
            // </array> fails there.
            for (skipMisc(); !atClose(); skipMisc()) {
                if (openTag() != "key") throw ParseError("a dictionary entry without <key>");
                // <key/> gives the empty key. A repeated key keeps its later value, since
                // object[key] assigns.
                std::string key = selfClosed_ ? "" : textUntilClose("key");
                requireUTF8(key);
                skipMisc();
                object[key] = this->value(depth + 1);
            }
            closeTag("dict");
            return object;
        }
        if (name == "array") {
            nlohmann::json array = nlohmann::json::array();
            if (empty) return array;
            for (skipMisc(); !atClose(); skipMisc()) array.push_back(this->value(depth + 1));
            closeTag("array");
            return array;
        }
        // Leaf elements hold only text: textUntilClose stops at the first '<', so a child element
        // inside a <string> makes closeTag fail.
        std::string text = empty ? "" : textUntilClose(name);
        // A date stays as its text; no time is parsed from it.
        if (name == "string" || name == "date") {
            requireUTF8(text);
            return text;
        }
        if (name == "integer") {
            size_t used = 0;
            try {
                // used must cover the whole text, so "12abc" and "12 " are refused; out-of-range
                // and empty text throw and end in the same error.
                long long n = std::stoll(text, &used);
                if (used == text.size()) return n;
            } catch (const std::exception&) {
            }
            throw ParseError("not an integer: " + text);
        }
        if (name == "real") {
            size_t used = 0;
            try {
                double d = std::stod(text, &used);
                // "nan" and "inf" read as numbers, yet no property list can hold them.
                if (used == text.size() && std::isfinite(d)) return d;
            } catch (const std::exception&) {
            }
            throw ParseError("not a real number: " + text);
        }
        if (name == "data") {
            // Base64 in <data> is often wrapped over several lines, so the whitespace is stripped
            // before decoding.
            std::string compact;
            for (char c : text) {
                if (!isSpace(c)) compact += c;
            }
            auto bytes = Base64::decode(compact);
            if (!bytes) throw ParseError("<data> is not Base64");
            return nlohmann::json::binary(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
        }
        throw ParseError("unknown element <" + name + ">");
    }

    // Only the four XML whitespace characters; unlike isspace, this does not depend on the locale.
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    // Text in another encoding would only fail later, when the value is written as JSON.
    static void requireUTF8(const std::string& text) {
        if (!isUTF8(text)) throw ParseError("text that is not UTF-8");
    }

    // White space, the XML declaration, processing instructions, comments and the doctype.
    void skipMisc() {
        for (;;) {
            while (pos_ < s_.size() && isSpace(s_[pos_])) ++pos_;
            // The "<?" and "<!--" checks come before the general "<!" one, because a comment also
            // starts with "<!". The loop repeats until none matches.
            if (startsWith("<?"))
                skipPast("?>");
            else if (startsWith("<!--"))
                skipPast("-->");
            else if (startsWith("<!"))
                skipPast(">");
            else
                return;
        }
    }

    // substr stops at the end of the text, so a prefix longer than what is left fails to match
    // instead of throwing.
    bool startsWith(std::string_view p) const { return s_.substr(pos_, p.size()) == p; }

    void skipPast(std::string_view end) {
        size_t at = s_.find(end, pos_);
        if (at == std::string_view::npos) throw ParseError("unterminated markup");
        pos_ = at + end.size();
    }

    bool atClose() const { return startsWith("</"); }

    // Reads a whole start tag up to the first '>' and keeps only its name: "<plist version="1.0">"
    // gives "plist", and "<dict />" gives "dict" with selfClosed_ set.
    std::string openTag() {
        if (pos_ >= s_.size() || s_[pos_] != '<' || atClose()) throw ParseError("an element was expected");
        size_t end = s_.find('>', pos_);
        if (end == std::string_view::npos) throw ParseError("unterminated tag");
        std::string_view inside = s_.substr(pos_ + 1, end - pos_ - 1);
        pos_ = end + 1;
        selfClosed_ = !inside.empty() && inside.back() == '/';
        if (selfClosed_) inside.remove_suffix(1);
        size_t nameEnd = 0;
        while (nameEnd < inside.size() && !isSpace(inside[nameEnd])) ++nameEnd;
        if (nameEnd == 0) throw ParseError("a tag without a name");
        return std::string(inside.substr(0, nameEnd));
    }

    // Allows whitespace between the name and '>', as in "</dict >"; any other character there, as
    // in "</dictx>", fails the '>' check.
    void closeTag(const std::string& name) {
        std::string expected = "</" + name;
        if (!startsWith(expected)) throw ParseError("</" + name + "> was expected");
        pos_ += expected.size();
        while (pos_ < s_.size() && isSpace(s_[pos_])) ++pos_;
        if (pos_ >= s_.size() || s_[pos_] != '>') throw ParseError("unterminated </" + name + ">");
        ++pos_;
    }

    // Takes the raw text up to the next '<', decodes its entities, and then requires the matching
    // close tag at exactly that point.
    std::string textUntilClose(const std::string& name) {
        size_t end = s_.find('<', pos_);
        if (end == std::string_view::npos) throw ParseError("unterminated <" + name + ">");
        std::string text = decode(s_.substr(pos_, end - pos_));
        pos_ = end;
        closeTag(name);
        return text;
    }

    static void appendUtf8(std::string& out, unsigned long cp) {
        // Zero, values past U+10FFFF and surrogate halves are refused, so the result is valid
        // UTF-8 without NUL bytes.
        if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) throw ParseError("bad character reference");
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            // U+00E9 (233) gives 0xC0|(233>>6) = 0xC3, then 0x80|(233&0x3F) = 0xA9.
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            // U+1F600 gives 0xF0 0x9F 0x98 0x80.
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    static std::string decode(std::string_view raw) {
        std::string out;
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '&') {
                out += raw[i];
                continue;
            }
            size_t semi = raw.find(';', i);
            // A bare '&' with no ';' within the next 12 characters is refused. At most 11
            // characters fit between them, which is room for "#x10FFFF".
            if (semi == std::string_view::npos || semi - i > 12) throw ParseError("bad entity");
            std::string_view entity = raw.substr(i + 1, semi - i - 1);
            if (entity == "lt")
                out += '<';
            else if (entity == "gt")
                out += '>';
            else if (entity == "amp")
                out += '&';
            else if (entity == "quot")
                out += '"';
            else if (entity == "apos")
                out += '\'';
            else if (entity.size() > 1 && entity[0] == '#') {
                // "&#x41;" reads "41" in base 16 and appends 'A'; "&#65;" reads "65" in base 10
                // and appends the same.
                bool hex = entity[1] == 'x' || entity[1] == 'X';
                std::string digits(entity.substr(hex ? 2 : 1));
                if (digits.empty()) throw ParseError("bad character reference");
                size_t used = 0;
                unsigned long cp = 0;
                try {
                    cp = std::stoul(digits, &used, hex ? 16 : 10);
                } catch (const std::exception&) {
                    throw ParseError("bad character reference");
                }
                // used must cover all the digits, so "&#12a;" is refused instead of being read as
                // 12.
                if (used != digits.size()) throw ParseError("bad character reference");
                appendUtf8(out, cp);
            } else {
                throw ParseError("unknown entity &" + std::string(entity) + ";");
            }
            // Resumes at the ';'; the loop's ++i then moves past it.
            i = semi;
        }
        return out;
    }

    // s_ views the caller's text, which must outlive the Reader; parse() holds the text for the
    // whole call.
    std::string_view s_;
    size_t pos_ = 0;
    bool selfClosed_ = false;
};

// Only <, > and & are escaped; quotes need no escaping in element text.
std::string escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        default: out += c;
        }
    }
    return out;
}

// Each nesting level adds one tab. Keys come in the object's iteration order, which nlohmann::json
// keeps sorted.
void writeValue(const nlohmann::json& v, int indent, std::string& out) {
    std::string pad(static_cast<size_t>(indent), '\t');
    if (v.is_object()) {
        out += pad + "<dict>\n";
        for (auto it = v.begin(); it != v.end(); ++it) {
            out += pad + "\t<key>" + escape(it.key()) + "</key>\n";
            writeValue(it.value(), indent + 1, out);
        }
        out += pad + "</dict>\n";
    } else if (v.is_array()) {
        out += pad + "<array>\n";
        for (const auto& e : v) writeValue(e, indent + 1, out);
        out += pad + "</array>\n";
    } else if (v.is_boolean()) {
        out += pad + (v.get<bool>() ? "<true/>\n" : "<false/>\n");
    } else if (v.is_number_integer()) {
        // dump prints the integer's digits, for signed and unsigned values alike.
        out += pad + "<integer>" + v.dump() + "</integer>\n";
    } else if (v.is_number()) {
        // dump prints a double so that it reads back as the same value, for example 0.1 as "0.1".
        out += pad + "<real>" + v.dump() + "</real>\n";
    } else if (v.is_binary()) {
        const auto& bytes = v.get_binary();
        out += pad + "<data>" + Base64::encode(std::string(bytes.begin(), bytes.end())) + "</data>\n";
    } else {
        // Strings and every other kind, null included, end here; anything that is not a string is
        // written as an empty <string>.
        out += pad + "<string>" + escape(v.is_string() ? v.get<std::string>() : "") + "</string>\n";
    }
}

}  // namespace

// On success `error` is left as it was.
std::optional<nlohmann::json> PropertyList::parse(std::string_view xml, std::string* error) {
    try {
        return Reader(xml).document();
    } catch (const ParseError& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

// A read failure and a parse failure both give none and differ only in the message.
std::optional<nlohmann::json> PropertyList::readFile(const std::string& path, std::string* error) {
    auto bytes = Files::read(path);
    if (!bytes) {
        if (error) *error = "cannot read " + path;
        return std::nullopt;
    }
    return parse(*bytes, error);
}

std::string PropertyList::write(const nlohmann::json& value) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<plist version=\"1.0\">\n";
    writeValue(value, 0, out);
    return out + "</plist>\n";
}

}  // namespace platform

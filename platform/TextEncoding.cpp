#include "platform/TextEncoding.h"

namespace platform {

namespace {

// The length of the well-formed UTF-8 sequence at `i` (no overlong forms, no surrogates, nothing
// above U+10FFFF), or 0 when the bytes there are not one.
size_t sequenceAt(std::string_view text, size_t i) {
    auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
    unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    size_t length;
    char32_t minimum;
    char32_t c;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, minimum = 0x80, c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, c = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

bool isUTF8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        size_t length = sequenceAt(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string validUTF8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        size_t length = sequenceAt(text, i);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

namespace {

// The library's own tree builder, stopped as soon as the nesting goes deeper than the limit. The
// library reads without recursion, so a deep text costs no stack until the tree is used.
class BoundedTree {
public:
    using json = nlohmann::json;
    explicit BoundedTree(json& result) : tree_(result, false) {}

    bool null() { return tree_.null(); }
    bool boolean(bool v) { return tree_.boolean(v); }
    bool number_integer(json::number_integer_t v) { return tree_.number_integer(v); }
    bool number_unsigned(json::number_unsigned_t v) { return tree_.number_unsigned(v); }
    bool number_float(json::number_float_t v, const json::string_t& s) { return tree_.number_float(v, s); }
    bool string(json::string_t& v) { return tree_.string(v); }
    bool binary(json::binary_t& v) { return tree_.binary(v); }
    bool key(json::string_t& v) { return tree_.key(v); }
    bool start_object(std::size_t n) { return ++depth_ <= kJSONMaxDepth && tree_.start_object(n); }
    bool end_object() { return --depth_, tree_.end_object(); }
    bool start_array(std::size_t n) { return ++depth_ <= kJSONMaxDepth && tree_.start_array(n); }
    bool end_array() { return --depth_, tree_.end_array(); }
    bool parse_error(std::size_t at, const std::string& token, const nlohmann::detail::exception& e) {
        return tree_.parse_error(at, token, e);
    }

private:
    nlohmann::detail::json_sax_dom_parser<json> tree_;
    size_t depth_ = 0;
};

}  // namespace

nlohmann::json readJSON(std::string_view text) {
    nlohmann::json value;
    BoundedTree tree(value);
    if (!nlohmann::json::sax_parse(text, &tree)) return nlohmann::json(nlohmann::json::value_t::discarded);
    return value;
}

}  // namespace platform

/*
 * Checks the source tree's layering rules by reading its files as plain text. readUnits parses a
 * table whose line order ranks the units, and unitOf maps an sdk-relative path to one of them.
 * chainViolations, emptyEntries, platformNamingProgram, jsonReadsOutside and staticInitialisers
 * are independent and share no state. Each walks the sorted .h and .cpp files under a folder and
 * returns messages, most of the form "path:line: what", or nothing when all is well.
 * staticInitialisers runs codeOnly before namespaceStatements, because the brace and ";" counting
 * downstream would be thrown off by braces or semicolons inside comments and strings.
 */
#include "tests/architecture/LayerCheck.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace architecture {

namespace fs = std::filesystem;

namespace {

// Only these two extensions count, so a .hpp or .inl file is passed over by every check.
bool isSource(const fs::path& path) { return path.extension() == ".h" || path.extension() == ".cpp"; }

std::vector<fs::path> sourcesUnder(const fs::path& folder) {
    std::vector<fs::path> files;
    // A missing folder yields no files rather than an error, so a tree without "sdk" or "platform"
    // reports nothing for it.
    if (!fs::is_directory(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && isSource(entry.path())) files.push_back(entry.path());
    }
    // Directory iteration order is unspecified, so sorting keeps the messages in the same order on
    // every run.
    std::sort(files.begin(), files.end());
    return files;
}

// The targets of `#include "..."` lines, with their line numbers.
std::vector<std::pair<int, std::string>> quotedIncludes(const fs::path& file) {
    std::vector<std::pair<int, std::string>> out;
    std::ifstream in(file);
    std::string line;
    // Lines are numbered from 1 so that the messages can quote them as they are.
    for (int number = 1; std::getline(in, line); ++number) {
        size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line.compare(at, 1, "#") != 0) continue;
        // Blanks may stand between "#" and "include", so "  #  include \"a.h\"" is found; an
        // angle-bracket include has no quote and is skipped.
        at = line.find_first_not_of(" \t", at + 1);
        if (at == std::string::npos || line.compare(at, 7, "include") != 0) continue;
        size_t open = line.find('"', at + 7);
        // A line with an opening quote but no closing one gives npos here and adds nothing.
        size_t close = open == std::string::npos ? open : line.find('"', open + 1);
        if (close != std::string::npos) out.emplace_back(number, line.substr(open + 1, close - open - 1));
    }
    return out;
}

std::string lower(std::string text) {
    // The cast to unsigned char keeps bytes above 127, such as UTF-8 text, out of tolower's
    // undefined range.
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The last dot of the whole path is cut, so "net/socket.cpp" and "net/socket.h" both give
// "net/socket" and one file entry covers both.
std::string stem(const std::string& relative) {
    auto dot = relative.rfind('.');
    return dot == std::string::npos ? relative : relative.substr(0, dot);
}

// The text with comments, literals' contents and preprocessor lines blanked; line breaks stay, so
// that line numbers do too.
std::string codeOnly(const std::string& text) {
    std::string out = text;
    const size_t n = text.size();
    auto blank = [&](size_t from, size_t to) {
        for (size_t k = from; k < to && k < n; ++k) {
            // Newlines survive the blanking, so offsets and line numbers in the result match the
            // input.
            if (out[k] != '\n') out[k] = ' ';
        }
    };
    bool lineStart = true;
    for (size_t i = 0; i < n;) {
        char c = text[i];
        if (c == '\n') {
            lineStart = true;
            ++i;
            continue;
        }
        // Leading blanks keep lineStart set, so an indented "#" still counts as a preprocessor
        // line.
        if (lineStart && (c == ' ' || c == '\t')) {
            ++i;
            continue;
        }
        if (lineStart && c == '#') {
            size_t end = i;
            while (end < n && (text[end] != '\n' || (end > 0 && text[end - 1] == '\\'))) ++end;
            blank(i, end);
            i = end;
            continue;
        }
        lineStart = false;
        if (c == '/' && i + 1 < n && text[i + 1] == '/') {
            size_t end = text.find('\n', i);
            if (end == std::string::npos) end = n;
            blank(i, end);
            i = end;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            size_t end = text.find("*/", i + 2);
            // An unclosed block comment blanks everything to the end of the text.
            end = end == std::string::npos ? n : end + 2;
            blank(i, end);
            i = end;
        } else if (c == '"' && i > 0 && text[i - 1] == 'R') {
            size_t open = text.find('(', i);
            // With no "(" after R", scanning stops and the rest of the text is returned as it
            // stands.
            if (open == std::string::npos) break;
            std::string close = ")" + text.substr(i + 1, open - i - 1) + "\"";
            size_t end = text.find(close, open);
            end = end == std::string::npos ? n : end + close.size();
            blank(i + 1, end - 1);
            i = end;
        } else if (c == '"' || (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(text[i - 1]))))) {
            size_t end = i + 1;
            while (end < n && text[end] != c && text[end] != '\n') end += text[end] == '\\' ? 2 : 1;
            blank(i + 1, end);
            // end + 1 steps past the closing quote, which itself is left in place.
            i = end + 1;
        } else {
            ++i;
        }
    }
    return out;
}

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string trimmed(const std::string& text) {
    size_t from = text.find_first_not_of(" \t\n");
    if (from == std::string::npos) return "";
    return text.substr(from, text.find_last_not_of(" \t\n") - from + 1);
}

// Each occurrence is tried in turn; "classic" contains "class" but is not a match, while "enum
// class" is.
bool hasWord(const std::string& text, const std::string& word) {
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        bool before = at == 0 || !isWordChar(text[at - 1]);
        bool after = at + word.size() >= text.size() || !isWordChar(text[at + word.size()]);
        if (before && after) return true;
    }
    return false;
}

bool startsWithWord(const std::string& text, const std::string& word) {
    // "namespaces x" does not start with the word "namespace"; a word that is the whole text does.
    return text.rfind(word, 0) == 0 && (text.size() == word.size() || !isWordChar(text[word.size()]));
}

// The word that ends just before `end` (exclusive), if any.
std::string wordBefore(const std::string& text, size_t end) {
    size_t from = end;
    while (from > 0 && isWordChar(text[from - 1])) --from;
    return text.substr(from, end - from);
}

// The code is expected to come from codeOnly, so that braces in strings and comments are not
// counted; an unbalanced group runs to the last index.
size_t matchingBrace(const std::string& code, size_t open) {
    int depth = 0;
    for (size_t i = open; i < code.size(); ++i) {
        if (code[i] == '{') ++depth;
        if (code[i] == '}' && --depth == 0) return i;
    }
    return code.size() - 1;
}

// Whether the '{' at `open` begins a lambda's (or a function's) body: it follows a parameter list,
// a capture list or "mutable".
bool opensBody(const std::string& code, size_t open) {
    size_t k = code.find_last_not_of(" \t\n", open == 0 ? 0 : open - 1);
    if (k == std::string::npos || open == 0) return false;
    // ")" covers a function or a lambda with parameters, "]" a lambda such as "[] {", and
    // "mutable" a lambda written "[x]() mutable {".
    return code[k] == ')' || code[k] == ']' || wordBefore(code, k + 1) == "mutable";
}

// The brace group at `open` as text, with every lambda body in it reduced to "{}": what the group
// builds is read, not what its lambdas would do if called.
std::string braceGroup(const std::string& code, size_t open) {
    size_t close = matchingBrace(code, open);
    // A lambda's body becomes "{}", so "{1, [] { f(); }}" reads as "{1, [] {}}" and f() is not
    // taken for a call made at load.
    if (opensBody(code, open)) return "{}";
    std::string out = "{";
    for (size_t i = open + 1; i < close; ++i) {
        if (code[i] == '{') {
            out += braceGroup(code, i);
            // Nested groups are copied by the recursive call, and the index jumps past them so
            // their characters are not copied twice.
            i = matchingBrace(code, i);
        } else {
            out += code[i];
        }
    }
    return out + "}";
}

// The index of the statement's "=" that starts an initialiser (outside brackets, not part of a
// comparison or an operator's name), or npos.
size_t initialiserAt(const std::string& statement) {
    int depth = 0;
    for (size_t i = 0; i < statement.size(); ++i) {
        char c = statement[i];
        if (c == '(' || c == '[' || c == '{') ++depth;
        if (c == ')' || c == ']' || c == '}') --depth;
        if (c != '=' || depth != 0) continue;
        char before = i > 0 ? statement[i - 1] : ' ';
        char after = i + 1 < statement.size() ? statement[i + 1] : ' ';
        // Skips "==", "!=", "<=" and ">=": in "a == b" the first "=" has "=" after it and the
        // second has "=" before it.
        if (after == '=' || std::string("=!<>").find(before) != std::string::npos) continue;
        size_t k = statement.find_last_not_of(" \t\n=", i);
        // Blanks and "=" are stepped over backwards, so "operator=" and "operator ==" are not
        // taken for an initialiser.
        if (k != std::string::npos && wordBefore(statement, k + 1) == "operator") continue;
        return i;
    }
    return std::string::npos;
}

// Whether the text calls something: a "(" after a name, a closing bracket or a template's ">".
bool callsSomething(const std::string& text) {
    static const char* const kNotCalls[] = {"sizeof", "alignof", "decltype", "noexcept", "typeid"};
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '(') continue;
        size_t k = text.find_last_not_of(" \t\n", i == 0 ? 0 : i - 1);
        if (k == std::string::npos || i == 0) continue;
        char c = text[k];
        // "f()()", "T{}()" and "make<int>()" all count as calls.
        if (c == ')' || c == '}' || c == '>') return true;
        if (!isWordChar(c)) continue;
        std::string word = wordBefore(text, k + 1);
        // A "(" after sizeof, alignof, decltype, noexcept or typeid is not a call, so "sizeof(int)
        // * 2" calls nothing, while a functional cast such as "std::string(\"x\")" does count.
        if (std::none_of(std::begin(kNotCalls), std::end(kNotCalls), [&](const char* w) { return word == w; })) {
            return true;
        }
    }
    return false;
}

// Drops a leading "template <...>".
std::string withoutTemplateHead(const std::string& statement) {
    if (!startsWithWord(statement, "template")) return statement;
    size_t open = statement.find('<');
    if (open == std::string::npos) return statement;
    int depth = 0;
    // The angle brackets are balanced character by character, so in "template <class U =
    // std::vector<T>> T v = ..." the ">>" closes both levels and the head ends there.
    for (size_t i = open; i < statement.size(); ++i) {
        if (statement[i] == '<') ++depth;
        if (statement[i] == '>' && --depth == 0) return trimmed(statement.substr(i + 1));
    }
    return statement;
}

// line is the line of the statement's first non-blank character; text is trimmed.
struct Statement {
    int line;
    std::string text;
};

// The declarations at namespace scope, each up to its ";", with the brace groups of their
// initialisers; function bodies and class bodies are passed over.
std::vector<Statement> namespaceStatements(const std::string& code) {
    std::vector<Statement> out;
    std::string statement;
    int line = 1, statementLine = 1;
    for (size_t i = 0; i < code.size(); ++i) {
        char c = code[i];
        // Newlines outside skipped brace groups are counted here; those inside a group are added
        // in one step when the group is jumped over.
        if (c == '\n') ++line;
        if (c == ';' || c == '}') {
            // A "}" here closes a namespace.
            if (c == ';' && !trimmed(statement).empty()) out.push_back({statementLine, trimmed(statement)});
            statement.clear();
            continue;
        }
        if (c == '{') {
            // The template head is dropped first, so "template <class T> struct S {" is classed by
            // "struct S".
            std::string head = withoutTemplateHead(trimmed(statement));
            // namespace X {, inline namespace X {, extern "C" {
            bool namespaceBlock = (startsWithWord(head, "namespace") || startsWithWord(head, "extern") ||
                                   (startsWithWord(head, "inline") && hasWord(head, "namespace"))) &&
                                  head.find('(') == std::string::npos && initialiserAt(head) == std::string::npos;
            // A namespace or extern "C" block is entered rather than skipped, so the declarations
            // inside it are read as namespace scope too.
            if (namespaceBlock) {
                statement.clear();
                continue;
            }
            size_t close = matchingBrace(code, i);
            bool initialiser = initialiserAt(head) != std::string::npos;
            size_t typeWord = std::string::npos;
            for (const char* word : {"class", "struct", "union", "enum"}) {
                if (hasWord(head, word)) typeWord = std::min(typeWord, head.find(word));
            }
            // The type keyword has to come before any "(", so "struct S {" is a type while a
            // function returning "struct S" by name is not; find returning npos makes a head with
            // no "(" pass.
            bool type = !initialiser && typeWord != std::string::npos && typeWord < head.find('(');
            bool memberInit = !initialiser && !type && !head.empty() && isWordChar(head.back()) &&
                              head.find(") :") != std::string::npos;
            bool function = !initialiser && !type && !memberInit && head.find('(') != std::string::npos;
            if (function) {
                // A function's body is skipped and its head dropped, so functions never become
                // statements.
                statement.clear();
            } else {
                // Initialiser braces are kept, with their lambda bodies emptied, so that
                // callsSomething can look for calls inside them.
                statement += type || memberInit ? std::string("{}") : braceGroup(code, i);
            }
            line += static_cast<int>(
                std::count(code.begin() + static_cast<long>(i), code.begin() + static_cast<long>(close), '\n'));
            i = close;
            continue;
        }
        // statementLine is set at the first non-blank character, so a statement spread over lines
        // reports the line where it starts.
        if (trimmed(statement).empty() && !std::isspace(static_cast<unsigned char>(c))) statementLine = line;
        statement += c;
    }
    return out;
}

}  // namespace

std::vector<Unit> readUnits(const fs::path& table) {
    std::ifstream in(table);
    // An unreadable table throws rather than yielding no units, since no units would put every
    // file outside every unit.
    if (!in) throw std::runtime_error("cannot read " + table.string());
    std::vector<Unit> units;
    std::string line;
    while (std::getline(in, line)) {
        // "#" starts a comment, so "core util/ net/socket  # base" gives unit "core" with entries
        // "util/" and "net/socket".
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        Unit unit;
        if (!(words >> unit.name)) continue;
        for (std::string entry; words >> entry;) unit.entries.push_back(entry);
        // A unit with a name but no entries throws; a blank or comment-only line is skipped.
        if (unit.entries.empty()) throw std::runtime_error("unit " + unit.name + " holds nothing");
        // Units keep the table's order, and their index is their rank in chainViolations.
        units.push_back(std::move(unit));
    }
    return units;
}

int unitOf(const std::vector<Unit>& units, const std::string& relative) {
    int best = -1;
    size_t bestLength = 0;
    std::string name = stem(relative);
    for (size_t i = 0; i < units.size(); ++i) {
        for (const auto& entry : units[i].entries) {
            bool folder = !entry.empty() && entry.back() == '/';
            // The folder entry keeps its "/", so "net/" matches "net/x.h" but not "network/x.h".
            bool matches = folder ? relative.compare(0, entry.size(), entry) == 0 : name == entry;
            // A file named on its own outranks its folder.
            size_t strength = folder ? entry.size() : std::string::npos;
            if (matches && (best < 0 || strength > bestLength)) {
                best = static_cast<int>(i);
                bestLength = strength;
            }
        }
    }
    return best;
}

std::vector<std::string> chainViolations(const fs::path& sourceRoot, const std::vector<Unit>& units) {
    std::vector<std::string> found;
    const fs::path sdk = sourceRoot / "sdk";
    for (const auto& file : sourcesUnder(sdk)) {
        std::string relative = fs::relative(file, sdk).generic_string();
        int own = unitOf(units, relative);
        if (own < 0) {
            found.push_back("sdk/" + relative + ": in no unit of sdk/layers.txt");
            continue;
        }
        for (const auto& [number, target] : quotedIncludes(file)) {
            std::string where = "sdk/" + relative + ":" + std::to_string(number) + ": ";
            if (target.rfind("app/", 0) == 0) {
                found.push_back(where + "includes the program (" + target + ")");
                continue;
            }
            // Quoted includes outside "sdk/" and "app/", such as platform headers, are not ranked.
            if (target.rfind("sdk/", 0) != 0) continue;
            std::string included = target.substr(4);
            // The target's existence is checked relative to the sdk folder, after its "sdk/"
            // prefix is cut.
            if (!fs::exists(sdk / included)) {
                found.push_back(where + "includes " + target + ", which is not there");
                continue;
            }
            int theirs = unitOf(units, included);
            // Including a file of a unit listed later in the table is the violation; the same unit
            // or an earlier one is allowed.
            if (theirs > own) {
                found.push_back(where + units[own].name + " includes " + target + " of " +
                                (theirs < 0 ? std::string("no unit") : units[theirs].name) + ", a higher unit");
            }
        }
    }
    return found;
}

std::vector<std::string> emptyEntries(const fs::path& sourceRoot, const std::vector<Unit>& units) {
    std::vector<std::string> relatives;
    for (const auto& file : sourcesUnder(sourceRoot / "sdk")) {
        relatives.push_back(fs::relative(file, sourceRoot / "sdk").generic_string());
    }
    std::vector<std::string> empty;
    for (const auto& unit : units) {
        for (const auto& entry : unit.entries) {
            // Entries from readUnits are never empty, since stream extraction never yields an
            // empty word, so back() has a character to read.
            bool folder = entry.back() == '/';
            bool any = std::any_of(relatives.begin(), relatives.end(), [&](const std::string& r) {
                return folder ? r.compare(0, entry.size(), entry) == 0 : stem(r) == entry;
            });
            // An entry that matches no file under sdk is reported as "unit: entry".
            if (!any) empty.push_back(unit.name + ": " + entry);
        }
    }
    return empty;
}

std::vector<std::string> platformNamingProgram(const fs::path& sourceRoot, const std::vector<std::string>& names) {
    std::vector<std::string> found;
    const fs::path platform = sourceRoot / "platform";
    for (const auto& file : sourcesUnder(platform)) {
        std::string relative = "platform/" + fs::relative(file, platform).generic_string();
        for (const auto& [number, target] : quotedIncludes(file)) {
            if (target.rfind("sdk/", 0) == 0 || target.rfind("app/", 0) == 0) {
                found.push_back(relative + ":" + std::to_string(number) + ": includes " + target);
            }
        }
        std::ifstream in(file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::string text = lower(line);
            for (const auto& name : names) {
                // The match is a case-insensitive substring anywhere in the line, comments
                // included, so a name also flags longer words that contain it; empty names are
                // ignored.
                if (!name.empty() && text.find(lower(name)) != std::string::npos) {
                    found.push_back(relative + ":" + std::to_string(number) + ": names \"" + name + "\"");
                }
            }
        }
    }
    return found;
}

std::vector<std::string> jsonReadsOutside(const fs::path& sourceRoot, const std::string& reader) {
    static const char* const kReads[] = {"json::parse(",     "json::accept(",       "sax_parse(",
                                         "json::from_cbor(", "json::from_msgpack(", "json::from_ubjson(",
                                         "json::from_bson(", "json::from_bjdata("};
    std::vector<std::string> found;
    for (const char* top : {"platform", "sdk", "app"}) {
        for (const auto& file : sourcesUnder(sourceRoot / top)) {
            std::string relative = fs::relative(file, sourceRoot).generic_string();
            // reader is compared with the path relative to sourceRoot, such as
            // "sdk/json/Reader.cpp", so only that one file may parse.
            if (relative == reader) continue;
            std::ifstream in(file);
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                for (const char* read : kReads) {
                    // The raw line is searched, so a commented-out call is reported too, once for
                    // each kind of read on the line.
                    if (line.find(read) != std::string::npos) {
                        found.push_back(relative + ":" + std::to_string(number) + ": " + read);
                    }
                }
            }
        }
    }
    return found;
}

std::vector<std::string> staticInitialisers(const fs::path& sourceRoot) {
    std::vector<std::string> found;
    for (const auto& file : sourcesUnder(sourceRoot / "sdk")) {
        std::ifstream in(file);
        // Comments, literals and preprocessor lines are blanked first, so a "constructor" in a
        // comment or a brace in a string does not count.
        std::string code = codeOnly(std::string(std::istreambuf_iterator<char>(in), {}));
        std::vector<std::pair<long, std::string>> here;
        const std::string attribute = "constructor";
        for (size_t at = code.find(attribute); at != std::string::npos; at = code.find(attribute, at + 1)) {
            // "constructor" has to be a whole word; it counts only after __attribute__ (blanks and
            // parentheses stepped over, as in "__attribute__((constructor))") or right after
            // "gnu::", as in "[[gnu::constructor]]".
            if ((at > 0 && isWordChar(code[at - 1])) || isWordChar(code[at + attribute.size()])) continue;
            size_t k = code.find_last_not_of(" \t\n(", at - 1);
            bool gnu = (k != std::string::npos && wordBefore(code, k + 1) == "__attribute__") ||
                       (at >= 5 && code.compare(at - 5, 5, "gnu::") == 0);
            if (!gnu) continue;
            long line = 1 + std::count(code.begin(), code.begin() + static_cast<long>(at), '\n');
            here.emplace_back(line, "a constructor function runs when the library loads");
        }
        static const char* const kDeclarationsOnly[] = {"using", "typedef", "static_assert", "namespace", "friend"};
        for (const auto& statement : namespaceStatements(code)) {
            std::string text = withoutTemplateHead(statement.text);
            bool declaration = std::any_of(std::begin(kDeclarationsOnly), std::end(kDeclarationsOnly),
                                           [&](const char* word) { return startsWithWord(text, word); });
            // constexpr and constinit variables are initialised at compile time, and the listed
            // declaration kinds run nothing, so they are skipped.
            if (declaration || hasWord(text, "constexpr") || hasWord(text, "constinit")) continue;
            size_t at = initialiserAt(text);
            if (at == std::string::npos) continue;
            std::string value = trimmed(text.substr(at + 1));
            // "= default" and "= delete" are not initialisers; "int n = 3" calls nothing and
            // passes, while "Foo gFoo = build()" is reported.
            if (value == "default" || value == "delete" || !callsSomething(value)) continue;
            // The name is the word just before the "=", so "static Foo gFoo = build()" is reported
            // as gFoo.
            std::string name = wordBefore(text, text.find_last_not_of(" \t\n", at - 1) + 1);
            here.emplace_back(statement.line, name + " runs code when the library loads");
        }
        // The stable sort orders each file's findings by line, so both kinds interleave and, on a
        // shared line, the attribute finding comes first.
        std::stable_sort(here.begin(), here.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::string relative = fs::relative(file, sourceRoot).generic_string();
        for (const auto& [line, what] : here) found.push_back(relative + ":" + std::to_string(line) + ": " + what);
    }
    return found;
}

}  // namespace architecture

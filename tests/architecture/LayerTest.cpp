// The SDK includes only down its chain of units, runs nothing while it loads, and the platform names
// no program: checked over the source tree, and shown to catch each fault in a small tree of its own.
#include <fstream>

#include <gtest/gtest.h>

#include "app/Linux/Identity.h"
#include "tests/architecture/LayerCheck.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace architecture;

// Indents each finding and ends it with a newline, so a failed expectation prints one finding per
// line under its message; an empty list gives an empty string.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines) out += "  " + line + "\n";
    return out;
}

// The names are taken from programIdentity() at run time, so the platform is checked against
// whatever the program's identity currently holds.
std::vector<std::string> programNames() {
    auto identity = programIdentity();
    return {identity.name, identity.dataFolder, identity.archiveTag, identity.environmentPrefix};
}

// The one file allowed to call the JSON library's readers, relative to the source root; the small
// tree below writes a sax_parse call into it to show that it is exempt.
constexpr const char* kJSONReader = "platform/TextEncoding.cpp";

// Parent folders are made first so any nested path can be written into a fresh temporary tree; the
// stream is a temporary, closed at the end of the statement.
void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// Reads the real table and tree; the lower bound on the unit count keeps a table that read as
// almost empty from letting the chain check pass with nothing to compare.
TEST(LayerTest, TheSdkIncludesOnlyDownItsChain) {
    auto units = readUnits(fs::path(testsupport::sourceDir()) / "sdk/layers.txt");
    ASSERT_GE(units.size(), 5u);
    auto violations = chainViolations(testsupport::sourceDir(), units);
    EXPECT_TRUE(violations.empty()) << joined(violations);
    // Entries that match no file are reported apart from chain violations, with their own heading.
    auto stale = emptyEntries(testsupport::sourceDir(), units);
    EXPECT_TRUE(stale.empty()) << "rows that name no file:\n" << joined(stale);
}

TEST(LayerTest, ThePlatformNamesNoProgram) {
    auto found = platformNamingProgram(testsupport::sourceDir(), programNames());
    EXPECT_TRUE(found.empty()) << joined(found);
}

TEST(LayerTest, TheUnitOfAFileIsItsMostSpecificEntry) {
    // The file entry "Tool/VLLog" sits inside the folder entry "Tool/" and wins for VLLog.h and
    // VLLog.cpp, but not for VLLogger.h; a subfolder file still falls to its folder, and a file
    // under no entry gets -1.
    std::vector<Unit> units = {{"low", {"Tool/"}}, {"mid", {"Tool/VLLog"}}, {"high", {"API/"}}};
    const std::vector<std::pair<std::string, int>> cases = {
        {"Tool/VLTool.h", 0}, {"Tool/VLLog.cpp", 1},  {"Tool/VLLog.h", 1},  {"Tool/VLLogger.h", 0},
        {"API/VLAPI.h", 2},   {"Model/VLUser.h", -1}, {"Tool/Deep/X.h", 0},
    };
    for (const auto& [file, unit] : cases) EXPECT_EQ(unitOf(units, file), unit) << file;
}

// The checks run over a small tree with one fault of each kind, so that a check that cannot fail
// would show here.
TEST(LayerTest, TheChecksFindEachKindOfFault) {
    testsupport::TempDir tree("layer-check");
    fs::path root = tree.path();
    // Units are listed lowest first, so Low/ including High/ is the upward include to catch;
    // Stray/ is in no unit.
    write(root / "sdk/layers.txt", "low Low/\nhigh High/\n");
    // An include within the same unit must give no finding.
    write(root / "sdk/Low/Fine.h", "#include \"sdk/Low/Other.h\"\n");
    write(root / "sdk/Low/Other.h", "#pragma once\n");
    write(root / "sdk/Low/Up.cpp", "#include <map>\n  #  include \"sdk/High/Top.h\"\n");
    write(root / "sdk/High/Top.h", "#include \"sdk/Low/Fine.h\"\n#include \"app/Classes/X.h\"\n");
    write(root / "sdk/High/Gone.cpp", "#include \"sdk/High/Missing.h\"\n");
    write(root / "sdk/Stray/Lost.h", "#pragma once\n");
    write(root / "platform/Paths.cpp",
          "// data under ~/.local/share/tolvaneaircleaner\n#include \"platform/Paths.h\"\n");
    write(root / "platform/Log.cpp", "#include \"sdk/Low/Fine.h\"\n");

    auto units = readUnits(root / "sdk/layers.txt");
    auto violations = chainViolations(root, units);
    // Findings come sorted by path, each with its line, except the stray file, which is reported
    // without one.
    EXPECT_EQ(violations, (std::vector<std::string>{
                              "sdk/High/Gone.cpp:1: includes sdk/High/Missing.h, which is not there",
                              "sdk/High/Top.h:2: includes the program (app/Classes/X.h)",
                              "sdk/Low/Up.cpp:2: low includes sdk/High/Top.h of high, a higher unit",
                              "sdk/Stray/Lost.h: in no unit of sdk/layers.txt",
                          }));

    // In the rewritten table, Low/Nothing matches no file and is reported as "unit: entry"; Stray/
    // now holds a file and is not.
    write(root / "sdk/layers.txt", "low Low/ Low/Nothing\nhigh High/ Stray/\n");
    EXPECT_EQ(emptyEntries(root, readUnits(root / "sdk/layers.txt")), (std::vector<std::string>{"low: Low/Nothing"}));

    // Log.cpp includes the SDK; Paths.cpp's comment names the data folder in lower case and is
    // still found; that one line gives three findings, one for each name matched, while its
    // include of platform/ gives none.
    auto naming = platformNamingProgram(root, programNames());
    EXPECT_EQ(naming, (std::vector<std::string>{
                          "platform/Log.cpp:1: includes sdk/Low/Fine.h",
                          "platform/Paths.cpp:1: names \"TolvaneAirCleaner\"",
                          "platform/Paths.cpp:1: names \"TolvaneAirCleaner\"",
                          "platform/Paths.cpp:1: names \"TOLVANE\"",
                      }));
}

// JSON text from outside nests as deep as its sender likes; one reader refuses what no record has.
TEST(LayerTest, JSONTextIsReadOnlyThroughTheDepthLimitedReader) {
    auto found = jsonReadsOutside(testsupport::sourceDir(), kJSONReader);
    EXPECT_TRUE(found.empty()) << joined(found);

    testsupport::TempDir tree("json-reads");
    fs::path root = tree.path();
    // The reader's own sax_parse call must not be reported.
    write(root / kJSONReader, "return nlohmann::json::sax_parse(text, &tree);\n");
    write(root / "sdk/Tool/Check.cpp", "auto v = nlohmann::json::parse(body, nullptr, false);\n");
    write(root / "app/Classes/Other/Tool.cpp", "// fine\nbool ok = json::accept(text);\n");
    // Other types' parse methods must not match, even one whose name contains JSON.
    write(root / "platform/Plist.cpp", "auto list = PropertyList::parse(xml);\nauto v = VLJSONValue::parse(t);\n");
    // Each finding names the matched call text, not the whole line.
    EXPECT_EQ(jsonReadsOutside(root, kJSONReader), (std::vector<std::string>{
                                                       "sdk/Tool/Check.cpp:1: json::parse(",
                                                       "app/Classes/Other/Tool.cpp:2: json::accept(",
                                                   }));
}

// Code that runs while the library loads is reached by nothing: a static link drops it without a
// word. The SDK's wiring is made by its start-up call instead.
TEST(LayerTest, NothingInTheSdkRunsWhenTheLibraryLoads) {
    auto found = staticInitialisers(testsupport::sourceDir());
    EXPECT_TRUE(found.empty()) << joined(found);

    testsupport::TempDir tree("static-initialisers");
    fs::path root = tree.path();
    // An immediately called lambda in an anonymous namespace and a class static initialised by a
    // call, each reported at the line where its declaration starts.
    write(root / "sdk/API/Hooks.cpp",
          "namespace {\n"
          "[[maybe_unused]] const bool installed = [] {\n"
          "    install();\n"
          "    return true;\n"
          "}();\n"
          "}  // namespace\n"
          "std::vector<int> Registry::all = collect();\n");
    // A declaration split over two lines inside extern "C" is reported at its first line; then a
    // constructor attribute, an inline variable in a named namespace whose initialiser calls
    // version(), and a brace list calling host().
    write(root / "sdk/Tool/Registry.cpp",
          "extern \"C\" {\n"
          "int hook =\n"
          "    registerSelf(\"x\");\n"
          "}\n"
          "__attribute__((constructor)) static void early() { start(); }\n"
          "namespace VLTool { inline const std::string kBanner = std::string(\"x\") + version(); }\n"
          "inline const std::vector<std::string> kHosts = {host()};\n");
    // Lookalikes that must give nothing: a macro body, a constexpr initialiser, calls inside
    // string literals or after //, lambdas stored but not called, a plain constant, function
    // declarations, default arguments, member initialisers, function-local statics, aliases and a
    // raw string.
    write(root / "sdk/Model/Fine.cpp",
          "#include \"sdk/Model/Fine.h\"\n"
          "#define INSTALL const bool y = f();\n"
          "constexpr int kLimit = limitOf(3);\n"
          "const char* const kName = \"x(y)\";  // const bool z = f();\n"
          "const auto handler = [](int x) { return act(x); };\n"
          "const std::vector<Row> kRows = {{\"a\", [](int x) { return act(x); }}};\n"
          "int counter = 0;\n"
          "bool operator==(const A& a, const B& b);\n"
          "void f(int x = g()) { static auto once = start(); }\n"
          "struct Row { int a = make(); };\n"
          "enum class Kind : int { A = 1 };\n"
          "Foo::Foo() : a_(make()), b_{1} {}\n"
          "Foo::~Foo() = default;\n"
          "namespace fs = std::filesystem;\n"
          "using Block = std::function<void(int)>;\n"
          "auto text = R\"(x = f();)\";\n");
    // Sorted by path, then by line; Fine.cpp adds nothing.
    EXPECT_EQ(staticInitialisers(root),
              (std::vector<std::string>{
                  "sdk/API/Hooks.cpp:2: installed runs code when the library loads",
                  "sdk/API/Hooks.cpp:7: all runs code when the library loads",
                  "sdk/Tool/Registry.cpp:2: hook runs code when the library loads",
                  "sdk/Tool/Registry.cpp:5: a constructor function runs when the library loads",
                  "sdk/Tool/Registry.cpp:6: kBanner runs code when the library loads",
                  "sdk/Tool/Registry.cpp:7: kHosts runs code when the library loads",
              }));
}

TEST(LayerTest, AMalformedUnitRowIsRefused) {
    testsupport::TempDir tree("layer-table");
    // The row "lonely" has a unit name and no entry, which readUnits must refuse with
    // std::runtime_error.
    write(fs::path(tree.path()) / "layers.txt", "# comment only\nlonely\n");
    EXPECT_THROW(readUnits(fs::path(tree.path()) / "layers.txt"), std::runtime_error);
}

}  // namespace

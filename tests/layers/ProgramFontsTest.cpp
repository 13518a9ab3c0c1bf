// Every program of the tree that makes a QApplication (the program, the
// configuration programs beside it, the test binaries) registers the font
// substitutes right after it: without them its dialogs' "Tahoma" and
// "MS Sans Serif" come out in a wider family than the one the layouts were
// measured in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

TEST(ProgramFonts, EveryApplicationRegistersTheFontSubstitutes)
{
    const fs::path source = ZK_SOURCE_DIR;
    // A QApplication object made in a function: "QApplication app(argc, argv);".
    const std::regex application(R"(\bQApplication\s+\w+\s*\(\s*argc\b)");
    std::vector<std::string> missing;
    std::size_t programs = 0;
    for (const char* folder : {"shell", "drivers", "tests", "webaddon", "panel", "platform"}) {
        for (const auto& entry : fs::recursive_directory_iterator(source / folder)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".cpp")
                continue;
            std::ifstream file(entry.path());
            std::stringstream text;
            text << file.rdbuf();
            const std::string code = text.str();
            std::smatch found;
            if (!std::regex_search(code, found, application))
                continue;
            ++programs;
            if (code.find("RegisterFontSubstitutes();", found.position(0)) == std::string::npos)
                missing.push_back(fs::relative(entry.path(), source).string());
        }
    }
    EXPECT_GE(programs, 4u);   // the program, the configuration programs, the tests, the browser's test
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}

}   // namespace

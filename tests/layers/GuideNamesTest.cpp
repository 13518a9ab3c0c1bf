// The developer guide (docs/DEVELOPING.md) and the design (docs/DESIGN.md)
// name only what the tree has, so they cannot drift from the code: every path in backticks exists (up to its
// first placeholder, "<name>"), every name in backticks that has a capital or
// an underscore is a word of the sources (a prefix, "FP_" or "TUCL...",
// begins one), and a qualified name ("A::B") is
// written so in the sources or B stands in the header that defines A. Its
// code blocks are held to the same for class names ("T..."), macros
// ("ZK_...") and qualified names, and their included headers exist; the
// made-up maker of the examples ("Acme") is the guide's own. The guide speaks
// in the program's own terms: it cites no outside document.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path GuideSource = ZK_SOURCE_DIR;
const char* const GuidePaths[] = {"docs/DEVELOPING.md", "docs/DESIGN.md"};

std::string GuideReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool GuideWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

std::vector<std::string> GuideWords(const std::string& text)
{
    std::vector<std::string> words;
    for (std::size_t i = 0; i < text.size();) {
        if (!GuideWordChar(text[i])) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < text.size() && GuideWordChar(text[j]))
            ++j;
        // A number ("37990", "0x81") is no name.
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            words.push_back(text.substr(i, j - i));
        i = j;
    }
    return words;
}

bool IsMadeUp(const std::string& text)
{
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.find("acme") != std::string::npos;
}

// The sources the guide may name: code, build files, help sources and
// scripts; not the guide, nor this check, nor any build folder.
struct TTree {
    std::set<std::string> Words;
    std::vector<std::string> Texts;     // every source, for "A::B"
    std::vector<std::string> Headers;   // the headers, for the class that defines A

    TTree()
    {
        for (const auto& top : fs::directory_iterator(GuideSource)) {
            const std::string name = top.path().filename().string();
            if (name == ".git" || name == "docs" || name.rfind("build", 0) == 0)
                continue;
            if (top.is_regular_file()) {
                Add(top.path(), name == "Makefile");
                continue;
            }
            if (!top.is_directory())
                continue;
            for (const auto& entry : fs::recursive_directory_iterator(top.path())) {
                if (!entry.is_regular_file())
                    continue;
                Add(entry.path(), name == "scripts");
            }
        }
    }

    void Add(const fs::path& path, bool script)
    {
        static const std::set<std::string> kinds = {".h", ".cpp", ".txt", ".cmake", ".page", ".part", ".in"};
        const std::string ext = path.extension().string();
        if (!kinds.count(ext) && !(script && ext.empty()))
            return;
        if (fs::relative(path, GuideSource).generic_string() == "tests/layers/GuideNamesTest.cpp")
            return;
        std::string text = GuideReadFile(path);
        for (std::string& word : GuideWords(text))
            Words.insert(std::move(word));
        if (ext == ".h")
            Headers.push_back(text);
        Texts.push_back(std::move(text));
    }

    bool HasWord(const std::string& word) const { return Words.count(word) != 0; }
    // A word of the sources begins so (a file prefix "FP_", a class prefix "TUCL...").
    bool HasPrefix(const std::string& prefix) const
    {
        const auto it = Words.upper_bound(prefix);
        return it != Words.end() && it->rfind(prefix, 0) == 0;
    }

    bool HasQualified(const std::string& owner, const std::string& member) const
    {
        const std::string written = owner + "::" + member;
        for (const std::string& text : Texts)
            if (text.find(written) != std::string::npos)
                return true;
        const std::regex defined("\\b(class|struct)\\s+" + owner + "\\b\\s*[:{]");
        for (const std::string& text : Headers) {
            if (!std::regex_search(text, defined))
                continue;
            for (const std::string& word : GuideWords(text))
                if (word == member)
                    return true;
        }
        return false;
    }
};

const TTree& Tree()
{
    static const TTree tree;
    return tree;
}

struct TGuideText {
    std::vector<std::string> Spans;    // inline code
    std::vector<std::string> Blocks;   // fenced code
};

TGuideText ReadGuide(const char* guidePath)
{
    TGuideText guide;
    std::istringstream lines(GuideReadFile(GuideSource / guidePath));
    std::string line;
    bool inBlock = false;
    std::string block;
    const std::regex span("`([^`]+)`");
    while (std::getline(lines, line)) {
        if (line.rfind("```", 0) == 0) {
            if (inBlock)
                guide.Blocks.push_back(block);
            block.clear();
            inBlock = !inBlock;
            continue;
        }
        if (inBlock) {
            block += line + "\n";
            continue;
        }
        for (auto it = std::sregex_iterator(line.begin(), line.end(), span); it != std::sregex_iterator(); ++it)
            guide.Spans.push_back((*it)[1].str());
    }
    return guide;
}

bool LooksLikePath(const std::string& span)
{
    static const std::regex file(R"(^[\w./<>*-]+\.(h|cpp|md|txt|page|cmake)$)");
    return span.find(' ') == std::string::npos &&
           (span.find('/') != std::string::npos || std::regex_match(span, file));
}

// The path up to its first placeholder exists; "" when it does.
std::string MissingPath(const std::string& span)
{
    std::string path = span;
    if (const std::size_t open = path.find_first_of("<*|"); open != std::string::npos)
        path = path.substr(0, path.rfind('/', open) == std::string::npos ? 0 : path.rfind('/', open));
    if (!path.empty() && path.back() == '/')
        path.pop_back();
    if (path.empty() || fs::exists(GuideSource / path))
        return {};
    return span;
}

// The qualified names of a text, as pairs of neighbours: "A::B::C" gives
// A::B and B::C.
std::vector<std::pair<std::string, std::string>> Qualified(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    const std::regex chain(R"(\b[A-Za-z_]\w*(::[A-Za-z_]\w*)+)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), chain); it != std::sregex_iterator(); ++it) {
        const std::string whole = it->str();
        std::vector<std::string> parts;
        for (std::size_t from = 0;;) {
            const std::size_t at = whole.find("::", from);
            parts.push_back(whole.substr(from, at - from));
            if (at == std::string::npos)
                break;
            from = at + 2;
        }
        for (std::size_t i = 0; i + 1 < parts.size(); ++i)
            if (parts[i] != "std")
                pairs.emplace_back(parts[i], parts[i + 1]);
    }
    return pairs;
}

void CheckQualified(const std::string& text, std::vector<std::string>& missing)
{
    for (const auto& [owner, member] : Qualified(text))
        if (!IsMadeUp(owner) && !Tree().HasQualified(owner, member))
            missing.push_back(owner + "::" + member);
}

class GuideNamesTest : public ::testing::TestWithParam<const char*> {};

TEST_P(GuideNamesTest, EveryPathAndNameInBackticksIsInTheTree)
{
    const char* const GuidePath = GetParam();
    const TGuideText guide = ReadGuide(GuidePath);
    ASSERT_GT(guide.Spans.size(), 20u) << GuidePath << " was not read";
    std::vector<std::string> missing;
    for (const std::string& span : guide.Spans) {
        if (IsMadeUp(span))
            continue;
        if (const std::regex prefix(R"(^(\w+?)(\.\.\.|_)$)"); std::regex_match(span, prefix)) {
            const std::string begin = span.substr(0, span.find("..."));
            if (!Tree().HasPrefix(begin))
                missing.push_back(span);
            continue;
        }
        if (LooksLikePath(span)) {
            if (const std::string gone = MissingPath(span); !gone.empty())
                missing.push_back(gone);
            continue;
        }
        for (const std::string& word : GuideWords(span)) {
            const bool named = word.find('_') != std::string::npos ||
                               std::any_of(word.begin(), word.end(), [](unsigned char c) { return std::isupper(c); });
            if (named && !Tree().HasWord(word))
                missing.push_back(word + " (in `" + span + "`)");
        }
        CheckQualified(span, missing);
    }
    EXPECT_TRUE(missing.empty()) << "named by " << GuidePath << ", not in the tree:\n"
                                 << [&] {
                                        std::string list;
                                        for (const std::string& name : missing)
                                            list += "  " + name + "\n";
                                        return list;
                                    }();
}

TEST_P(GuideNamesTest, TheExamplesUseTheTreesClassesMacrosAndHeaders)
{
    const char* const GuidePath = GetParam();
    const TGuideText guide = ReadGuide(GuidePath);
    const std::regex include(R"re(#include "([^"]+)")re");
    std::vector<std::string> missing;
    for (const std::string& block : guide.Blocks) {
        for (const std::string& word : GuideWords(block)) {
            const bool className = word.size() > 2 && word[0] == 'T' && std::isupper(static_cast<unsigned char>(word[1]));
            if ((className || word.rfind("ZK_", 0) == 0) && !IsMadeUp(word) && !Tree().HasWord(word))
                missing.push_back(word);
        }
        // A block that begins with its file's path includes beside that file too.
        fs::path beside;
        if (block.rfind("// ", 0) == 0)
            beside = fs::path(block.substr(3, block.find('\n') - 3)).parent_path();
        for (auto it = std::sregex_iterator(block.begin(), block.end(), include); it != std::sregex_iterator(); ++it) {
            const std::string header = (*it)[1].str();
            const bool found = fs::exists(GuideSource / header) || fs::exists(GuideSource / "tests" / header) ||
                               (!beside.empty() && fs::exists(GuideSource / beside / header));
            if (!IsMadeUp(header) && !found)
                missing.push_back(header);
        }
        CheckQualified(block, missing);
    }
    std::string list;
    for (const std::string& name : missing)
        list += "  " + name + "\n";
    EXPECT_TRUE(missing.empty()) << "in the code of " << GuidePath << ", not in the tree:\n" << list;
}

INSTANTIATE_TEST_SUITE_P(Docs, GuideNamesTest, ::testing::ValuesIn(GuidePaths),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return fs::path(info.param).stem().string();
                         });

} // namespace

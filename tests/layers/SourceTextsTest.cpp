// The encoding of every text literal in the tree. Sources are UTF-8 and the
// program's texts Windows-1252, so a literal holding a character beyond ASCII
// (written as it reads, or as the escaped bytes of a UTF-8 sequence) must say
// which it is: "..."_ansi converts it while compiling, "..."_utf8 keeps it for
// a consumer that decodes UTF-8. A literal without either reached AnsiString
// as UTF-8 bytes before ("AUFWÃ„RTS" in a dialog). u8/u/U/L literals and
// QStringLiteral("...") are Unicode already.
#include "platform/Utf8Literal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path Source = ZK_SOURCE_DIR;

bool IsWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// One string literal: where it starts (with its prefix), its text between the
// quotes (escapes as written) and its prefix and suffix.
struct TLiteral {
    std::size_t Start = 0;
    std::string Prefix, Body, Suffix;
};

// A run of adjacent literals, which the compiler joins into one, and the two
// tokens before it.
struct TChain {
    std::vector<TLiteral> Parts;
    std::string Before;
};

// Splits C++ text into literal chains; skips comments, character literals
// and #include lines. Enough of the language for this tree's sources.
std::vector<TChain> LiteralChains(const std::string& text)
{
    std::vector<TChain> chains;
    std::vector<std::string> tokens;   // the tokens since the last chain
    bool inChain = false;
    const std::size_t n = text.size();
    std::size_t i = 0;
    const auto closeChain = [&] {
        inChain = false;
        tokens.clear();
    };
    while (i < n) {
        const char c = text[i];
        if (text.compare(i, 2, "//") == 0) {
            i = text.find('\n', i);
            i = i == std::string::npos ? n : i;
            continue;
        }
        if (text.compare(i, 2, "/*") == 0) {
            i = text.find("*/", i + 2);
            i = i == std::string::npos ? n : i + 2;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (c == '#' && text.compare(i, 8, "#include") == 0) {
            i = text.find('\n', i);
            i = i == std::string::npos ? n : i;
            continue;
        }
        if (c == '\'' && i > 0 && std::isalnum(static_cast<unsigned char>(text[i - 1]))) {
            ++i;   // a digit separator
            continue;
        }
        if (c == '\'') {
            std::size_t j = i + 1;
            while (j < n && text[j] != '\'' && text[j] != '\n')
                j += text[j] == '\\' ? 2 : 1;
            if (inChain)
                closeChain();
            tokens.push_back("''");
            i = j + 1;
            continue;
        }
        if (IsWordChar(c)) {
            std::size_t j = i;
            while (j < n && IsWordChar(text[j]))
                ++j;
            const std::string word = text.substr(i, j - i);
            static const std::regex prefix("(u8|u|U|L)?R?");
            if (j < n && text[j] == '"' && std::regex_match(word, prefix)) {
                i = j;   // the literal below takes the prefix
                continue;
            }
            if (j < n && text[j] == '\'' && std::regex_match(word, prefix) && word.find('R') == std::string::npos) {
                i = j + 1;   // a prefixed character literal
                while (i < n && text[i] != '\'' && text[i] != '\n')
                    i += text[i] == '\\' ? 2 : 1;
                ++i;
                continue;
            }
            if (inChain)
                closeChain();
            tokens.push_back(word);
            i = j;
            continue;
        }
        if (c == '"') {
            std::size_t k = i;
            while (k > 0 && IsWordChar(text[k - 1]))
                --k;
            TLiteral literal{k, text.substr(k, i - k), {}, {}};
            std::size_t end = 0;
            if (!literal.Prefix.empty() && literal.Prefix.back() == 'R') {
                const std::size_t open = text.find('(', i);
                const std::string close = ")" + text.substr(i + 1, open - i - 1) + "\"";
                const std::size_t j = text.find(close, open);
                literal.Body = text.substr(open + 1, j - open - 1);
                end = j + close.size();
            } else {
                std::size_t j = i + 1;
                while (j < n && text[j] != '"')
                    j += text[j] == '\\' ? 2 : 1;
                literal.Body = text.substr(i + 1, j - i - 1);
                end = j + 1;
            }
            std::size_t s = end;
            while (s < n && IsWordChar(text[s]))
                ++s;
            literal.Suffix = text.substr(end, s - end);
            if (!inChain) {
                chains.push_back({{}, tokens.size() >= 2 ? tokens[tokens.size() - 2] + tokens.back() : ""});
                inChain = true;
            }
            chains.back().Parts.push_back(literal);
            i = s;
            continue;
        }
        if (inChain)
            closeChain();
        tokens.emplace_back(1, c);
        ++i;
    }
    return chains;
}

// A character beyond ASCII: a byte of one as written, or a whole UTF-8
// sequence spelled with \x escapes (a lone "\xE4" is a Windows-1252 byte).
bool HoldsNonAscii(const std::string& body)
{
    static const std::regex escapedUtf8(R"(\\x[cCdD][0-9a-fA-F]\\x[89abAB][0-9a-fA-F])"
                                        R"(|\\x[eE][0-9a-fA-F](\\x[89abAB][0-9a-fA-F]){2})"
                                        R"(|\\x[fF][0-4](\\x[89abAB][0-9a-fA-F]){3})");
    for (char c : body)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return std::regex_search(body, escapedUtf8);
}

// Whether a chain says what its text is.
bool Marked(const TChain& chain)
{
    if (chain.Before == "QStringLiteral(")
        return true;
    for (const TLiteral& part : chain.Parts) {
        if (part.Suffix == "_ansi" || part.Suffix == "_utf8")
            return true;
        std::string prefix = part.Prefix;
        if (!prefix.empty() && prefix.back() == 'R')
            prefix.pop_back();
        if (!prefix.empty())
            return true;
    }
    return false;
}

std::vector<std::string> UnmarkedLiterals(const std::string& text)
{
    std::vector<std::string> found;
    for (const TChain& chain : LiteralChains(text)) {
        bool nonAscii = false;
        for (const TLiteral& part : chain.Parts)
            nonAscii = nonAscii || HoldsNonAscii(part.Body);
        if (!nonAscii || Marked(chain))
            continue;
        const std::size_t start = chain.Parts.front().Start;
        const auto line = 1 + std::count(text.begin(), text.begin() + std::ptrdiff_t(start), '\n');
        found.push_back(std::to_string(line) + ": \"" + chain.Parts.front().Body + "\"");
    }
    return found;
}

} // namespace

// The scanner itself on the forms the tree uses.
TEST(SourceTextsTest, ScannerTellsMarkedFromUnmarkedLiterals)
{
    const struct {
        const char* Text;
        std::size_t Unmarked;
    } cases[] = {
        {R"(AnsiString a = "Zähler";)"_utf8, 1},
        {R"(AnsiString a = "Zähler"_ansi;)"_utf8, 0},
        {R"(q = QString::fromUtf8("Zähler"_utf8);)"_utf8, 0},
        {R"(f("Z\xC3\xA4hler");)"_utf8, 1},                     // UTF-8 spelled as escapes
        {R"(f("K\xE4" "fer");)", 0},                             // a Windows-1252 byte
        {R"(f("\xE4\x80\x00z");)", 0},                           // bytes, no whole UTF-8 sequence
        {R"(f("Mit " "Ä" "rger"_ansi);)"_utf8, 0},                // one suffix marks the joined literal
        {R"(f("Mit " "Ä" "rger", "Ö");)"_utf8, 2},
        {R"(q = QStringLiteral("Mise à jour");)"_utf8, 0},
        {R"-(q = u"Ä"; r = u8"Ä"; s = L"Ä"; t = R"x(Ä)x"_utf8;)-"_utf8, 0},
        {R"-(const char* s = R"x(Ä)x";)-"_utf8, 1},
        {"// Zähler \"Ä\"\n/* \"Ö\" */ char c = '\"'; f(\"ok\");"_utf8, 0},
        {R"(x = 1'000; c = u'x'; f("Ä");)"_utf8, 1},              // a digit separator is no character literal
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnmarkedLiterals(c.Text).size(), c.Unmarked) << c.Text;
}

TEST(SourceTextsTest, EveryNonAsciiLiteralSaysItsEncoding)
{
    std::string report;
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(Source)) {
        const fs::path relative = fs::relative(entry.path(), Source);
        const std::string top = relative.begin()->string();
        if (top.starts_with(".") || top.starts_with("build") || !entry.is_regular_file())
            continue;
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h")
            continue;
        ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        for (const std::string& hit : UnmarkedLiterals(text.str()))
            report += relative.generic_string() + ":" + hit + "\n";
    }
    EXPECT_GT(files, 500u);
    EXPECT_TRUE(report.empty()) << "literals with text beyond ASCII and no _ansi or _utf8:\n" << report;
}

// Numbers in a correction file as the editors and sheets on Linux write
// them: a file saved as UTF-8 carries the minus sign, the no-break spaces
// between groups and other scripts' digits as their UTF-8 bytes, and each
// pair is the one the same texts typed into the table's edits give.
#include "components/analog/Korrekturwerte.h"
#include "engine/Publics.h"
#include "platform/AnsiText.h"
#include "platform/Utf8Literal.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<Extended, Extended>>;

TEST(CorrectionFileNumbers, AFileReadsAsItsTextsTypedIntoTheEdits)
{
    const struct {
        const char* Bytes;
        Pairs Expected;
    } cases[] = {
        // UTF-8, as text editors and spreadsheets here save it
        {"\u2212" "5;10\n1;20\n"_utf8, {{-5, 10}, {1, 20}}},                  // the minus sign
        {"0;0\n1\u00A0" "234;5\n"_utf8, {{0, 0}, {1234, 5}}},                 // a no-break space between groups
        {"0;0\n1\u202F" "234,5;" "\u2013" "7\n"_utf8, {{0, 0}, {1234.5L, -7}}}, // the narrow one, an en dash
        {"\u0661\u0662;\u0663\n\u06F4;\u06F5\n"_utf8, {{4, 5}, {12, 3}}},      // Arabic-Indic and Persian digits
        {"\xEF\xBB\xBF" "Eingang;Ausgang\n2;\u2212" "20\n"_utf8, {{0, 0}, {2, -20}}}, // a byte order mark and a header
        // Windows-1252, as the files of earlier versions were written
        {"\x96" "5;10\n1\xA0" "234;5\n", {{-5, 10}, {1234, 5}}},
        {"x=2,5 V;y=-1.25e1\n0;0\n", {{0, 0}, {2.5L, -12.5L}}},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        const QString path = dir.filePath("werte.csv");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.Bytes);
        file.close();
        AnsiString reason;
        const auto imported = ImportCorrectionFile(QStringToAnsi(path), reason);
        ASSERT_TRUE(imported) << c.Bytes;
        Pairs pairs;
        for (const TKorrekturwert& p : imported->Pairs())
            pairs.emplace_back(p.Input, p.Output);
        EXPECT_EQ(pairs, c.Expected) << c.Bytes;
    }
}

} // namespace

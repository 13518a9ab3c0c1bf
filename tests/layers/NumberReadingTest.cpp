// Every number a user types or a text gives is read by the one reader
// (platform/NumberText.h: ReadTypedNumber and its forms; engine/Publics.h:
// ParseValueText, StrToValue, ReadValueText), so the same text is the same
// number, or the same refusal, wherever it is typed. This finds every other
// conversion of a text to a number in the program's sources. What reads no
// user's text (a file format, a device's reply, the system's own files, a
// value the program wrote itself) is named below with why; a new reading
// goes through the reader or earns its own line here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path Source = ZK_SOURCE_DIR;

// The folders of the program and its add-on; tests, benchmarks and the
// build-time tools are no part of what a user runs.
const char* const ProgramFolders[] = {"platform", "ui", "engine", "dialogs", "components", "panel",
                                      "hardware", "drivers", "project", "shell", "webaddon"};

// The reader itself.
const std::set<std::string> ReaderFiles{"platform/NumberText.cpp", "engine/Publics.cpp"};

// Conversions of a text to a number.
const std::regex Conversion(
    R"((\.|->)(toInt|toUInt|toLong|toULong|toLongLong|toULongLong|toShort|toUShort|toFloat|toDouble|toReal)\s*\()"
    R"(|&\w+::(toInt|toUInt|toLong|toULong|toLongLong|toULongLong|toShort|toUShort|toFloat|toDouble|toReal)\b)"
    // A variant's value of a number type converts a text it holds.
    R"(|(\.|->)value<\s*(int|unsigned|uint|long|ulong|short|double|float|qreal|q(u)?int\d*|Integer|Extended)\s*>\s*\()"
    R"(|\b(std::)?sto(i|l|ul|ll|ull|f|d|ld)\s*\()"
    R"(|\b(strto(l|ul|ll|ull|d|f|ld|imax|umax)|wcsto(l|ul|ll|ull|d|f|ld))(_l)?\s*\()"
    R"(|\b(atoi|atol|atoll|atof)\s*\()"
    R"(|\b(sscanf|scanf|fscanf|vsscanf|swscanf)\s*\()"
    R"(|\bfrom_chars\s*\()"
    // A string stream reads a number with ">>" on a later line: its
    // declaration is the conversion.
    R"(|\bw?(i)?stringstream\b|\bQTextStream\b[^;]*>>)"
    // A statement of extractions alone ("in >> value;") reads from a stream
    // declared elsewhere: a QTextStream, a file stream, the standard input.
    R"(|^\s*[A-Za-z_]\w*(\s*>>\s*[A-Za-z_][\w.\[\]]*)+\s*;)");
// A value the program stored in a widget itself (item data, a property) is
// a number already, no text; a cell's edit or display text and a widget's
// "text" are what the user typed.
const std::regex StoredVariant(
    R"(\b(data|itemData|property)\([^()]*\)\s*\.(to(Int|UInt|LongLong|Double|Real)|value<[^<>]*>)\s*\()");
const std::regex TypedVariant(
    R"(\b(data|itemData|property)\(\s*(Qt::(EditRole|DisplayRole)|"text")\s*\))");

// A stored value read beside a text on one line hides no conversion of the
// text: only the stored reads are left out.
bool IsConversion(const std::string& code)
{
    if (!std::regex_search(code, Conversion))
        return false;
    return std::regex_search(code, TypedVariant)
        || std::regex_search(std::regex_replace(code, StoredVariant, ""), Conversion);
}

struct TAllowed {
    const char* File;
    const char* Fragment;   // a part of the line
    const char* Why;
};

const TAllowed Allowed[] = {
    {"ui/controls/UCLSysInfo.cpp", "toLongLong(&ok)", "a /proc/meminfo line, the system's file"},
    {"ui/controls/UCLSysInfo.cpp", "parts.value(index).toInt()", "a /proc version field, the system's file"},
    {"ui/controls/UCLSysInfo.cpp", "readAll().trimmed().toInt()", "a sysfs brightness file"},
    {"ui/controls/UCLImageListBox.cpp", "toInt(&ok, 10)", "the image index the program writes after an item's delimiter"},
    {"ui/controls/UCLIniCtrl.cpp", "from_chars", "the length of a stored 6-bit text, a file format"},
    {"platform/Printing.cpp", "toLongLong(&ok)", "the cross-reference offset of a PDF file"},
    {"platform/StartedWindows.cpp", "sscanf", "/proc/<pid>/stat, the system's file"},
    {"platform/CpuUsage.cpp", "strtoull", "/proc/stat, the system's file"},
    {"platform/SafeSave.cpp", "toLong(&ok)", "the process number in a lock file the program wrote"},
    {"platform/PortIO.cpp", "toInt() < b.mid(7).toInt()", "tty device names of the system"},
    {"platform/PortIO.cpp", "toInt(&numbered)", "tty device names of the system"},
    {"platform/PortIO.cpp", "toUInt(&ok)", "/proc/tty/driver lines, the system's file"},
    {"platform/PortIO.cpp", "toULongLong(&ok, 16)", "/proc/bus/input capability masks, the system's file"},
    {"platform/IniFile.cpp", "from_chars(s.data()", "a stored integer of an INI file, written with ASCII digits"},
    {"platform/IniFile.cpp", "from_chars(t.data()", "a stored number of an INI file, written with ASCII digits"},
    {"engine/StateKeys.cpp", "from_chars", "the number in a run-state file's key"},
    {"dialogs/ColorChooser.cpp", "toUInt(&ok, 16)", "a colour of the custom colours file"},
    {"components/analog/Formel_Berechnung.cpp", "strtold_l(number.c_str()", "a number literal of the formula language, ASCII by its grammar"},
    {"components/analog/Formel_Berechnung.cpp", "std::atoi(p + 1)", "the exponent of a text to_chars just wrote"},
    {"components/analog/Formel_Berechnung.cpp", "strtold_l(text, nullptr", "a text to_chars just wrote"},
    {"hardware/framework/DLG_Hardware.cpp", "from_chars", "a device row's stored index"},
    {"hardware/framework/SnmpMessage.cpp", "from_chars", "a dotted part of an SNMP object identifier, the protocol's name"},
    {"hardware/framework/IO_Port.cpp", "strtol", "the version mark of a stored port text"},
    {"panel/elements/FP_Tabelle.cpp", "toLong(&number)", "the process number in a hand-off folder's name the program made"},
    {"panel/elements/FP_Auswahlliste.cpp", "from_chars", "an option value of the program's own web form"},
    {"panel/framework/WebThread.cpp", "from_chars", "a field of the web add-on's request"},
    {"panel/instruments/FP_SchaltUhr.cpp", "from_chars", "an option value of the program's own web form"},
    {"panel/instruments/FP_WochenSchaltuhr.cpp", "from_chars", "a part of the switching-times text of the program's own web form"},
    {"panel/instruments/GraphFile.cpp", "strtold_l", "a number of the recorder's data file"},
    {"webaddon/HttpRequest.cpp", "from_chars(value.data()", "an HTTP Content-Length header"},
    {"webaddon/HttpRequest.cpp", "from_chars(text.data()", "a number of an HTTP request line"},
    {"drivers/instruments/MM_MeterText.cpp", "from_chars", "a meter's reply, digits by its protocol"},
    {"drivers/instruments/MM_Multimeter.cpp", "from_chars", "a meter's reply, digits by its protocol"},
    {"drivers/vendors/etdl/IO_ETDL.cpp", "from_chars", "a logger's reply, digits by its protocol"},
    {"drivers/vendors/common/IO_SerialMeters.cpp", "from_chars", "a meter's reply field, digits by its protocol"},
    {"drivers/vendors/pollin/IO_Pollin_AVR_NET_IO.cpp", "from_chars", "the board's reply, digits by its protocol"},
};

// The program's lines that convert a text to a number, outside the reader,
// as "file:line: text"; comments are left out.
std::vector<std::pair<std::string, std::string>> Conversions()
{
    std::vector<std::pair<std::string, std::string>> found;
    for (const char* folder : ProgramFolders) {
        for (const auto& entry : fs::recursive_directory_iterator(Source / folder)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h"))
                continue;
            const std::string relative = fs::relative(entry.path(), Source).generic_string();
            if (ReaderFiles.count(relative))
                continue;
            std::ifstream in(entry.path());
            std::string line;
            bool inComment = false;
            for (int number = 1; std::getline(in, line); ++number) {
                std::string code;
                for (std::size_t i = 0; i < line.size(); ++i) {
                    if (inComment) {
                        if (line.compare(i, 2, "*/") == 0) {
                            inComment = false;
                            ++i;
                        }
                    } else if (line.compare(i, 2, "/*") == 0) {
                        inComment = true;
                        ++i;
                    } else if (line.compare(i, 2, "//") == 0) {
                        break;
                    } else {
                        code += line[i];
                    }
                }
                if (IsConversion(code))
                    found.emplace_back(relative, std::to_string(number) + ": " + code);
            }
        }
    }
    return found;
}

// The lines no entry of Allowed names, one a line; each entry names one line,
// so a second reading beside an allowed one in the same file is found too.
std::string NotAllowed(const std::vector<std::pair<std::string, std::string>>& conversions, std::vector<bool>& used)
{
    std::string report;
    for (const auto& [file, line] : conversions) {
        bool allowed = false;
        for (std::size_t k = 0; k < std::size(Allowed) && !allowed; ++k)
            if (!used[k] && file == Allowed[k].File && line.find(Allowed[k].Fragment) != std::string::npos) {
                used[k] = true;
                allowed = true;
            }
        if (!allowed)
            report += file + ":" + line + "\n";
    }
    return report;
}

TEST(NumberReadingTest, NoTextBecomesANumberOutsideTheReader)
{
    std::vector<bool> used(std::size(Allowed), false);
    const auto conversions = Conversions();
    const std::string report = NotAllowed(conversions, used);
    EXPECT_TRUE(report.empty()) << "numbers read outside the reader (ReadTypedNumber, ReadTypedWhole, "
                                   "ReadTypedDigits, StrToValue), or a reason to add to Allowed:\n"
                                << report;
    // A line that names no conversion any more goes, so the list stays the
    // program's own.
    for (std::size_t k = 0; k < std::size(Allowed); ++k)
        EXPECT_TRUE(used[k]) << Allowed[k].File << " no longer reads \"" << Allowed[k].Fragment << "\"";
    EXPECT_GT(conversions.size(), 20u);
}

// The check finds what it is meant to find.
TEST(NumberReadingTest, TheCheckKnowsAConversionFromAStoredValue)
{
    const struct {
        const char* Code;
        bool Conversion;
    } cases[] = {
        {"const int v = edit->text().toInt();", true},
        {"value = std::stol(digits);", true},
        {"const auto [end, error] = std::from_chars(a, b, n);", true},
        {"n = atoi(text);", true},
        {"if (std::sscanf(p, \"%d\", &n) == 1)", true},
        {"x = QLocale().toDouble(text);", true},
        {"std::istringstream in(text);", true},   // then "in >> value"
        {"QTextStream(&text) >> number;", true},
        {"n = stoi(digits);", true},             // with "using namespace std"
        {"if (fscanf(f, \"%d\", &n) == 1)", true},
        {"value = wcstol(w, nullptr, 10);", true},
        {"value = std::strtoimax(p, nullptr, 10);", true},
        {"std::transform(a, b, out, std::mem_fn(&QString::toInt));", true},
        {"const int v = item->data(Qt::EditRole).toInt();", true},   // what the user typed in a cell
        {"const double v = edit->property(\"text\").toDouble();", true},
        {"out << value;", false},
        {"const Cardinal high = word >> 16;", false},
        {"return it ? it->data(Qt::UserRole).toInt() : 0;", false},
        {"GridSize = b->property(\"Tag\").toInt();", false},
        {"return itemData(Index).toInt();", false},
        {"const QString text = QString::number(size);", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsConversion(c.Code), c.Conversion) << c.Code;
}

// Conversions written other ways than the program writes them today, and a
// second reading in a file whose one reading is allowed.
TEST(NumberReadingTest, TheCheckFindsConversionsWrittenOtherWays)
{
    const struct {
        const char* Code;
        bool Conversion;
    } cases[] = {
        {"const int n = text->toInt(&ok);", true},                       // through a pointer
        {"const qreal r = QVariant(edit->text()).toReal();", true},
        {"const double d = QVariant(text).value<double>();", true},
        {"const int i = cell->data(Qt::EditRole).value<int>();", true},
        {"n = strtol_l(p, nullptr, 10, locale);", true},                 // a locale of its own
        {"x = std::strtof_l(p, &end, locale);", true},
        {"in >> value;", true},                                          // a stream declared above
        {"file >> low >> high;", true},
        {"const int a = combo->itemData(i).toInt() + edit->text().toInt();", true},
        {"return std::max(item->data(Qt::UserRole).toInt(), std::stoi(text));", true},
        {"x >> 8;", false},
        {"return low >> shift;", false},
        {"value >>= 4;", false},
        {"const int kind = combo->itemData(i).value<int>();", false},
        {"return a->data(Qt::UserRole).toInt() + b->data(Qt::UserRole).toInt();", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsConversion(c.Code), c.Conversion) << c.Code;

    std::vector<bool> used(std::size(Allowed), false);
    const std::string report =
        NotAllowed({{"hardware/framework/DLG_Hardware.cpp", "94: std::from_chars(text.data(), end, index);"},
                    {"hardware/framework/DLG_Hardware.cpp", "120: std::from_chars(typed.data(), end, port);"}},
                   used);
    EXPECT_EQ(report, "hardware/framework/DLG_Hardware.cpp:120: std::from_chars(typed.data(), end, port);\n");
}

} // namespace

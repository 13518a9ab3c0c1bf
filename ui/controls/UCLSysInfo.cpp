/*
 * Answers numbered queries about the user, machine, memory, screen and locale by asking the
 * operating system and Qt. The index-based getters lean on helpers in the unnamed namespace, which
 * parse procfs, the kernel release and the texts QLocale writes. Several locale codes come from
 * formatting a sample amount and looking up its shape in a table, so the order of the table
 * entries is part of the answer. CPUID results are the exception to asking at each call: Refresh
 * stores them, and they stand until it runs again.
 */
#include "ui/controls/UCLSysInfo.h"

#include "platform/AnsiText.h"
#include "platform/NumberText.h"
#include "ui/controls/UCLProcs.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QPrinterInfo>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QScreen>
#include <QStyleHints>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include <pwd.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define ZK_HAS_CPUID 1
#endif

namespace {

const char* const Unknown = "(Unbekannt)";

// Locale texts may hold the narrow no-break space, which Windows-1252 lacks;
// the no-break space stands in for it.
AnsiString LocaleText(QString text)
{
    return QStringToAnsi(text.replace(QChar(0x202F), QChar(0x00A0)));
}

// Lines "Key:   value kB" of a procfs file, in kilobytes.
std::map<std::string, Int64> ReadKiloBytes(const char* file)
{
    std::map<std::string, Int64> values;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return values;
    // Files under /proc report a size of 0, so the text is fetched whole rather than read until
    // atEnd().
    for (const QByteArray& line : f.readAll().split('\n')) {
        const int colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        bool ok = false;
        // "MemTotal:  16384 kB" leaves "16384" after trimming and cutting at the space. Lines
        // whose value is no number fail the conversion and are left out.
        const Int64 value = line.mid(colon + 1).trimmed().split(' ').value(0).toLongLong(&ok);
        if (ok)
            values[line.left(colon).toStdString()] = value;
    }
    return values;
}

struct TMemoryStatus {
    Int64 PhysTotal = 0, PhysFree = 0, PageTotal = 0, PageFree = 0, VirtTotal = 0, VirtFree = 0;   // bytes
    Integer Load = 0;   // percent of physical memory in use
};

TMemoryStatus ReadMemoryStatus()
{
    TMemoryStatus m;
    // An absent key or unreadable file reads as 0 through the map's operator[], so the sums below
    // need no checks.
    auto info = ReadKiloBytes("/proc/meminfo");
    m.PhysTotal = info["MemTotal"] * 1024;
    m.PhysFree = info["MemAvailable"] * 1024;
    m.PageTotal = m.PhysTotal + info["SwapTotal"] * 1024;
    m.PageFree = m.PhysFree + info["SwapFree"] * 1024;
    // Without MemTotal this would divide by zero. With 16000 total and 10000 available the load is
    // 6000 * 100 / 16000 = 37, rounded down.
    if (m.PhysTotal > 0)
        m.Load = static_cast<Integer>((m.PhysTotal - m.PhysFree) * 100 / m.PhysTotal);
    // The process's address space: its limit, else what user space spans.
    rlimit limit{};
    const bool limited = getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
    // The shift needs 64 bits, since 1 << 47 does not fit an int; it gives 128 TiB, or 2 GiB for a
    // 32-bit process.
    m.VirtTotal = limited ? static_cast<Int64>(limit.rlim_cur) : (Int64(1) << (sizeof(void*) == 8 ? 47 : 31));
    // VmSize can exceed a limit lowered after the memory was mapped, so the difference is held at
    // 0.
    m.VirtFree = std::max<Int64>(m.VirtTotal - ReadKiloBytes("/proc/self/status")["VmSize"] * 1024, 0);
    return m;
}

utsname Uname()
{
    utsname u{};
    uname(&u);
    return u;
}

// Numbers of the kernel release "6.1.0-18-amd64".
int ReleaseNumber(int index)
{
    // Splitting at runs of non-digits turns the sample into 6, 1, 0, 18 and 64. An index past the
    // last part gives an empty text, hence 0.
    const QStringList parts = QString::fromLatin1(Uname().release).split(QRegularExpression("[^0-9]+"));
    return parts.value(index).toInt();
}

bool LockLedOn(const char* name)
{
    const QDir leds("/sys/class/leds");
    // Entries are named like "input3::numlock" and several can match, so one lit LED is enough.
    for (const QString& entry : leds.entryList({QString("*::") + name}, QDir::Dirs | QDir::System)) {
        QFile brightness(leds.filePath(entry + "/brightness"));
        if (brightness.open(QIODevice::ReadOnly) && brightness.readAll().trimmed().toInt() > 0)
            return true;
    }
    return false;
}

// An amount as the locale writes it, reduced to the symbols of the format
// tables: "$" the currency symbol, "1.1" the number, "-" the minus sign and
// " " any space.
QString AmountPattern(QString text, const QLocale& locale)
{
    text.replace(QChar(0x00A0), ' ').replace(QChar(0x202F), ' ');
    // An empty search text would match between all characters and scatter "$" through the amount.
    if (!locale.currencySymbol().isEmpty())
        text.replace(locale.currencySymbol(), "$");
    text.replace(locale.negativeSign(), "-");
    // A match starts and ends with a digit, so a point or comma beside the number stays in the
    // pattern. "-1,10 €" ends as "-1.1 $".
    static const QRegularExpression number("\\d(?:[\\d.,']*\\d)?");
    return text.replace(number, "1.1");
}

// Index of the pattern in the table as text; the first entry when unknown.
AnsiString FormatIndex(const QString& pattern, std::initializer_list<const char*> table, int unknown)
{
    // The position is the result, so entries must not be reordered. A pattern found nowhere gives
    // the caller's value for unknown.
    int i = 0;
    for (const char* entry : table) {
        if (pattern == QLatin1String(entry))
            return std::to_string(i);
        ++i;
    }
    return std::to_string(unknown);
}

// The first character of a date or time format that is no field letter.
AnsiString FormatSeparator(const QString& format)
{
    for (const QChar c : format)
        if (!c.isLetter() && c != '\'')
            return LocaleText(QString(c));
    return {};
}

bool HasAmPm(const QString& format)
{
    // Quotes enclose literal text, where an "a" is no AM/PM field. A doubled quote flips the state
    // twice and so leaves it unchanged.
    bool quoted = false;
    for (const QChar c : format) {
        if (c == '\'')
            quoted = !quoted;
        else if (!quoted && (c == 'a' || c == 'A'))
            return true;
    }
    return false;
}

int CurrencyDigits(const QLocale& locale)
{
    // "1,00 €" has two digits after the point; a currency without fractions prints no point and
    // gives 0. Counting ends at the first non-digit, so a trailing symbol does no harm.
    const QString amount = locale.toCurrencyString(1.0);
    const int point = amount.indexOf(locale.decimalPoint());
    if (point < 0)
        return 0;
    int digits = 0;
    for (int i = point + locale.decimalPoint().size(); i < amount.size() && amount[i].isDigit(); ++i)
        ++digits;
    return digits;
}

// The language and territory in their own words, "Deutsch (Deutschland)";
// the C locale, which has no language, is the neutral language.
AnsiString LanguageName(const QLocale& locale)
{
    const QString language = locale.language() == QLocale::C ? QString() : locale.nativeLanguageName();
    if (language.isEmpty())
        return "Language Neutral";
    const QString territory = locale.nativeTerritoryName();
    return LocaleText(territory.isEmpty() ? language : language + " (" + territory + ")");
}

// The sizes of the digit groups from the decimal point leftwards as the
// locale's own number texts group them, the last one repeated: "3;0", or
// "3;2;0" where the groups after the first have two digits; "0" where the
// locale groups no digits.
AnsiString Grouping(const QLocale& locale)
{
    const QString separator = locale.groupSeparator();
    // Sixteen digits make the pattern visible: "1.234.567.890.123.456" ends in groups of 3 and 3,
    // giving "3;0"; "1,23,45,67,89,01,23,456" ends in 2 and 3, giving "3;2;0".
    const QString text = locale.toString(Q_INT64_C(1234567890123456));
    if (separator.isEmpty() || !text.contains(separator))
        return "0";
    const QStringList parts = text.split(separator);
    const qsizetype first = parts[parts.size() - 1].size();
    // With only two parts the left one may be an incomplete group, so its length is not used.
    const qsizetype next = parts.size() > 2 ? parts[parts.size() - 2].size() : first;
    const std::string sizes = std::to_string(first) + ";" + (next != first ? std::to_string(next) + ";" : "");
    return sizes + "0";
}

// Null when there is no screen, so callers test the result and answer 0.
QScreen* Screen()
{
    return QGuiApplication::primaryScreen();
}

}   // namespace

// ---------------------------------------------------------------------------

void TUCLCPUInfoObject::Refresh()
{
    // Reset first, so that the early return or a missing leaf leaves no values from an earlier
    // run.
    FVendor.clear();
    FName.clear();
    FStepping = FModel = FFamily = 0;
    std::fill(std::begin(FFlags), std::end(FFlags), false);
#ifdef ZK_HAS_CPUID
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(0, &a, &b, &c, &d))
        return;
    // Leaf 0 returns the highest basic leaf in EAX and the vendor text in EBX, EDX, ECX, in that
    // order: "Genu", "ineI", "ntel". It has no terminating zero, hence the explicit length of 12.
    const unsigned maxLeaf = a;
    char vendor[12];
    std::memcpy(vendor, &b, 4);
    std::memcpy(vendor + 4, &d, 4);
    std::memcpy(vendor + 8, &c, 4);
    FVendor.assign(vendor, 12);
    if (maxLeaf >= 1 && __get_cpuid(1, &a, &b, &c, &d)) {
        // Each field is four bits wide; the extended model and family bits above are not added.
        // EAX 0x906EA gives stepping 10, model 14, family 6.
        FStepping = a & 0xF;
        FModel = (a >> 4) & 0xF;
        FFamily = (a >> 8) & 0xF;
        // Entry i is the EDX bit that feeds FFlags[i]. The positions have gaps: flag 6 comes from
        // bit 7, flag 12 from bit 23.
        static constexpr int bits[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 12, 13, 15, 23};
        for (int i = 0; i < 13; ++i)
            FFlags[i] = (d >> bits[i]) & 1;
    }
    const unsigned maxExtended = __get_cpuid_max(0x80000000, nullptr);
    // Flags 13 to 15 stay false for other vendors. A non-zero low byte means that leaf 0x80000001
    // exists.
    if (FVendor == "AuthenticAMD" && (maxExtended & 0xFF) != 0 && __get_cpuid(0x80000001, &a, &b, &c, &d)) {
        FFlags[13] = (d >> 11) & 1;
        FFlags[14] = (d >> 16) & 1;
        FFlags[15] = (d >> 31) & 1;
    }
    // Every vendor's processor has its brand string there, not only AMD's.
    if (maxExtended >= 0x80000004) {
        // Three leaves deliver 16 bytes each; the 49th byte stays zero and ends the text even when
        // all 48 are used.
        char name[49] = {};
        for (unsigned leaf = 0; leaf < 3; ++leaf) {
            unsigned regs[4];
            __get_cpuid(0x80000002 + leaf, &regs[0], &regs[1], &regs[2], &regs[3]);
            std::memcpy(name + 16 * leaf, regs, 16);
        }
        FName = name;
    }
#endif
}

AnsiString TUCLCPUInfoObject::GetStringItem(int Index) const
{
    return Index == 0 ? FVendor : Index == 1 ? FName : AnsiString();
}

Integer TUCLCPUInfoObject::GetIntegerItem(int Index) const
{
    return Index == 0 ? FStepping : Index == 1 ? FModel : Index == 2 ? FFamily : 0;
}

bool TUCLCPUInfoObject::GetFlag(int Index) const
{
    // Must come before the array access: FFlags ends at index 15.
    if (Index == 16) {
#ifdef ZK_HAS_CPUID
        return __get_cpuid_max(0, nullptr) != 0;
#else
        return false;
#endif
    }
    return Index >= 0 && Index < 16 && FFlags[Index];
}

// ---------------------------------------------------------------------------

AnsiString TUCLSysInfo::GetStringInfo(int Index) const
{
    switch (Index) {
    case 0: {
        // getpwuid_r returns 0 with a null result when the user has no entry, so both are checked.
        // A record too long for the buffer also ends in Unknown. The name points into the buffer,
        // so it has to be copied before this block ends.
        passwd entry{}, *found = nullptr;
        char buffer[4096];
        if (getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found)
            return found->pw_name;
        return Unknown;
    }
    case 1:
    case 2: return Unknown;
    case 3: return std::to_string(ReleaseNumber(0)) + "." + std::to_string(ReleaseNumber(1));
    case 4: return WindowsFolder();
    case 5: return SystemFolder();
    case 6:
    case 7:
    case 8: return "0 %";
    case 9: return std::to_string(ReadMemoryStatus().Load) + " %";
    case 10: return Uname().sysname;
    case 11: return AddTrailingBackslash(QStringToAnsi(QDir::tempPath()));
    case 12: {
        // gethostname need not terminate a name it cuts off; withholding the last byte of the
        // zeroed array keeps a final zero.
        char name[256] = {};
        if (gethostname(name, sizeof name - 1) != 0 || !name[0])
            return Unknown;
        return name;
    }
    case 13: {
        const std::string machine = Uname().machine;
        if (machine == "x86_64")
            return "8664";
        // Matches i386 to i686. Other names, such as "aarch64", are returned unchanged.
        if (machine.size() == 4 && machine[0] == 'i' && machine.substr(2) == "86")
            return "Intel Pentium";
        return machine;
    }
    case 14: return LanguageName(QLocale());
    case 15: {
        const QTimeZone zone = QTimeZone::systemTimeZone();
        const QString name = zone.displayName(QTimeZone::StandardTime, QTimeZone::LongName);
        return LocaleText(name.isEmpty() ? QString::fromLatin1(zone.id()) : name);
    }
    default: return {};
    }
}

Integer TUCLSysInfo::GetIntegerInfo(int Index) const
{
    QScreen* screen = Screen();
    switch (Index) {
    case 0: return ReleaseNumber(2) & 0xFFFF;
    // Qt counts seconds east of UTC, hence the sign: an offset of 3600 becomes -60. Daylight
    // saving is left out.
    case 9: return -QTimeZone::systemTimeZone().standardTimeOffset(QDateTime::currentDateTime()) / 60;
    case 10: return screen ? screen->geometry().width() : 0;
    case 11: return screen ? screen->geometry().height() : 0;
    case 12: return screen ? static_cast<Integer>(std::lround(screen->logicalDotsPerInch())) : 0;
    default: return 0;   // 7 ScreenSaverDelay, 8 DefaultLanguageID: no counterpart
    }
}

Int64 TUCLSysInfo::GetMemoryInfo(int Index) const
{
    const TMemoryStatus m = ReadMemoryStatus();
    const Int64 bytes[] = {0, m.PhysTotal, m.PhysFree, m.VirtTotal, m.VirtFree, m.PageTotal, m.PageFree, 0};
    return Index >= 1 && Index <= 7 ? bytes[Index] / 1024 : 0;
}

bool TUCLSysInfo::GetBooleanInfo(int Index) const
{
    switch (Index) {
    case 0: return LockLedOn("numlock");
    case 1: return LockLedOn("capslock");
    case 2: return LockLedOn("scrolllock");
    case 3: return QApplication::isEffectEnabled(Qt::UI_General);
    case 4: return true;
    case 5: return false;
    case 6: return !(QGuiApplication::font().styleStrategy() & QFont::NoAntialias);
    case 7: return true;
    case 8: return false;
    case 9: return true;
    default: return false;
    }
}

Byte TUCLSysInfo::ProcessorNumber() const
{
    // Counts configured processors, including those currently offline.
    return static_cast<Byte>(sysconf(_SC_NPROCESSORS_CONF));
}

Byte TUCLSysInfo::ColorDepth() const
{
    QScreen* screen = Screen();
    return static_cast<Byte>(screen ? screen->depth() : 0);
}

Integer TUCLSysInfo::KeyboardDelay() const
{
    return 1;
}

Integer TUCLSysInfo::KeyboardSpeed() const
{
    const double rate = QGuiApplication::styleHints()->keyboardAutoRepeatRate();
    // Maps 2.5 to 30 repeats per second linearly onto 0 to 31 and clamps the rest: 25 gives 22.5 *
    // 31 / 27.5 = 25.4, so 25.
    return std::clamp(static_cast<Integer>(std::lround((rate - 2.5) * 31 / 27.5)), 0, 31);
}

AnsiString TUCLSysInfo::GetLocaleInfo(int Index) const
{
    const QLocale locale;
    switch (Index) {
    default:
    case 0: return "1";
    case 1: return std::to_string(CurrencyDigits(locale));
    case 2: return FormatIndex(AmountPattern(locale.toCurrencyString(1.1), locale), {"$1.1", "1.1$", "$ 1.1", "1.1 $"}, 0);
    case 3: return "2";
    // Qt numbers the days from Monday 1 to Sunday 7.
    case 4: return std::to_string(static_cast<int>(locale.firstDayOfWeek()) - 1);
    case 5: return locale.firstDayOfWeek() == Qt::Monday ? "2" : "0";
    case 6: return "1";
    case 7: return locale.measurementSystem() == QLocale::MetricSystem ? "0" : "1";
    case 8:
        // "-1,10 €" becomes "-1.1 $", entry 8. An unlisted pattern counts as entry 1.
        return FormatIndex(AmountPattern(locale.toCurrencyString(-1.1), locale),
                           {"($1.1)", "-$1.1", "$-1.1", "$1.1-", "(1.1$)", "-1.1$", "1.1-$", "1.1$-", "-1.1 $", "-$ 1.1",
                            "1.1 $-", "$ 1.1-", "$ -1.1", "1.1- $", "($ 1.1)", "(1.1 $)"},
                           1);
    case 9:
        return FormatIndex(AmountPattern(locale.toString(-1.1), locale), {"(1.1)", "-1.1", "- 1.1", "1.1-", "1.1 -"}, 1);
    case 10: return HasAmPm(locale.timeFormat(QLocale::ShortFormat)) ? "0" : "1";
    case 11: return LocaleText(locale.amText());
    case 12: return LocaleText(locale.pmText());
    case 13: return LocaleText(locale.currencySymbol());
    case 14: return FormatSeparator(locale.dateFormat(QLocale::ShortFormat));
    case 15:
    case 19: return LocaleText(locale.decimalPoint());
    case 16:
    case 20: return Grouping(locale);
    case 17: return locale.decimalPoint() == "," ? ";" : ",";
    case 18: return LocaleText(locale.dateFormat(QLocale::LongFormat));
    case 21:
    case 25: return LocaleText(locale.groupSeparator());
    case 22: return LocaleText(locale.negativeSign());
    case 23: return LocaleText(locale.positiveSign());
    case 24: return LocaleText(locale.dateFormat(QLocale::ShortFormat));
    case 26: return FormatSeparator(locale.timeFormat(QLocale::ShortFormat));
    case 27: return LocaleText(LongTimeFormatWithoutZone(locale));
    }
}

namespace {

std::vector<AnsiString> SortedTexts(QStringList Texts)
{
    // Compares Unicode values without case, not by the locale's rules: "Ärger" sorts after
    // "Zebra".
    std::sort(Texts.begin(), Texts.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    std::vector<AnsiString> result;
    result.reserve(Texts.size());
    for (const QString& t : Texts)
        result.push_back(QStringToAnsi(t));
    return result;
}

}   // namespace

const std::vector<AnsiString>& TUCLSysInfo::Environment()
{
    // Callers hold a reference to this list, so another call replaces the lines under them and
    // invalidates their iterators.
    FEnvironment.clear();
    for (char** line = environ; line && *line; ++line)
        FEnvironment.push_back(QStringToAnsi(QString::fromLocal8Bit(*line)));
    return FEnvironment;
}

std::vector<AnsiString> TUCLSysInfo::AllFonts() const
{
    return SortedTexts(QFontDatabase::families());
}

std::vector<AnsiString> TUCLSysInfo::AllPrinters() const
{
    return SortedTexts(QPrinterInfo::availablePrinterNames());
}

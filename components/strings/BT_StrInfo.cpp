/*
 * Shows one chosen item of system, program or processor information as a text, together with its
 * name. Items are known by number: 0 to 66 come from a table of reader functions, 67 to 71
 * describe the program and 72 to 79 the processors. The constructor builds the list of names in
 * this same order, so an index means the same in the list, in ItemValue and in a stored record. In
 * a step Calculate puts the name on output 0 and the text from ItemValue on output 1. Processor
 * loads are the exception: they need a fresh sample first and are renewed only when the clock's
 * second changes.
 */
#include "components/strings/BT_StrInfo.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/Globals.h"
#include "engine/PanelInterfaces.h"
#include "engine/Publics.h"
#include "platform/Clock.h"
#include "platform/CpuUsage.h"
#include "platform/NumberText.h"
#include "platform/Stream.h"
#include "ui/controls/UCLSysInfo.h"

#include <cmath>
#include <limits>

namespace {

// Output 0 is the name $N and output 1 the value $I; Calculate writes them by these indices.
const TStrRow StrInfoRowTable[] = {
    {.Component = {.Class = RowClass<TBTStrInfo>("TBTStrInfo"), .TypeName = {"$Info", "$Info", "$Info"},
                   .Designator = "$Inf", .HelpContext = TextHelp, .HasDialog = true, .Inputs = {},
                   .Outputs = FixedPins("$N,$I")},
     .Label = "INFO"},
};

// Stands for "no refresh so far". No clock reading equals it, so the first Calculate with a
// processor item takes a sample at once.
constexpr Int64 NoSecond = std::numeric_limits<Int64>::min();

AnsiString Decimal(long long value)
{
    return std::to_string(value);
}

// A non-negative count that may be fractional: rounded, saturating.
AnsiString DecimalOf(double value)
{
    // Written as a negated comparison so that NaN, for which every comparison is false, also ends
    // here and gives "0".
    if (!(value >= 0.0))
        return "0";
    // Keeps llround within its range, as long long ends near 9.22e18 and the result for a larger
    // value would be unspecified.
    if (value >= 9.0e18)
        return Decimal(std::numeric_limits<long long>::max());
    return Decimal(std::llround(value));
}

// "%5.2f%%" with the locale's decimal separator.
AnsiString Percent(double fraction)
{
    // The fraction 0.0512 gives "5.12", is padded to the five places of " 5.12" and ends as "
    // 5.12%"; 1.0 gives "100.00%", which needs no padding. Padding keeps values below 100 %
    // equally wide.
    AnsiString text = FixedPointText(fraction * 100.0, 2);
    if (text.size() < 5)
        text.insert(0, 5 - text.size(), ' ');
    return LocaliseDecimalSeparator(text) + "%";
}

using TItemReader = AnsiString (*)(TUCLSysInfo&);

// The position in SysItems is the item number, and records store that number. Inserting or moving
// an entry would make stored components show a different item.
struct TSysItem {
    const char* Name;
    TItemReader Read;
};

// Items 0..66: the name after "SYS - " and the property it shows.
const TSysItem SysItems[] = {
    {"BuildNumber", [](TUCLSysInfo& s) { return Decimal(s.BuildNumber()); }},
    {"CapsLock", [](TUCLSysInfo& s) { return BoolText(s.CapsLockState()); }},
    {"ColorDepth", [](TUCLSysInfo& s) { return Decimal(s.ColorDepth()); }},
    {"ComputerName", [](TUCLSysInfo& s) { return s.Computername(); }},
    {"CurrentUser", [](TUCLSysInfo& s) { return s.CurrentUser(); }},
    {"DefaultLanguage", [](TUCLSysInfo& s) { return s.DefaultLanguageString(); }},
    {"FontSmoothing", [](TUCLSysInfo& s) { return BoolText(s.FontSmoothing()); }},
    {"KeyboardDelay", [](TUCLSysInfo& s) { return Decimal(s.KeyboardDelay()); }},
    {"KeyboardSpeed", [](TUCLSysInfo& s) { return Decimal(s.KeyboardSpeed()); }},
    {"LocaleAfternoonSymbol", [](TUCLSysInfo& s) { return s.LocaleAfternoonSymbol(); }},
    {"LocaleCalendarType", [](TUCLSysInfo& s) { return s.LocaleCalendarType(); }},
    {"LocaleCurrencyDigits", [](TUCLSysInfo& s) { return s.LocaleCurrencyDigits(); }},
    {"LocaleCurrencyGrouping", [](TUCLSysInfo& s) { return s.LocaleCurrencyGrouping(); }},
    {"LocaleCurrencySymbol", [](TUCLSysInfo& s) { return s.LocaleCurrencySymbol(); }},
    {"LocaleDateSeparator", [](TUCLSysInfo& s) { return s.LocaleDateSeparator(); }},
    {"LocaleDecimalSeparator", [](TUCLSysInfo& s) { return s.LocaleDecimalSeparator(); }},
    {"LocaleDigits", [](TUCLSysInfo& s) { return s.LocaleDigits(); }},
    {"LocaleFirstDayOfWeek", [](TUCLSysInfo& s) { return s.LocaleFirstDayOfWeek(); }},
    {"LocaleFirstWeekOfYear", [](TUCLSysInfo& s) { return s.LocaleFirstWeekOfYear(); }},
    {"LocaleCurrency", [](TUCLSysInfo& s) { return s.LocaleICurrency(); }},
    {"LocaleListSeparator", [](TUCLSysInfo& s) { return s.LocaleListSeparator(); }},
    {"LocaleLongDateFormat", [](TUCLSysInfo& s) { return s.LocaleLongDateFormat(); }},
    {"LocaleMeasureSystem", [](TUCLSysInfo& s) { return s.LocaleMeasureSystem(); }},
    {"LocaleMonthDecimalSeparator", [](TUCLSysInfo& s) { return s.LocaleMonthDecimalSeparator(); }},
    {"LocaleMorningSymbol", [](TUCLSysInfo& s) { return s.LocaleMorningSymbol(); }},
    {"LocaleNegativeCurrencyFormat", [](TUCLSysInfo& s) { return s.LocaleNegativeCurrencyFormat(); }},
    {"LocaleNegativeNumberFormat", [](TUCLSysInfo& s) { return s.LocaleNegativeNumberFormat(); }},
    {"LocaleNegativeSign", [](TUCLSysInfo& s) { return s.LocaleNegativeSign(); }},
    {"LocaleNumericGrouping", [](TUCLSysInfo& s) { return s.LocaleNumericGrouping(); }},
    {"LocalePositiveSign", [](TUCLSysInfo& s) { return s.LocalePositiveSign(); }},
    {"LocaleShortDateFormat", [](TUCLSysInfo& s) { return s.LocaleShortDateFormat(); }},
    {"LocaleShortTimeFormat", [](TUCLSysInfo& s) { return s.LocaleShortTimeFormat(); }},
    {"LocaleThousand", [](TUCLSysInfo& s) { return s.LocaleThousand(); }},
    {"LocaleThousandSeparator", [](TUCLSysInfo& s) { return s.LocaleThousandSeparator(); }},
    {"LocaleTime", [](TUCLSysInfo& s) { return s.LocaleTime(); }},
    {"LocaleTimeSeparator", [](TUCLSysInfo& s) { return s.LocaleTimeSeparator(); }},
    {"LocaleZero", [](TUCLSysInfo& s) { return s.LocaleZero(); }},
    {"MemoryLoaded", [](TUCLSysInfo& s) { return s.MemoryLoaded(); }},
    {"MemPageFree", [](TUCLSysInfo& s) { return Decimal(s.MemPageFree()); }},
    {"MemPageTotal", [](TUCLSysInfo& s) { return Decimal(s.MemPageTotal()); }},
    {"MemPhysFree", [](TUCLSysInfo& s) { return Decimal(s.MemPhysFree()); }},
    {"MemPhysTotal", [](TUCLSysInfo& s) { return Decimal(s.MemPhysTotal()); }},
    {"MemVirtExtended", [](TUCLSysInfo& s) { return Decimal(s.MemVirtExtended()); }},
    {"MemVirtFree", [](TUCLSysInfo& s) { return Decimal(s.MemVirtFree()); }},
    {"MemVirtTotal", [](TUCLSysInfo& s) { return Decimal(s.MemVirtTotal()); }},
    {"NumLockState", [](TUCLSysInfo& s) { return BoolText(s.NumLockState()); }},
    {"Platform", [](TUCLSysInfo& s) { return s.Platform(); }},
    {"PlusAvailable", [](TUCLSysInfo& s) { return BoolText(s.PlusAvailable()); }},
    {"ProcessorNumber", [](TUCLSysInfo& s) { return Decimal(s.ProcessorNumber()); }},
    {"ProcessorType", [](TUCLSysInfo& s) { return s.ProcessorType(); }},
    {"RegisteredCompany", [](TUCLSysInfo& s) { return s.RegisteredCompany(); }},
    {"RegisteredOwner", [](TUCLSysInfo& s) { return s.RegisteredOwner(); }},
    {"ScreenHeight", [](TUCLSysInfo& s) { return Decimal(s.ScreenHeight()); }},
    {"ScreenPPI", [](TUCLSysInfo& s) { return Decimal(s.ScreenPPi()); }},
    {"ScreenSaveActive", [](TUCLSysInfo& s) { return BoolText(s.ScreenSaveActive()); }},
    {"ScreenSaverDelay", [](TUCLSysInfo& s) { return Decimal(s.ScreenSaverDelay()); }},
    {"ScreenWidth", [](TUCLSysInfo& s) { return Decimal(s.ScreenWidth()); }},
    {"ScrollLockState", [](TUCLSysInfo& s) { return BoolText(s.ScrollLockState()); }},
    {"SnapToDefaultButton", [](TUCLSysInfo& s) { return BoolText(s.SnapToDefaultButton()); }},
    {"TempPath", [](TUCLSysInfo& s) { return s.TempPath(); }},
    {"TimeZone", [](TUCLSysInfo& s) { return s.TimeZone(); }},
    {"TimeZoneDiff", [](TUCLSysInfo& s) { return Decimal(s.TimeZoneDiff()); }},
    {"VersionWIN", [](TUCLSysInfo& s) { return s.VersionWIN(); }},
    {"WarningBeep", [](TUCLSysInfo& s) { return BoolText(s.WarningBeep()); }},
    {"WindowAnimation", [](TUCLSysInfo& s) { return BoolText(s.WindowAnimation()); }},
    {"WinPath", [](TUCLSysInfo& s) { return s.WinPath(); }},
    {"WinSysPath", [](TUCLSysInfo& s) { return s.WinSysPath(); }},
};
// ItemValue uses 67 as the border between this table and the numbered cases, so a table of another
// length must not compile unnoticed.
static_assert(std::size(SysItems) == 67);

// These names take the numbers 67 to 71, in the order of the cases in ItemValue.
constexpr const char* ProgramItems[] = {"ZK - Caption", "ZK - SimFreq", "ZK - ActiveFrontPanel",
                                        "ZK - CompiledApplication", "ZK - WebServerRunning"};
// These take 72 to 79: the total load first, then processors 0 to 5, and last the count, which is
// no load and needs no sample.
constexpr const char* CpuItems[] = {"CPU - TotalUsage", "CPU - CPU0_Usage", "CPU - CPU1_Usage",
                                    "CPU - CPU2_Usage", "CPU - CPU3_Usage", "CPU - CPU4_Usage",
                                    "CPU - CPU5_Usage", "CPU - Count"};

// The current second of the day by the installed clock.
Int64 CurrentSecond()
{
    // Now() counts in days, so 86400 turns it into seconds; floor makes the value change exactly
    // once in each second.
    return static_cast<Int64>(std::floor(Now() * 86400.0));
}

} // namespace

TRowList StrInfoRows()
{
    return RowList(StrInfoRowTable);
}

// The words are fixed and not translated, so the output is the same in every language of the
// program.
AnsiString BoolText(bool value)
{
    return value ? "True" : "False";
}

// Appending the three groups in this order makes the index in Items equal to the item number: 67 +
// 5 + 8 entries give the 80 of ItemCount. A new item needs its name here, its value in ItemValue
// and a matching ItemCount.
TBTStrInfo::TBTStrInfo(const TComponentRow& row)
    : TStrBT(row), SysInfo(std::make_unique<TUCLSysInfo>()), lastCpuSecond_(NoSecond)
{
    Items.reserve(ItemCount);
    for (const TSysItem& item : SysItems)
        Items.push_back(AnsiString("SYS - ") + item.Name);
    for (const char* name : ProgramItems)
        Items.emplace_back(name);
    for (const char* name : CpuItems)
        Items.emplace_back(name);
}

// Defined here because the header only declares TUCLSysInfo, and unique_ptr needs the complete
// type to delete it.
TBTStrInfo::~TBTStrInfo() = default;

AnsiString TBTStrInfo::ItemValue(Integer item)
{
    // An index from a record may lie outside the list; it gives an empty text and never reaches
    // the table.
    if (item < 0 || item >= ItemCount)
        return {};
    if (item < 67)
        return SysItems[item].Read(*SysInfo);
    switch (item) {
    // The panel window may be absent, so each item that uses it has a substitute: an empty
    // caption, panel number 1, or "False".
    case 67: return PanelWindow ? PanelWindow->WindowCaption() : AnsiString();
    case 68: return DecimalOf(MeasuredStepRate);
    // One is added for display, so panel 0 is shown as 1. The conversion to long long comes first,
    // so the addition cannot overflow an Integer.
    case 69: return Decimal((PanelWindow ? static_cast<long long>(PanelWindow->AktiveFrontplatte()) : 0) + 1);
    case 70: return BoolText(RunOnlyMode);
    case 71: return BoolText(PanelWindow && PanelWindow->WebServerRunning());
    case 79: return Decimal(CpuCount());
    default: break;
    }
    // Only the loads, 72 to 78, get this far; everything else has returned above.
    const Integer count = CpuCount();
    if (item == FirstCpuItem) {
        // "-1" tells the reader that no load is known. Testing the count also prevents a division
        // by zero below.
        if (count <= 0 || CpuUsage(0) < 0)
            return "-1";
        double sum = 0;
        for (Integer i = 0; i < count; ++i)
            sum += CpuUsage(i);
        // The total is the mean over the processors: loads of 0.2 and 0.6 give 0.4, shown as
        // "40.00%".
        return Percent(sum / count);
    }
    // Item 73 is processor 0 (73 - 72 - 1) and item 78 is processor 5.
    const double usage = CpuUsage(item - FirstCpuItem - 1);
    return usage < 0 ? AnsiString("-1") : Percent(usage);
}

void TBTStrInfo::Calculate()
{
    if (ItemIndex >= FirstCpuItem && ItemIndex <= LastCpuItem) {
        const Int64 second = CurrentSecond();
        // Compared for inequality and not for "later", so a clock that is set back still leads to
        // a refresh. Within the same second output 1 is not written again.
        if (second != lastCpuSecond_) {
            lastCpuSecond_ = second;
            // The sample has to come before ItemValue, which only reads the loads and takes no
            // sample itself.
            SampleCpuData();
            SetOutputString(1, ItemValue(ItemIndex));
        }
    } else {
        SetOutputString(1, ItemValue(ItemIndex));
    }
    SetOutputString(0, ItemIndex >= 0 && ItemIndex < ItemCount ? Items[ItemIndex] : AnsiString());
}

// The list offers only the existing items: an index outside them shows no
// entry and stays unless one is chosen.
Integer TBTStrInfo::EditProperties()
{
    TSettingsSheet sheet(*this, GetTypeName());
    // -1 leaves the list without a selection when the stored index is not a valid item.
    Integer entry = ItemIndex >= 0 && ItemIndex < ItemCount ? ItemIndex : -1;
    sheet.Props().AddCombo("Info", entry, Items, 200);
    const Integer result = sheet.Show();
    // The index changes only with result 1 and a real selection, so an unusual index from a record
    // survives a look at the sheet.
    if (result == 1 && entry >= 0 && entry < ItemCount)
        ItemIndex = entry;
    return result;
}

void TBTStrInfo::WriteData(TStream& stream, TWriter& writer)
{
    TStrBT::WriteData(stream, writer);
    writer.WriteInteger(ItemIndex);
}

void TBTStrInfo::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TStrBT::ReadData(stream, reader, version);
    // Taken over without a range check; Calculate, ItemValue and EditProperties each test the
    // range before using it.
    ItemIndex = reader.ReadInteger();
}

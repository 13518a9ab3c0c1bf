/*
 * Converts between texts, numbers and character codes, changes and trims texts, and joins them,
 * with each component described by a row of a static table. StrConvertRows hands out pointers to
 * these rows, and the order of the pins in a row fixes the indices its Calculate uses. A Calculate
 * reads its inputs through the base class, works out the result and writes output 0. Classes with
 * settings store them behind the base data, so reading has to keep the order of writing. Both
 * joins are one class that takes its behaviour from its row.
 */
#include "components/strings/BT_StrConvert.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "platform/AnsiChars.h"
#include "platform/AnsiGraphemes.h"
#include "platform/DeviceBytes.h"
#include "platform/Stream.h"

namespace {

// The cast matters where char is signed: bytes from 128 up would be negative there, pass as 32 or
// less, and be trimmed away like blanks.
bool IsControlOrBlank(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

// The place of a name in FixedPins is the index used in Calculate: in "$,L,R" the text is input 0,
// L is input 1 and R is input 2. A new order here needs new indices there.
const TStrRow StrConvertRowTable[] = {
    {.Component = {.Class = RowClass<TBT_Str_Fest>("TBT_Str_Fest"), .TypeName = {"$Const", "$Const", "$Const"},
                   .Designator = "$CNST", .HelpContext = TextHelp, .HasDialog = true, .Inputs = {},
                   .Outputs = FixedPins("$")},
     .Label = "CNST"},
    {.Component = {.Class = RowClass<TBT_Str_Value>("TBT_Str_Value"), .TypeName = {"$Value", "$Value", "$Value"},
                   .Designator = "$VAL", .HelpContext = TextHelp, .Inputs = FixedPins("$"),
                   .Outputs = FixedPins("V")},
     .Label = "VAL"},
    {.Component = {.Class = RowClass<TBTStrFormat>("TBTStrFormat"), .TypeName = {"$Format", "$Format", "$Format"},
                   .Designator = "$FMT", .HelpContext = TextHelp, .HasDialog = true, .Inputs = FixedPins("V"),
                   .Outputs = FixedPins("$")},
     .Label = "FMT"},
    {.Component = {.Class = RowClass<TBTStrChr>("TBTStrChr"), .TypeName = {"$Character", "$Character", "$Character"},
                   .Designator = "$CHR", .HelpContext = TextHelp, .Inputs = FixedPins("ASC"),
                   .Outputs = FixedPins("$CHR")},
     .Label = "CHR"},
    {.Component = {.Class = RowClass<TBTStrASCII>("TBTStrASCII"), .TypeName = {"$ASCII", "$ASCII", "$ASCII"},
                   .Designator = "$ASC", .HelpContext = TextHelp, .Inputs = FixedPins("$CHR"),
                   .Outputs = FixedPins("ASC")},
     .Label = "ASC"},
    {.Component = {.Class = RowClass<TBTStrLength>("TBTStrLength"), .TypeName = {"$Length", "$Length", "$Length"},
                   .Designator = "$LEN", .HelpContext = TextHelp, .Inputs = FixedPins("$"),
                   .Outputs = FixedPins("L")},
     .Label = "LEN"},
    {.Component = {.Class = RowClass<TBTStrUpper>("TBTStrUpper"), .TypeName = {"$Upper", "$Upper", "$Upper"},
                   .Designator = "$UPP", .HelpContext = TextHelp, .Inputs = FixedPins("$,U/L"),
                   .Outputs = FixedPins("$")},
     .Label = "UPP"},
    {.Component = {.Class = RowClass<TBTStrTrim>("TBTStrTrim"), .TypeName = {"$Trim", "$Trim", "$Trim"},
                   .Designator = "$TRM", .HelpContext = TextHelp, .Inputs = FixedPins("$,L,R"),
                   .Outputs = FixedPins("$")},
     .Label = "TRIM"},
};

// Any count of 2..16 inputs, named by the class.
constexpr TPinSide JoinInputs(Integer count)
{
    return {.Count = count, .Min = TStrBT::MinCount, .Max = TStrBT::MaxCount};
}

// Both rows create TStrJoin; Separated alone decides whether a separator is inserted, offered in
// the sheet and stored in the record.
const TJoinRow JoinRows[] = {
    {.Component = {.Class = RowClass<TStrJoin>("TBTStrPlus"), .TypeName = {"$Add", "$Add", "$Add"},
                   .Designator = "$ADD", .HelpContext = TextHelp, .HasDialog = true, .Inputs = JoinInputs(2),
                   .Outputs = FixedPins("$")},
     .Label = "ADD",
     .Separated = false},
    {.Component = {.Class = RowClass<TStrJoin>("TBTStrCSV"), .TypeName = {"$CSV", "$CSV", "$CSV"},
                   .Designator = "$CSV", .HelpContext = TextHelp, .HasDialog = true, .Inputs = JoinInputs(4),
                   .Outputs = FixedPins("$")},
     .Label = "$CSV",
     .Separated = true},
};

} // namespace

// The joins have a row type of their own and so a second table, appended after the first. The list
// holds pointers, which stay valid because both tables live as long as the program.
TRowList StrConvertRows()
{
    TRowList rows = RowList(StrConvertRowTable);
    for (const TComponentRow* row : RowList(JoinRows))
        rows.push_back(row);
    return rows;
}

// ---- The constant

Integer TBT_Str_Fest::EditProperties()
{
    TSettingsSheet sheet(*this);
    sheet.Props().AddEdit(Translate("String"), Text, 0, 200);
    return sheet.Show();
}

AnsiString TBT_Str_Fest::GetHintText()
{
    // The quotes make an empty text, or blanks at either end, visible in the hint.
    return TStrBT::GetHintText() + CR + "= \"" + Text + "\"";
}

void TBT_Str_Fest::WriteData(TStream& stream, TWriter& writer)
{
    TStrBT::WriteData(stream, writer);
    // Text comes after the base data; ReadData relies on this order.
    writer.WriteString(Text);
}

void TBT_Str_Fest::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TStrBT::ReadData(stream, reader, version);
    Text = reader.ReadString();
}

// ---- Conversions

void TBTStrFormat::Calculate()
{
    SetOutputString(0, Format.FormatNumber(static_cast<double>(InputValue(0))));
}

Integer TBTStrFormat::EditProperties()
{
    TSettingsSheet sheet(*this);
    sheet.Props().AddFormat(Translate("Format"), Format);
    return sheet.Show();
}

void TBTStrFormat::WriteData(TStream& stream, TWriter& writer)
{
    TStrBT::WriteData(stream, writer);
    Format.WriteData(writer);
}

void TBTStrFormat::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TStrBT::ReadData(stream, reader, version);
    Format.ReadData(reader);
}

void TBTStrChr::Calculate()
{
    // The mask wraps codes outside 0..255 instead of clamping them: 321 (0x141) gives 65, the
    // letter A, and -1 gives 255.
    SetOutputString(0, TDeviceBytes::Of(static_cast<Byte>(InputInteger(0) & 0xFF)).Text());
}

void TBTStrASCII::Calculate()
{
    SetOutputValue(0, static_cast<Extended>(AnsiCharCode(InputText(0), 0)));
}

void TBTStrLength::Calculate()
{
    // Counts characters, not bytes: a letter with a combining accent is one character although it
    // takes several bytes, so the result can be smaller than text.size().
    SetOutputValue(0, static_cast<Extended>(TAnsiGraphemes(InputText(0)).Count()));
}

void TBTStrUpper::Calculate()
{
    // Only the ASCII letters: accented letters keep their case, also those
    // written as a letter and a combining accent.
    const AnsiString& text = InputText(0);
    const bool upper = InputLogic(1);
    const TAnsiGraphemes characters(text);
    // The offsets were found in text but also fit the copy, since a change of case replaces one
    // byte by one byte and moves nothing.
    result_ = text;
    for (std::size_t i = 0; i < characters.Count(); ++i) {
        const std::size_t at = characters.Offset(i);
        char& c = result_[at];
        // A character longer than one byte is skipped whole, so a plain letter carrying a
        // combining accent keeps its case. For the last character this asks for Offset(Count()),
        // which has to be the end of the text.
        if (characters.Offset(i + 1) != at + 1)
            continue;
        if (upper && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (!upper && c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    SetOutputString(0, result_);
}

void TBTStrTrim::Calculate()
{
    const AnsiString& text = InputText(0);
    // The kept part is first up to, but not including, end. With L and R high, "  ab " gives first
    // 2 and end 4, so two bytes from position 2 remain: "ab". The comparisons of first with end
    // stop both loops on a text of blanks only, which becomes empty.
    std::size_t first = 0;
    std::size_t end = text.size();
    if (InputLogic(1))
        while (first < end && IsControlOrBlank(text[first]))
            ++first;
    if (InputLogic(2))
        while (end > first && IsControlOrBlank(text[end - 1]))
            --end;
    SetOutputString(0, text.substr(first, end - first));
}

// ---- Joining

TStrJoin::TStrJoin(const TComponentRow& row)
    : TStrBT(row, FamilyRow<TJoinRow>(row).Label), join_(FamilyRow<TJoinRow>(row))
{
}

void TStrJoin::InputsCreated()
{
    // The names are set after the base call, so that they are the ones that remain.
    TStrBT::InputsCreated();
    for (std::size_t i = 0; i < Inputs.size(); ++i)
        Inputs[i].Name = "$" + std::to_string(i + 1);
}

void TStrJoin::Calculate()
{
    result_.clear();
    const AnsiString separator = join_.Separated ? SeparatorText(Separator) : AnsiString();
    for (Integer i = 0; i < InputCount; ++i) {
        // The separator goes before every text but the first, also next to empty ones, so the
        // number of fields stays equal to the number of inputs: "a", "" and "c" give a, two
        // separators, c.
        if (i > 0)
            result_ += separator;
        result_ += InputText(i);
    }
    SetOutputString(0, result_);
}

// The separated join offers its count and options only while stopped; the
// plain join offers its count at any time, titled with its type name.
// Whatever the result, the count is set from the entry (Cancel leaves the
// entries as they were).
Integer TStrJoin::EditProperties()
{
    TSettingsSheet sheet(*this, join_.Separated ? GetCaption() : GetTypeName());
    Integer separator = Separator;
    // The entry is a position in the list of counts, which starts at MinCount: 4 inputs are entry
    // 2, and 16 inputs are entry 14.
    Integer entry = InputCount - MinCount;
    if (join_.Separated)
        sheet.Props().AddCombo(Translate("Trennzeichen"), separator, SeparatorChoices(), 64);
    if (!join_.Separated || (!SimulationRunning && !RunOnlyMode))
        sheet.Props().AddCombo(Translate("Eingänge"_ansi), entry, CountChoices(), 64);
    const Integer result = join_.Separated ? sheet.Show() : sheet.Dialog().ShowModal();
    // The range check keeps a list without a selection from changing the number of inputs.
    if (entry >= 0 && entry <= MaxCount - MinCount)
        SetInputCount(entry + MinCount);
    if (separator >= 0)
        Separator = ClampSeparator(separator);
    return result;
}

void TStrJoin::WriteData(TStream& stream, TWriter& writer)
{
    TStrBT::WriteData(stream, writer);
    // Only the separated join has this field. ReadData tests the same flag; if the two differed,
    // all data read afterwards would be shifted.
    if (join_.Separated)
        writer.WriteInteger(Separator);
}

void TStrJoin::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TStrBT::ReadData(stream, reader, version);
    if (join_.Separated)
        Separator = reader.ReadIntegerWithin(0, 255, [] { return Translate("Trennzeichen"); });
}

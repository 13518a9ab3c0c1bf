/*
 * Starts files or programs from a circuit when a logic input falls. Both kinds ask FallingEdge
 * first and build a ShellExecute call only on a fall, one from fields stored in the project, the
 * other from its input pins. LastLevel carries the level from one step to the next. The stored
 * fields pass through the sheet, WriteData and ReadData; the last also converts an older single
 * entry into separate fields.
 */
#include "components/system/BT_EXE.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "engine/Publics.h"
#include "platform/Paths.h"
#include "platform/ShellExecute.h"
#include "platform/Stream.h"

#include <algorithm>
#include <cmath>

namespace {

// Calculate addresses the pins by their place in Names: in the second row $PRG is 0, $ACT is 3, WS
// is 4 and |E is 5. Moving a name means changing those indexes too.
const TComponentRow ExeRowTable[] = {
    {.Class = RowClass<TBTEXE>("TBTEXE"),
     .TypeName = {"Programm starten", "Execute", "Exécuter"_ansi},
     .Designator = "EXE",
     .HelpContext = 18555,
     .HasDialog = true,
     .Inputs = {.Count = 1, .Names = "|E"},
     .Outputs = {.Count = 0}},
    {.Class = RowClass<TBTEXEPARAM>("TBTEXEPARAM"),
     .TypeName = {"ShellExecute", "ShellExecute", "ShellExecute"},
     .Designator = "EXEC",
     .HelpContext = 18555,
     .HasDialog = false,
     .Inputs = {.Count = 6, .Names = "$PRG,$PAR,$DIR,$ACT,WS,|E"},
     .Outputs = {.Count = 0}},
};

// The sheet's list entry of each code, and back.
constexpr Integer EntryOfCode[] = {1, 2, 0};
// Must stay the inverse of EntryOfCode: code 2 (maximised) gives entry 0, and entry 0 gives code 2
// again.
constexpr Integer CodeOfEntry[] = {TBTEXE::WindowMaximized, TBTEXE::WindowNormal, TBTEXE::WindowMinimized};

AnsiString Resolved(const AnsiString& name)
{
    return name.empty() ? name : ResolveDataFile(name);
}

} // namespace

// ---- Common

void TExeBT::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    DrawFigureText(canvas, "X", 40, CentreX() - 10, CentreY() - 34);
}

// LastLevel is updated on every call, so call this once per step: a second call in the same step
// would find no edge. After a start LastLevel is low, so an input that is low from the beginning
// triggers nothing.
bool TExeBT::FallingEdge(Integer input)
{
    const bool level = InputLogic(input);
    const bool falling = LastLevel && !level;
    LastLevel = level;
    return falling;
}

// ---- Program starter

TBTEXE::TBTEXE(const TComponentRow& row) : TExeBT(row)
{
    DataVersion = ClassDataVersion;
}

Integer TBTEXE::ShowCommand(Integer code)
{
    switch (code) {
    case WindowNormal: return SW_SHOW;
    case WindowMinimized: return SW_MINIMIZE;
    case WindowMaximized: return SW_MAXIMIZE;
    default: return -1;
    }
}

AnsiString TBTEXE::GetHintText()
{
    AnsiString hint = TExeBT::GetHintText();
    const AnsiString name = ExtractFileName(FileName);
    if (!name.empty())
        hint += "\r" + name;
    return hint;
}

Integer TBTEXE::EditProperties()
{
    TSettingsSheet sheet(*this);
    auto& props = sheet.Props();
    const AnsiString filter = Translate("Datei") + " (*.*)|*.*";
    props.AddFile(Translate("Datei") + " [*.*]", FileName, 0, 300, filter, "");
    props.AddFile(Translate("Parameter"), Parameters, 0, 300, filter, "");
    // A stored code outside 0 to 2 selects no entry, and unless the entry is in range after the
    // sheet, WindowState keeps that code.
    Integer entry = WindowState >= 0 && WindowState <= 2 ? EntryOfCode[WindowState] : -1;
    props.AddCombo(Translate("Fenster"), entry,
                   {Translate("Maximiert"), Translate("Normal"), Translate("Minimiert")}, 80);
    props.AddEditCombo(Translate("Aktion"), Action, {"OPEN", "PRINT", "EXPLORE"}, 80);
    const Integer result = sheet.Show();
    if (entry >= 0 && entry <= 2)
        WindowState = CodeOfEntry[entry];
    return result;
}

void TBTEXE::WriteData(TStream& stream, TWriter& writer)
{
    TExeBT::WriteData(stream, writer);
    writer.WriteString(FileName);
    writer.WriteString(Parameters);
    writer.WriteInteger(WindowState);
    writer.WriteString(Action);
}

void TBTEXE::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TExeBT::ReadData(stream, reader, version);
    Action.clear();
    if (DataVersion >= SeparateFieldsVersion) {
        FileName = reader.ReadString();
        Parameters = reader.ReadString();
        WindowState = reader.ReadInteger();
        if (DataVersion >= ActionVersion)
            Action = reader.ReadString();
    } else {
        // An old entry: quoted file name, blank, parameters.
        const AnsiString entry = reader.ReadString();
        WindowState = WindowMaximized;
        FileName = entry;
        Parameters.clear();
        // With the entry "a.exe" -x the last quote is at 6: the name is the 5 characters from 1,
        // the parameters start at 8. An entry without a quote is taken whole as the file name.
        const std::size_t quote = entry.rfind('"');
        if (quote != AnsiString::npos) {
            Parameters = quote + 2 <= entry.size() ? entry.substr(quote + 2, 255) : AnsiString();
            FileName = quote >= 1 ? entry.substr(1, quote - 1) : AnsiString();
        }
    }
    FileName = Resolved(FileName);
    DataVersion = ClassDataVersion;
}

void TBTEXE::Calculate()
{
    if (!FallingEdge(0))
        return;
    const Integer show = ShowCommand(WindowState);
    if (show >= 0)
        ShellExecute({.Verb = Action, .File = FileName, .Parameters = Parameters, .ShowCommand = show});
}

// ---- Program starter with text inputs

void TBTEXEPARAM::Calculate()
{
    if (!FallingEdge(5))
        return;
    // Round half to even, within the integers; not a number reads 0.
    const Extended ws = std::nearbyint(InputValue(4));
    // The test for not a number has to come first: clamp would pass it on, and its conversion to
    // an integer is undefined. A value of 1e12 ends as 2147483647.
    const Integer show = std::isnan(ws) ? 0 : Integer(std::clamp(ws, -2147483648.0L, 2147483647.0L));
    ShellExecute({.Verb = InputString(3),
                  .File = InputString(0),
                  .Parameters = InputString(1),
                  .Directory = InputString(2),
                  .ShowCommand = show});
}

TRowList ExeRows()
{
    return RowList(ExeRowTable);
}

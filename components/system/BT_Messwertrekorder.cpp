#include "components/system/BT_Messwertrekorder.h"

#include "components/analog/BT_SysTime.h"
#include "components/system/DataFiles.h"
#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "engine/Publics.h"
#include "platform/AnsiText.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/SafeSave.h"
#include "platform/Stream.h"

#include <string>
#include <vector>

namespace {

const TComponentRow MesswertrekorderRowTable[] = {
    {.Class = RowClass<TBTMesswertRecorder>("TBTMesswertRecorder"),
     .TypeName = {"Messwert-\rRekorder", "Data recorder", "Enregistreur\rde données"_ansi},
     .Designator = "REC",
     .HelpContext = 18560,
     .HasDialog = true,
     .Inputs = {.Count = 3, .Min = 3, .Max = TBTMesswertRecorder::MaxChannels + 2},
     .Outputs = {.Count = 0}},
};

// The folder as it exists, in whatever letter case.
AnsiString DataFolder()
{
    return ResolvePath(ProgramFolder() + "Data") + "/";
}

// The sheet shows the flags the other way round from the record; the
// channels' formats follow them, on the sheet and in the record.
const TSettingField RecorderSettings[] = {
    {.Caption = "Kanäle"_ansi, .Value = SettingOf<TBTMesswertRecorder, &TBTMesswertRecorder::Channels>,
     .Pins = &TComponentRow::Inputs, .Offset = 2},
    {.Caption = "Dateipräfix"_ansi, .Text = SettingOf<TBTMesswertRecorder, &TBTMesswertRecorder::FilePrefix>,
     .Width = 120},
    {.Caption = "Datum aufzeichnen", .Flag = SettingOf<TBTMesswertRecorder, &TBTMesswertRecorder::RecordDate>,
     .Place = 3},
    {.Caption = "Zeit aufzeichnen", .Flag = SettingOf<TBTMesswertRecorder, &TBTMesswertRecorder::RecordTime>,
     .Place = 2},
    {.Caption = "Datei überschreiben"_ansi, .Flag = SettingOf<TBTMesswertRecorder, &TBTMesswertRecorder::Overwrite>,
     .Place = 1},
};

// The system's reason, then which lines are lost: how many, the first and,
// when there are more, the last (they follow one another).
AnsiString LostLinesReason(int error, const TLineLoss& lines)
{
    AnsiString reason = QStringToAnsi(SystemReason(error));
    if (lines.Count == 0)
        return reason;
    reason += "\n" +
              ByLanguage<AnsiString>("Nicht geschriebene Zeilen: ", "Lines not written: ",
                                     "Lignes non \u00E9crites : "_ansi) +
              std::to_string(lines.Count) + "\n" + lines.First;
    if (lines.Count > 1)
        reason += "\n\u2026\n"_ansi + lines.Last;
    return reason;
}

} // namespace

std::span<const TSettingField> TBTMesswertRecorder::Settings()
{
    return RecorderSettings;
}

TBTMesswertRecorder::TBTMesswertRecorder(const TComponentRow& row) : TAnalogBT(row)
{
    FilePrefix = ByLanguage("Datei", "File", "Fichier");
    for (TFormat& format : Formats) {
        format.Options = {TFormatOption::Fixed};
        format.Digits = 4;
        format.Decimals = 2;
    }
}

void TBTMesswertRecorder::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    DrawFigureText(canvas, ByLanguage("MWR", "REC", "REC"), 36, CentreX() - 38, CentreY() - 32);
}

AnsiString TBTMesswertRecorder::GetHintText()
{
    AnsiString hint = TAnalogBT::GetHintText();
    if (!FilePrefix.empty())
        hint += "\r\"" + FilePrefix + "\"";
    return hint;
}

void TBTMesswertRecorder::InputsCreated()
{
    for (Integer i = 0; i < InputCount - 2; ++i)
        Inputs[i].Name = "E" + std::to_string(i + 1);
    if (InputCount >= 2) {
        Inputs[InputCount - 2].Name = "|Add";
        Inputs[InputCount - 1].Name = "/RST";
    }
}

void TBTMesswertRecorder::ResetForStart()
{
    ArmDataFileReport();
    Output.TellLostLines(
        [caption = GetCaption()](const AnsiString& fileName, int error, const TLineLoss& lines) {
            ReportUnwritableFile(fileName, caption, LostLinesReason(error, lines));
        });
    ChooseFile();
}

// The prefix names a file in the data folder and nothing else: separators
// and the other characters a file name cannot hold become "_". The folder
// is made when it is missing (a new program folder has none).
void TBTMesswertRecorder::ChooseFile()
{
    MakeFileFolder(DataFolder());
    const AnsiString stem = DataFolder() + SanitizeFileName(FilePrefix);
    if (Overwrite) {
        FileName = stem + ".TXT";
        Output.Create(FileName, TLineAppender::TCreate::Truncate);
    } else {
        // The first free number; a name taken meanwhile by another program
        // is skipped as well.
        FileName = NextFreeFileName([&](Integer k) { return stem + std::to_string(k) + ".TXT"; },
                                    [&](const AnsiString& name) { return Output.Create(name, TLineAppender::TCreate::New); });
    }
    // Said at once rather than at the first line: a link at the name, a
    // file in the folder's place.
    if (!Output.IsOpen())
        ReportLostLines(TLineLoss());
}

AnsiString TBTMesswertRecorder::BuildLine() const
{
    AnsiString line;
    const Integer n = AddPin();
    for (Integer i = 0; i < n; ++i) {
        if (i > 0)
            line += ';';
        const TFormat& format = Formats[static_cast<std::size_t>(i)];
        if (format.Options.Contains(TFormatOption::Unformatted))
            line += InputString(i);
        else
            line += format.FormatNumber(static_cast<double>(InputValue(i)));
    }
    if (RecordTime || RecordDate) {
        const TDateTime now = Now();
        if (RecordTime)
            line += ";" + LongTimeText(now);
        if (RecordDate)
            line += ";" + ShortDateText(now);
    }
    return line;
}

void TBTMesswertRecorder::ReportLostLines(const TLineLoss& lines)
{
    ReportUnwritableFile(FileName, GetCaption(), LostLinesReason(Output.Error(), lines));
}

void TBTMesswertRecorder::SimulationStopped()
{
    Output.Close();
}

void TBTMesswertRecorder::Calculate()
{
    const bool add = InputLogic(AddPin());
    const bool reset = InputLogic(AddPin() + 1);
    if (reset) {
        if (LastAdd && !add)
            if (const AnsiString line = BuildLine(); !Output.AddLine(line))
                ReportLostLines(TLineLoss(line));
    } else if (reset != LastReset) {
        if (Overwrite)
            Output.Truncate();
        else
            ChooseFile();
    }
    LastAdd = add;
    LastReset = reset;
}

Integer TBTMesswertRecorder::EditProperties()
{
    TSettingsSheet sheet(*this);
    TPropScrollbox& props = sheet.Props();
    TSettingRows settings(sheet, *this, Settings());
    props.AddCaption(Translate("Format"));
    const Integer shown = Channels;
    auto rows = std::make_shared<std::vector<TFormatProp*>>();
    for (Integer i = 0; i < shown; ++i) {
        TFormatProp* row =
            props.AddFormat(Translate("Kanal") + " " + std::to_string(i + 1), Formats[static_cast<std::size_t>(i)]);
        rows->push_back(row);
        row->OnApplyToAll = [this, shown, rows](TFormat& edited) {
            for (Integer k = 0; k < shown; ++k)
                if (&Formats[static_cast<std::size_t>(k)] != &edited)
                    Formats[static_cast<std::size_t>(k)].Assign(edited);
            for (TFormatProp* other : *rows)
                other->Ed().ShowFormatName(AnsiToQString(FormatKindName(edited.Options)));
        };
    }
    const Integer result = sheet.Show();
    settings.Take();
    return result;
}

void TBTMesswertRecorder::WriteData(TStream& stream, TWriter& writer)
{
    TAnalogBT::WriteData(stream, writer);
    WriteSettingFields(*this, Settings(), writer);
    for (Integer i = 0; i < Channels; ++i)
        Formats[static_cast<std::size_t>(i)].WriteData(writer);
}

// A channel count that does not match the record's pins is damaged: the step
// would read inputs that are not there.
void TBTMesswertRecorder::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TAnalogBT::ReadData(stream, reader, version);
    ReadSettingFields(*this, Settings(), reader);
    if (version >= FormatRecordVersion)
        for (Integer i = 0; i < Channels; ++i)
            Formats[static_cast<std::size_t>(i)].ReadData(reader);
}

TRowList MesswertrekorderRows()
{
    return RowList(MesswertrekorderRowTable);
}

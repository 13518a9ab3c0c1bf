/*
 * Plays a wave file when its logic input falls, and draws the loudspeaker figure that the sound
 * component shares with its subclasses' siblings. The file name is edited and stored as WaveFile,
 * while a run plays PlayedFile, copied from it at the start. ResetForStart therefore has to come
 * before the first Calculate of a run.
 */
#include "components/system/BT_Sound.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/TextLengthValidator.h"
#include "dialogs/Props.h"
#include "engine/Language.h"
#include "engine/Publics.h"
#include "platform/AnsiChars.h"
#include "platform/Paths.h"
#include "platform/SoundPlayback.h"
#include "platform/Stream.h"

#include <cstring>

namespace {

const TComponentRow SoundRowTable[] = {
    {.Class = RowClass<TBTSound>("TBTSound"),
     .TypeName = {"Soundmodul", "Sound module", "Module sonore"},
     .Designator = "SND",
     .HelpContext = 18550,
     .HasDialog = true,
     .Inputs = {.Count = 1, .Names = "|E"},
     .Outputs = {.Count = 0}},
};

constexpr std::size_t ShortStringBytes = 256;

AnsiString Cut(const AnsiString& name)
{
    return AnsiLeftStr(name, TBTSound::MaxNameLength, TBTSound::MaxNameLength);
}

} // namespace

void TLoudspeakerBT::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    DrawFrame(canvas, {-10, -24, 0, -4}, FigureColor(), 2);
    // Left open on purpose of the shape: the frame's right edge at x = 0 closes the cone.
    DrawLines(canvas, {{0, -24}, {10, -34}, {10, 6}, {0, -4}}, FigureColor(), 2);
}

AnsiString TBTSound::GetHintText()
{
    AnsiString hint = TLoudspeakerBT::GetHintText();
    const AnsiString name = ExtractFileName(WaveFile);
    if (!name.empty())
        hint += "\r" + name;
    return hint;
}

Integer TBTSound::EditProperties()
{
    TSettingsSheet sheet(*this);
    AnsiString file = WaveFile;
    sheet.Props().AddFile(Translate("Datei") + " [*.wav]", file, 0, 300, "Wave (*.wav)|*.wav", "WAV");
    const Integer result = sheet.Show();
    // The dialog edits a copy, so a name that does not fit leaves the previous one in force.
    if (FileNameFits(file, MaxNameLength, GetTypeName()))
        WaveFile = file;
    return result;
}

// The name as a short string: length byte and 255 character bytes.
void TBTSound::WriteData(TStream& stream, TWriter& writer)
{
    TLoudspeakerBT::WriteData(stream, writer);
    // Zeroed first, so the bytes behind a short name are defined: "a.wav" gives 5, its five
    // characters and 250 zeros.
    Byte bytes[ShortStringBytes] = {};
    const AnsiString name = Cut(WaveFile);
    bytes[0] = Byte(name.size());
    // Relies on Cut keeping the name within the 255 bytes after the length.
    std::memcpy(bytes + 1, name.data(), name.size());
    writer.Write(bytes, sizeof bytes);
}

void TBTSound::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TLoudspeakerBT::ReadData(stream, reader, version);
    Byte bytes[ShortStringBytes];
    reader.Read(bytes, sizeof bytes);
    // The length byte is at most 255, so even a damaged record cannot lead past the buffer.
    const AnsiString name(reinterpret_cast<const char*>(bytes + 1), bytes[0]);
    WaveFile = name.empty() ? name : Cut(ResolveDataFile(name));
}

void TBTSound::ResetForStart()
{
    // An input that is low from the start plays nothing; it must rise first. Levels 0, 1, 1, 0
    // play once, in the fourth step.
    LastLevel = false;
    // A file chosen during a run is heard from the next start on.
    PlayedFile = WaveFile;
}

void TBTSound::Calculate()
{
    const bool level = InputLogic(0);
    if (LastLevel && !level)
        PlaySoundFile(PlayedFile);
    LastLevel = level;
}

TRowList SoundRows()
{
    return RowList(SoundRowTable);
}

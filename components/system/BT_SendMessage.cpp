/*
 * Turns changes of one analog input into window messages for another program. The function code
 * ties the parts together: it is the position of an entry in FunctionNames, picked in the settings
 * dialog, stored with the component as two bytes and passed on by Calculate. LastValue holds the
 * input of the previous step, and the reset at a start puts it back to NotSent, so the first
 * ordinary value of a run goes out even if it is 0.
 */
#include "components/system/BT_SendMessage.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/Language.h"
#include "platform/ClassWindows.h"
#include "platform/Stream.h"

#include <array>
#include <cmath>
#include <string>

namespace {

const TComponentRow SendMessageRowTable[] = {
    {.Class = RowClass<TBtSendMessage>("TBtSendMessage"),
     .TypeName = {"Sonvela 2.0\rmessage", "Sonvela 2.0\rmessage", "Sonvela 2.0\rmessage"},
     .Designator = "SV",
     .HelpContext = 18565,
     .HasDialog = true,
     .Inputs = {.Count = 1, .Names = "E"},
     .Outputs = {.Count = 0}},
};

} // namespace

// The position in the list is the code that is stored and sent, so an entry inserted or moved
// changes the meaning of saved records. The loops yield codes 0 to 7 first, the left side before
// the right; "Power On/Off" lands on 33, the default.
std::vector<AnsiString> TBtSendMessage::FunctionNames()
{
    const AnsiString l = Translate("Links");
    const AnsiString r = Translate("Rechts");
    std::vector<AnsiString> names;
    for (const auto& steps : {std::array{" +", " -"}, std::array{" +1Hz", " -1Hz"}})
        for (const AnsiString& side : {l, r})
            for (const char* step : steps)
                names.push_back("Freq. " + side + step);
    names.push_back("Freq. " + l + "=" + r);
    for (const AnsiString& side : {l, r})
        for (const char* step : {" +", " -"})
            names.push_back("Vol. " + side + step);
    for (const AnsiString& side : {l, r})
        for (const char* step : {" +0,1%", " -0,1%"})
            names.push_back("Vol. " + side + step);
    names.push_back("Vol. " + l + "=" + r);
    for (const AnsiString& side : {l, r}) {
        for (const char* level : {"  0dB", " -3dB", " -6dB", " -10dB", " -20dB", " -30dB"})
            names.push_back(side + level);
        names.push_back("Mute " + side);
    }
    names.push_back("dB " + l + "=" + r);
    for (const char* text : {"Power On/Off", "Mod. Start", "Mod. Stop", "Mod. Loop", "Mod. FM", "Mod. AM", "Mod. Noise"})
        names.push_back(text);
    names.push_back("Freq. " + l);
    names.push_back("Freq. " + r);
    names.push_back("Vol. " + l);
    names.push_back("Vol. " + r);
    names.push_back("Phase " + l + "/" + r);
    for (const char* text : {"LFO Mode", "LFO Duration", "Mod. Freq. Max.", "Mod. Freq. Min.", "Mod. AM %"})
        names.push_back(text);
    names.push_back("Freq. Mode " + l);
    names.push_back("Freq. Mode " + r);
    names.push_back("Wave " + l);
    names.push_back("Wave " + r);
    return names;
}

AnsiString TBtSendMessage::GetHintText()
{
    return TLoudspeakerBT::GetHintText() + "\rMSG = " + std::to_string(FunctionCode);
}

Integer TBtSendMessage::EditProperties()
{
    TSettingsSheet sheet(*this);
    std::vector<AnsiString> items;
    for (const AnsiString& name : FunctionNames())
        items.push_back(std::to_string(items.size()) + " - " + name);
    // A stored code past the list's end gives -1 and so no entry; unless the user picks one, the
    // old code survives the dialog.
    Integer code = FunctionCode < items.size() ? Integer(FunctionCode) : -1;
    sheet.Props().AddCombo(Translate("Funktion") + " [wparam]", code, items, 160);
    const Integer result = sheet.Show(160);
    if (code >= 0)
        FunctionCode = Word(code);
    return result;
}

void TBtSendMessage::WriteData(TStream& stream, TWriter& writer)
{
    TLoudspeakerBT::WriteData(stream, writer);
    // Low byte first whatever the machine's byte order: 300 is written as 44, 1.
    const Byte bytes[2] = {Byte(FunctionCode & 0xFF), Byte(FunctionCode >> 8)};
    writer.Write(bytes, sizeof bytes);
}

void TBtSendMessage::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TLoudspeakerBT::ReadData(stream, reader, version);
    Byte bytes[2];
    reader.Read(bytes, sizeof bytes);
    FunctionCode = Word(bytes[0] | bytes[1] << 8);
}

void TBtSendMessage::Calculate()
{
    // The unrounded values are compared, so a step from 2.1 to 2.2 sends 2 again.
    const Extended v = InputValue(0);
    if (v == LastValue)
        return;
    if (v > -65535 && v < 65535)
        SendMessageToClass(WindowClass, WM_USER, FunctionCode, LPARAM(std::nearbyint(v)));
    // Remembered for unsent values too: after 5, 70000, 5 the second 5 counts as a change and is
    // sent.
    LastValue = v;
}

TRowList SendMessageRows()
{
    return RowList(SendMessageRowTable);
}

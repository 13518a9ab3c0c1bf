/*
 * Selects, holds and queues texts from step to step. The multiplexer keeps no text and only
 * derives its kind from its input count, so its pins have to be named again whenever that count
 * changes. Hold and buffer carry texts between steps, clear them at start, and save and load them
 * under the keys they declare. The control inputs of the buffer act on the change from high to
 * low, which is why it remembers their last levels.
 */
#include "components/strings/BT_StrMemory.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "engine/StateKeys.h"
#include "platform/AnsiChars.h"
#include "platform/AnsiGraphemes.h"
#include "platform/IniFile.h"

#include <algorithm>
#include <string>

namespace {

const TStrRow StrMemoryRowTable[] = {
    // 4, 7, 12 or 21 inputs, named by the class.
    {.Component = {.Class = RowClass<TBTStrMux>("TBTStrMux"),
                   .TypeName = {"$Multiplexer", "$Multiplexer", "$Multipléxeur"_ansi},
                   .Designator = "$MUX", .HelpContext = TextHelp, .HasDialog = true,
                   .Inputs = {.Count = 4, .Min = 4, .Max = 21, .Names = ""}, .Outputs = FixedPins("$")},
     .Label = "MUX"},
    {.Component = {.Class = RowClass<TBTStrHold>("TBTStrHold"), .TypeName = {"$Hold", "$Hold", "$Hold"},
                   .Designator = "$HLD", .HelpContext = TextHelp, .Inputs = FixedPins("$,/Hld"),
                   .Outputs = FixedPins("$")},
     .Label = "HOLD"},
    {.Component = {.Class = RowClass<TBTStrBuffer>("TBTStrBuffer"), .TypeName = {"$Buffer", "$Buffer", "$Buffer"},
                   .Designator = "$BUF", .HelpContext = TextHelp, .Inputs = FixedPins("$,|W,|R,/CLR,N"),
                   .Outputs = FixedPins("$Buf,$Data")},
     .Label = "BUFFER"},
};

} // namespace

TRowList StrMemoryRows()
{
    return RowList(StrMemoryRowTable);
}

// ---- Multiplexer

void TBTStrMux::SetChannels(Integer kind)
{
    // The clamp keeps the table index valid. InputsCreated then renews the names and kind_, on
    // which Calculate bases its pin indices.
    SetInputCount(KindInputs[std::clamp<Integer>(kind, 0, 3)]);
    InputsCreated();
}

Integer TBTStrMux::ChannelKind() const
{
    // Searches from the largest kind down, so a count between two kinds gets the larger one that
    // fits: 10 inputs are kind 1, which needs 7.
    for (Integer kind = 3; kind >= 0; --kind)
        if (InputCount >= KindInputs[kind])
            return kind;
    return -1;
}

void TBTStrMux::InputsCreated()
{
    TStrBT::InputsCreated();
    kind_ = ChannelKind();
    if (kind_ < 0)
        return;
    Inputs[0].Name = "EN";
    for (Integer s = 0; s <= kind_; ++s)
        Inputs[static_cast<std::size_t>(1 + s)].Name = "S" + std::to_string(s);
    // Kind k has k + 1 select inputs and 2 << k channels: kind 2 has EN, S0 to S2 and 8 channels,
    // 12 inputs in all.
    const Integer channels = 2 << kind_;
    for (Integer c = 0; c < channels; ++c)
        Inputs[static_cast<std::size_t>(2 + kind_ + c)].Name = "$" + std::to_string(c);
}

void TBTStrMux::Calculate()
{
    if (kind_ < 0 || !InputLogic(0)) {
        SetOutputString(0, AnsiString());
        return;
    }
    // S0 is the lowest bit. With kind 2, S0 and S2 high give channel 5, which is input 2 + 2 + 5 =
    // 9.
    Integer channel = 0;
    for (Integer s = 0; s <= kind_; ++s)
        channel |= static_cast<Integer>(InputLogic(1 + s)) << s;
    SetOutputString(0, InputText(2 + kind_ + channel));
}

// Whatever the result, the kind is set from the entry; the kind shown after
// Cancel, or chosen again, leaves the pins as they are, also when a record
// brought an input count of no kind.
Integer TBTStrMux::EditProperties()
{
    TSettingsSheet sheet(*this, AnsiString(Designator));
    const Integer shown = std::max<Integer>(kind_, 0);
    Integer kind = shown;
    sheet.Props().AddCombo(Translate("Kanäle"_ansi), kind, {"2", "4", "8", "16"}, 64);
    const Integer result = sheet.Dialog().ShowModal();
    if (kind >= 0 && kind != shown)
        SetChannels(kind);
    return result;
}

// ---- Hold

void TBTStrHold::Calculate()
{
    // While input 1 is high the output follows the text; when it goes low, the last text taken
    // stays.
    if (InputLogic(1))
        Held = InputText(0);
    SetOutputString(0, Held);
}

void TBTStrHold::ResetForStart()
{
    Held.clear();
    SetOutputString(0, Held);
}

void TBTStrHold::SaveState(TCustomIniFile& ini, const AnsiString& section)
{
    ini.WriteString(StateSection(section), "Hold", Held);
}

void TBTStrHold::LoadState(TCustomIniFile& ini, const AnsiString& section, Integer)
{
    Held = ini.ReadString(StateSection(section), "Hold", "");
}

void TBTStrHold::DeclareStateKeys(TStateKeys& keys, const AnsiString& section) const
{
    keys.Add(StateSection(section), {"Hold"});
}

// ---- Buffer

void TBTStrBuffer::Calculate()
{
    const bool write = InputLogic(1);
    const bool read = InputLogic(2);
    const auto n = static_cast<std::size_t>(InputInteger(4));
    // Clearing has priority: edges during it are dropped, and both remembered levels go to low.
    if (!InputLogic(3)) {
        ResetForStart();
        return;
    }
    if (write != LastWrite) {
        LastWrite = write;
        // The text is appended when the input falls, as it stands in that step.
        if (!write)
            Buffer += InputText(0);
    }
    // Reading comes after writing, so a text appended in this step can already be taken out.
    if (read != LastRead) {
        LastRead = read;
        if (!read) {
            // N counts characters, but erase works in bytes, so the size of the cut text is used
            // to remove exactly what was taken.
            Data = AnsiString(TAnsiGraphemes(Buffer).Mid(Buffer, 0, n));
            Buffer.erase(0, Data.size());
            SetOutputString(1, Data);
        }
    }
    SetOutputString(0, Buffer);
}

void TBTStrBuffer::ResetForStart()
{
    Buffer.clear();
    Data.clear();
    LastWrite = false;
    LastRead = false;
    SetOutputString(0, Buffer);
    SetOutputString(1, Data);
}

void TBTStrBuffer::SaveState(TCustomIniFile& ini, const AnsiString& section)
{
    const AnsiString own = StateSection(section);
    ini.WriteString(own, "Buffer", Buffer);
    ini.WriteString(own, "Data", Data);
}

void TBTStrBuffer::LoadState(TCustomIniFile& ini, const AnsiString& section, Integer)
{
    const AnsiString own = StateSection(section);
    Buffer = ini.ReadString(own, "Buffer", "");
    Data = ini.ReadString(own, "Data", "");
    // Calculate writes output 1 only on a read, so the loaded data has to be put out here.
    SetOutputString(0, Buffer);
    SetOutputString(1, Data);
}

void TBTStrBuffer::DeclareStateKeys(TStateKeys& keys, const AnsiString& section) const
{
    keys.Add(StateSection(section), {"Buffer", "Data"});
}

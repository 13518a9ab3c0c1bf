/*
 * Drives one digital port of a card in three models, 8, 16 or 32 bits wide, each through its own
 * library. The table row a device is made from fixes its model, and ME8100Models then supplies the
 * port's width, letters and port numbers. At the start the port sends its direction or output
 * mode; each step reads the inputs or writes a changed word. Changing the letter makes the pins
 * anew, after which the device's pin list must be rebuilt. Letter changes in the dialog show at
 * once, while the direction is taken with OK.
 */
#include "drivers/vendors/meilhaus/IO_Meilhaus_ME8100.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "drivers/vendors/meilhaus/DLL_Meilhaus.h"
#include "engine/Language.h"
#include "platform/Stream.h"

#include <QComboBox>

#include <algorithm>
#include <string>

namespace {

using M = TME8100Model;

// DefaultRow takes entry 1, the ME-8100, so moving the entries changes the default device.
const TME8100Row ME8100RowTable[] = {
    {{.Class = DeviceRowClass<TME8100>("TME1400"),
      .PortName = {"Meilhaus ME-1400 Port"},
      .Praefix = "ME1400-",
      .BiboName = {"Meilhaus\rME-1400 Port"},
      .Beschriftung = {"ME-1400"},
      .ListAtEnd = 1},
     M::ME1400},
    {{.Class = DeviceRowClass<TME8100>("TME8100"),
      .PortName = {"Meilhaus ME-8100 Port"},
      .Praefix = "ME8100-",
      .BiboName = {"Meilhaus\rME-8100 Port"},
      .Beschriftung = {"ME-8100"},
      .ListAtEnd = 1},
     M::ME8100},
    {{.Class = DeviceRowClass<TME8100>("TME1000"),
      .PortName = {"Meilhaus ME-1000 Port"},
      .Praefix = "ME1000-",
      .BiboName = {"Meilhaus\rME-1000 Port"},
      .Beschriftung = {"ME-1000"},
      .ListAtEnd = 1},
     M::ME1000},
};

// What tells the models apart.
struct TME8100ModelRow {
    Integer Bits;
    const char* PortPrefix;
    // One character per port; the length is the port count, so "ABCDEF" means six ports.
    const char* Letters;
    // The library's port number by letter position. Unused places are 0 and are not reached,
    // because PortNumber limits the index to the letters.
    Cardinal Numbers[6];
    bool ResetAtStart;   // the word last written forgotten at each start
};
// Indexed by the model's value in ModelRow, so the entries must stand in the order of the
// TME8100Model values.
const TME8100ModelRow ME8100Models[] = {
    {8, "ME-1400 Port ", "ABCDEF", {0, 1, 2, 8, 9, 10}, true},
    {16, "ME-8100 Port ", "AB", {0, 1}, true},
    {32, "ME-1000 Port ", "ABCD", {0, 1, 2, 3}, false},
};

const TME8100ModelRow& ModelRow(M model)
{
    return ME8100Models[std::size_t(model)];
}

Integer LetterCount(M model)
{
    return Integer(std::char_traits<char>::length(ModelRow(model).Letters));
}

// Positions in ME8100Fields. ShownChoice and the mode row's lookup use them, so a row moved in the
// table must be moved here too.
enum ME8100Field : std::size_t { ME8100CardField, ME8100LetterField, ME8100DirectionField, ME8100ModeField };

// The rows (the port's record holds its values): the card, the port's
// letter, which shows at once in the pins, its direction, taken with OK,
// and on an ME-8100 the outputs' mode, shown only for an output.
const TDeviceField ME8100Fields[] = {
    MeilhausCardRow(130),
    {.Access = {[](const TIOPort& device) {
                    const auto& card = static_cast<const TME8100&>(device);
                    // Letter 'C' gives choice 2. The limit keeps the choice inside the model's
                    // list.
                    return std::clamp(card.Port().Letter - 'A', 0, LetterCount(card.Model) - 1);
                },
                [](TIOPort& device, Integer letter) {
                    auto& card = static_cast<TME8100&>(device);
                    card.Port().SetPortLetter(char('A' + std::clamp(letter, 0, LetterCount(card.Model) - 1)));
                }},
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Port"},
     .Width = 130,
     .Choices = [](const TIOPort& device) -> const std::vector<AnsiString>& {
         const M model = static_cast<const TME8100&>(device).Model;
         static std::vector<AnsiString> letters;
         // The list is shared by all devices of the three models, so it is emptied and filled
         // again for the model that asks.
         letters.clear();
         for (Integer i = 0; i < LetterCount(model); ++i)
             letters.push_back(AnsiString("Port ") + ModelRow(model).Letters[i]);
         return letters;
     },
     .Changed = [](TIOPort& device, Integer letter) { static_cast<TME8100&>(device).LetterChanged(letter); }},
    {.Access = {[](const TIOPort& device) {
                    return Integer(static_cast<const TME8100&>(device).Port().IsInputPort ? 0 : 1);
                },
                [](TIOPort& device, Integer direction) {
                    // The pins are not remade here, although an ME-8100 output has one more than
                    // an input; applyKonfigData does that afterwards.
                    static_cast<TME8100&>(device).Port().SetInputPort(direction != 1);
                }},
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Richtung", "Direction", "Direction"},
     .Width = 130,
     .Choices = [](const TIOPort&) -> const std::vector<AnsiString>& {
         static std::vector<AnsiString> directions;
         directions = {Translate("Eingang"), Translate("Ausgang")};
         return directions;
     },
     .Changed = [](TIOPort& device, Integer direction) {
         static_cast<TME8100&>(device).DirectionChanged(direction);
     }},
    {.Access = {[](const TIOPort& device) { return Integer(static_cast<const TME8100&>(device).Port().SinkSource); },
                [](TIOPort& device, Integer mode) {
                    static_cast<TME8100&>(device).Port().SinkSource = Byte(std::clamp(mode, 0, 1));
                }},
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Modus", "Mode", "Mode"},
     .Width = 130,
     .Choices = [](const TIOPort&) -> const std::vector<AnsiString>& {
         static const std::vector<AnsiString> modes = {"Sink", "Source"};
         return modes;
     },
     .ForModel = [](const TIOPort& device, TDeviceField& row) {
         // The sink or source mode is passed to the ME-8100 library alone. The code below copes
         // with a mode row that has no editor.
         if (static_cast<const TME8100&>(device).Model != M::ME8100)
             row.Caption[0] = nullptr;
     }},
};

// Each model depends on its own library, so another model's loaded library does not count.
bool LibraryLoaded(M model)
{
    switch (model) {
    case M::ME1400: return TMe1400::Loaded();
    case M::ME8100: return TMe8100::Loaded();
    case M::ME1000: return TMe1000::Loaded();
    }
    return false;
}

} // namespace

std::vector<const TDeviceRow*> ME8100Rows()
{
    return DeviceRowList(ME8100RowTable);
}

// ---- TME8100DIOPort

TME8100DIOPort::TME8100DIOPort(TME8100Model model) : Model(model) {}

Cardinal TME8100DIOPort::PortNumber() const
{
    // On an ME-1400 the numbers are not consecutive: letter 'D' has index 3 and gives port 8.
    const Integer index = std::clamp(Letter - 'A', 0, LetterCount(Model) - 1);
    return ModelRow(Model).Numbers[index];
}

// IsInputPort must already be right when this is called, because it decides whether an ME-8100
// port gets its extra pin. The old pins are dropped, along with whatever was set on them.
void TME8100DIOPort::SetPortLetter(char letter)
{
    PortName = ModelRow(Model).PortPrefix + AnsiString(1, letter);
    clearPins();
    for (Integer n = 0; n < ModelRow(Model).Bits; ++n)
        AddPin(AnsiString("Port ") + letter + " Bit " + std::to_string(n), letter + std::to_string(n), 0.0L, 5.0L,
               false);
    if (Model == M::ME8100 && !IsInputPort)
        AddPin("Output enable", "OE", 0.0L, 5.0L, false);
    Letter = letter;
    SetInputPort(IsInputPort);
}

void TME8100DIOPort::SimStart()
{
    TIOPort::SimStart();
    if (!LibraryLoaded(Model))
        return;
    const Cardinal card = Cardinal(Address);
    const Cardinal output = IsInputPort ? 0 : 1;
    switch (Model) {
    case M::ME8100:
        // For this model a start sends nothing to the library for an input; an output gets its
        // sink or source mode.
        if (output)
            TMe8100::Call(&TMe8100Exports::me8100SetSinkSourceMode, card, PortNumber(), Cardinal(SinkSource));
        break;
    case M::ME1400: TMe1400::Call(&TMe1400Exports::me1400DIOSetPortDirection, card, PortNumber(), output); break;
    case M::ME1000: TMe1000::Call(&TMe1000Exports::me1000DIOSetPortDirection, card, PortNumber(), output); break;
    }
    if (ModelRow(Model).ResetAtStart)
        LastMask = -1;
}

void TME8100DIOPort::MachEsJetzt()
{
    if (!LibraryLoaded(Model))
        return;
    if (IsInputPort)
        ReadInputs();
    else
        WriteOutputs();
}

void TME8100DIOPort::ReadInputs()
{
    const Cardinal card = Cardinal(Address);
    switch (Model) {
    case M::ME8100: {
        Integer word = 0;
        // A failed call or a negative word leaves the pins as they were.
        if (TMe8100::Call(&TMe8100Exports::me8100DIGetWord, card, PortNumber(), &word) && word >= 0)
            SetPinsFromMask16(Word(word));
        break;
    }
    case M::ME1400: {
        Word value = 0;
        // The call fills a 16-bit value, but the port has eight pins, so the upper half is masked
        // off.
        if (TMe1400::Call(&TMe1400Exports::me1400DIGetByte, card, PortNumber(), &value))
            SetPinsFromMask16(value & 0xFF);
        break;
    }
    case M::ME1000: {
        Cardinal value = 0;
        if (TMe1000::Call(&TMe1000Exports::me1000DIGetLong, card, PortNumber(), &value))
            SetPinsFromMask32(value);
        break;
    }
    }
}

void TME8100DIOPort::WriteOutputs()
{
    const Cardinal card = Cardinal(Address);
    if (Model != M::ME8100) {
        // The 32-bit mask is kept as a signed Integer. 0xFFFFFFFF becomes -1 here, and the cast in
        // the call restores the same bits.
        const Integer word = Model == M::ME1400 ? Integer(GetPinsAsMask16()) : Integer(GetPinsAsMask32());
        if (word == LastMask)
            return;
        if (Model == M::ME1400)
            TMe1400::Call(&TMe1400Exports::me1400DOSetByte, card, PortNumber(), Cardinal(word));
        else
            TMe1000::Call(&TMe1000Exports::me1000DOSetLong, card, PortNumber(), Cardinal(word));
        LastMask = word;
        return;
    }
    // The outputs go to high impedance before a new word and drive again after it.
    const bool enable = LastChannel().GetLogic();
    // LastEnable holds the state last sent, so the library is called on a change of the enable pin
    // alone. While that pin stays high, a new word goes out directly without either tristate call.
    if (!enable && LastEnable) {
        LastEnable = false;
        TMe8100::Call(&TMe8100Exports::me8100DIOSetTristateON, card, PortNumber());
    }
    const Integer word = GetPinsAsMask16();
    // Written even while the outputs are disabled, so the latest word is already in place when
    // they are enabled below.
    if (word != LastMask) {
        TMe8100::Call(&TMe8100Exports::me8100DOSetWord, card, PortNumber(), Cardinal(word));
        LastMask = word;
    }
    if (enable && !LastEnable) {
        LastEnable = true;
        TMe8100::Call(&TMe8100Exports::me8100DIOSetTristateOFF, card, PortNumber());
    }
}

void TME8100DIOPort::writeToStream(TStream& stream, TWriter& writer)
{
    TIOPort::writeToStream(stream, writer);
    // readFromStream takes the values in this order: the letter, then the mode on an ME-8100
    // alone.
    writer.WriteString(AnsiString(1, Letter));
    if (Model == M::ME8100)
        writer.WriteInteger(SinkSource);
}

void TME8100DIOPort::readFromStream(TStream& stream, TReader& reader)
{
    TIOPort::readFromStream(stream, reader);
    const AnsiString letter = reader.ReadString();
    const Integer sinkSource = Model == M::ME8100 ? reader.ReadInteger() : 0;
    // An ME-1400 has 8 pins and an ME-1000 has 32; an ME-8100 has 16 as an input and 17 as an
    // output.
    const Integer expected = ModelRow(Model).Bits + (Model == M::ME8100 && !IsInputPort ? 1 : 0);
    // The length is tested before the first character is used. All tests come before the
    // assignments, so a refused record leaves Letter, PortName and SinkSource as they were.
    if (letter.size() != 1 || letter[0] < 'A' || letter[0] >= 'A' + LetterCount(Model) ||
        Integer(Pins.size()) != expected || sinkSource < 0 || sinkSource > 1)
        throw EReadError(SInvalidPropertyValue);
    // The stored pins stay, with their names.
    Letter = letter[0];
    PortName = ModelRow(Model).PortPrefix + letter;
    SinkSource = Byte(sinkSource);
}

// ---- TME8100

const TDeviceRow* TME8100::DefaultRow()
{
    return &ME8100RowTable[1].Device;
}

// The base class is built before the member Model, so the library is chosen from the row itself
// and not from Model.
TME8100::TME8100(const TDeviceRow& row)
    : TMeilhausCard(row, FamilyRow<TME8100Row>(row).Model == M::ME1400
                             ? TLibraryBinding{.Load = &LoadMeilhausDll<TMe1400>, .Files = LibraryFiles<TMe1400Exports>}
                         : FamilyRow<TME8100Row>(row).Model == M::ME8100
                             ? TLibraryBinding{.Load = &LoadMeilhausDll<TMe8100>, .Files = LibraryFiles<TMe8100Exports>}
                             : TLibraryBinding{.Load = &LoadMeilhausDll<TMe1000>, .Files = LibraryFiles<TMe1000Exports>}),
      Model(FamilyRow<TME8100Row>(row).Model)
{
    auto port = std::make_unique<TME8100DIOPort>(Model);
    // Comes before SetPortLetter, which looks at the direction to decide on the "Output enable"
    // pin.
    port->SetInputPort(false);
    Ports.push_back(std::move(port));
    Port().SetPortLetter('A');
    if (Model == M::ME1000)
        AddressKey = "Device";
    BuildPinList();
    updatePorts();
}

// Gives -1 when the row has no editor. ShowPort limits that to the first letter, and as a
// direction it does not count as output.
Integer TME8100::ShownChoice(std::size_t field) const
{
    const auto* row = FieldEditor<TComboPropEditor>(ME8100Fields[field]);
    return row ? row->Combo->currentIndex() : -1;
}

// The output argument just decides whether the mode row is visible; the port's own direction stays
// as it is until the settings are taken.
void TME8100::ShowPort(Integer letter, bool output)
{
    // The port is made anew for another letter only: the page opened on the
    // port's own letter keeps its channels.
    if (const char shown = char('A' + std::clamp(letter, 0, LetterCount(Model) - 1)); shown != Port().Letter)
        Port().SetPortLetter(shown);
    TPropEditor* modeRow = FieldEditor(ME8100Fields[ME8100ModeField]);
    if (modeRow) {
        modeRow->setVisible(output);
        KonfigDialog->Props->Relayout();
    }
    // The pins may have been replaced above, so the device's list is rebuilt before the pin editor
    // is linked again.
    BuildPinList();
    LinkPinEditor();
    if (modeRow)
        KonfigDialog->FitToRows();
}

void TME8100::LetterChanged(Integer letter)
{
    // The direction is read from the open row, because the port still has the old one until OK.
    ShowPort(letter, ShownChoice(ME8100DirectionField) == 1);
}

void TME8100::DirectionChanged(Integer direction)
{
    // The direction only shows or hides the ME-8100's mode row.
    if (FieldEditor(ME8100Fields[ME8100ModeField]))
        ShowPort(ShownChoice(ME8100LetterField), direction == 1);
}

void TME8100::getKonfigData()
{
    TIOInterface::getKonfigData();
    LinkPinEditor();
    if (!KonfigDialog)
        return;
    AddFieldRows();
    // Brings the mode row's visibility in line with the direction when the page opens, before any
    // row has changed.
    ShowPort(ShownChoice(ME8100LetterField), ShownChoice(ME8100DirectionField) == 1);
}

std::span<const TDeviceField> TME8100::Fields() const
{
    return ME8100Fields;
}

void TME8100::applyKonfigData()
{
    // The base call comes first, so the port has its new direction when SetPortLetter decides on
    // the extra pin. Without a change the pins are left alone, since making them anew would lose
    // their settings.
    TIOInterface::applyKonfigData();
    // The pins follow a direction taken (an ME-8100 output's "OE" pin).
    if (KonfigChanged())
        Port().SetPortLetter(Port().Letter);
    BuildPinList();
}

void TME8100::SimStart()
{
    TIOInterface::SimStart();
    updatePorts();
    CheckDriver();
}

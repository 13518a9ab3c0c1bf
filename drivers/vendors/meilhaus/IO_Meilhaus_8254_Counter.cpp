/*
 * Loads and reads one 8254 counter through a common pair of calls, Write and Read, that hide which
 * of three card libraries does the work. TME8254 holds the settings; its updatePorts binds the
 * library of the chosen card type and copies card type, counter and mode into both ports, which
 * work from these copies during a run. Both ports do nothing until that library is loaded. The
 * card type is an index, so the enum, the choice texts and ME8254Families must keep one order.
 */
#include "drivers/vendors/meilhaus/IO_Meilhaus_8254_Counter.h"

#include "drivers/vendors/meilhaus/DLL_Meilhaus.h"
#include "drivers/vendors/meilhaus/MeilhausCard.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/DeviceFields.h"
#include "platform/Stream.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

const TDeviceRow ME8254RowTable[] = {
    {.Class = DeviceRowClass<TME8254>("TME8254"),
     .PortName = {"Meilhaus 8254-Zähler"_ansi, "Meilhaus 8254 counter", "Meilhaus 8254 counter"},
     .Praefix = "8254-",
     .BiboName = {"Meilhaus\r8254-Zähler"_ansi, "Meilhaus\r8254 counter", "Meilhaus\rCompteur 8254"},
     .Beschriftung = {"8254"},
     .ListAtEnd = 1},
};

// The record's fields after the device record, limited to what the rows offer.
// Texts numbered from 0 in the program's language: "Zähler 0", "Modus 0".
template <Integer Count>
const std::vector<AnsiString>& NumberedTexts(const char* term)
{
    // Each Count has its own list, shared by the callers of that instantiation. It is filled anew
    // on each call so that the texts follow a change of language, and a reference returned earlier
    // shows the latest filling.
    static std::vector<AnsiString> texts;
    texts.clear();
    for (Integer n = 0; n < Count; ++n)
        texts.push_back(Translate(term) + " " + std::to_string(n));
    return texts;
}

// The card row sits among the record's fields; the base record holds it.
const TDeviceField ME8254Fields[] = {
    {.Access = FieldOf<TME8254, &TME8254::CardType>,
     .Caption = {"Typ", "Type", "Type"},
     .Min = 0,
     .Max = 2,
     .Width = 135,
     .Choices = [](const TIOPort&) -> const std::vector<AnsiString>& {
         static const std::vector<AnsiString> types = {"ME-1400", "ME-4600", "ME-8100"};
         return types;
     }},
    MeilhausCardRow(135),
    {.Access = FieldOf<TME8254, &TME8254::Counter>,
     .Caption = {"Zähler"_ansi, "Counter", "Compteur"},
     .Min = 0,
     .Max = TME8254::Counters - 1,
     .Width = 135,
     .Choices = [](const TIOPort&) -> const std::vector<AnsiString>& {
         return NumberedTexts<TME8254::Counters>("Zähler"_ansi);
     }},
    {.Access = FieldOf<TME8254, &TME8254::Mode>,
     .Caption = {"Modus", "Mode", "Mode"},
     .Min = 0,
     .Max = TME8254::Modes - 1,
     .Width = 135,
     .Choices = [](const TIOPort&) -> const std::vector<AnsiString>& {
         return NumberedTexts<TME8254::Modes>("Modus");
     }},
    {.Access = FieldOf<TME8254, &TME8254::Source>,
     .Caption = {"Source"},
     .Min = 0,
     .Max = TME8254::Sources - 1,
     .Width = 135,
     .Choices = [](const TIOPort&) -> const std::vector<AnsiString>& {
         static const std::vector<AnsiString> sources = {"SUB D", "1 MHZ", "10 MHZ", "PREVIOUS"};
         return sources;
     }},
};

// A card family's counter entries, through its own binding of the library.
struct TME8254Family {
    bool (*Load)();
    bool (*Loaded)();
    bool (*Write)(Cardinal card, Cardinal counter, Cardinal mode, Cardinal value);
    bool (*Read)(Cardinal card, Cardinal counter, Cardinal* value);
    std::span<const char* const> Files;
};

// The export list an entry belongs to.
template <class Entry>
struct TME8254EntryOf;
// Matches a pointer to member and takes the class out of its type:
// &TMe1400CounterExports::me1400CntWrite gives TMe1400CounterExports, so a family need not name
// its export list separately.
template <class Exports, class Entry>
struct TME8254EntryOf<Entry Exports::*> {
    using TExports = Exports;
};

// Builds a family's table entry at compile time. The two entries are template arguments, so the
// lambdas need no capture and can turn into the plain function pointers that TME8254Family holds.
template <class Library, auto WriteEntry, auto ReadEntry>
constexpr TME8254Family ME8254FamilyOf = {
    &LoadMeilhausDll<Library>,
    &Library::Loaded,
    [](Cardinal card, Cardinal counter, Cardinal mode, Cardinal value) {
        return bool(Library::Call(WriteEntry, card, counter, mode, value));
    },
    [](Cardinal card, Cardinal counter, Cardinal* value) { return bool(Library::Call(ReadEntry, card, counter, value)); },
    LibraryFiles<typename TME8254EntryOf<decltype(WriteEntry)>::TExports>,
};

// Indexed by card type. A new family needs its place here, in the enum and in the type texts, and
// a higher limit in FamilyOf and in the field's Max.
const TME8254Family ME8254Families[] = {
    ME8254FamilyOf<TMe1400Counter, &TMe1400CounterExports::me1400CntWrite,
                   &TMe1400CounterExports::me1400CntRead>,
    ME8254FamilyOf<TMe4000Counter, &TMe4000CounterExports::me4000CntWrite,
                   &TMe4000CounterExports::me4000CntRead>,
    ME8254FamilyOf<TMe8100Counter, &TMe8100CounterExports::me8100CntWrite,
                   &TMe8100CounterExports::me8100CntRead>,
};

const TME8254Family& FamilyOf(Integer cardType)
{
    // Holds an out-of-range card type to the nearest end, so the table is never read outside its
    // three entries: -1 gives the ME-1400 entry and 7 the ME-8100 one.
    return ME8254Families[std::size_t(std::clamp(cardType, 0, 2))];
}

constexpr Cardinal ME4600CounterModes = 0x50101;
constexpr Extended ME8254MaxStart = 65535;
// The card wants the pause after a read; the circuit steps meanwhile.
constexpr double ME8254ReadPauseMs = 10;

} // namespace

std::vector<const TDeviceRow*> ME8254Rows()
{
    return DeviceRowList(ME8254RowTable);
}

bool LoadMe8254Dll(Integer cardType)
{
    return FamilyOf(cardType).Load();
}

namespace {

// The chosen card family's library, loaded at the start, which warns with
// the device's name while it is missing; the settings need none.
TLibraryBinding ME8254Library(Integer cardType)
{
    return {.Load = FamilyOf(cardType).Load,
            .Settings = TLibraryBinding::TSettings::Shown,
            .LoadWhenPlaced = false,
            .Files = FamilyOf(cardType).Files};
}

} // namespace

// ---- Ports

TME8254LadeRegister::TME8254LadeRegister()
{
    PortName = ByLanguage<AnsiString>("Laderegister", "Load register", "Load register");
    // The order of the pins is fixed: MachEsJetzt takes the start value from channel 0 and the
    // load level from channel 1.
    AddPin(ByLanguage<AnsiString>("Startwert", "Initial value", "Initial value"), "I", 0.0L, 0.0L, false);
    AddPin(ByLanguage<AnsiString>("Laden", "Load", "Load"), "|LD", 0.0L, 5.0L, false);
    SetInputPort(false);
}

Cardinal TME8254LadeRegister::ModeCode() const
{
    // The ME-4600 modes are counted from a base code, so mode 2 becomes 0x50103; the other
    // families take the mode number as it is.
    return CardType == ME8254CardME4600 ? ME4600CounterModes + Mode : Mode;
}

void TME8254LadeRegister::MachEsJetzt()
{
    const TME8254Family& family = FamilyOf(CardType);
    if (!family.Loaded() || Pins.size() < 2)
        return;
    const bool load = ChannelAt(1).GetLogic();
    if (load == LastLoad)
        return;
    // Both edges are recorded, but just the change from high to low goes on to the write. Without
    // storing the rising edge the next fall would not be seen.
    LastLoad = load;
    if (load)
        return;
    const Extended start = ChannelAt(0).GetValue();
    // Limited, then to the nearest integer (a half to the even one); no number loads 0.
    const Extended limited = std::isnan(start) ? 0 : std::clamp<Extended>(start, 0, ME8254MaxStart);
    // A start of 70000 goes out as 65535, -3 as 0 and 2.5 as 2.
    family.Write(Cardinal(Address), Cardinal(Counter), ModeCode(), Cardinal(std::nearbyintl(limited)));
}

TME8254CounterRegister::TME8254CounterRegister()
{
    PortName = ByLanguage<AnsiString>("Zähler"_ansi, "Counter", "Compteur");
    SetInputPort(true);
    AddPin(ByLanguage<AnsiString>("Zählerstand"_ansi, "Count", "Count"), "Z", 0.0L, 0.0L, false);
    SetInputPort(true);
}

void TME8254CounterRegister::MachEsJetzt()
{
    const TME8254Family& family = FamilyOf(CardType);
    if (!family.Loaded() || Pins.empty())
        return;
    Cardinal count = 0;
    // A failed read leaves the pin at the last count instead of showing 0.
    if (family.Read(Cardinal(Address), Cardinal(Counter), &count))
        ChannelAt(0).SetValue(static_cast<Integer>(count));
    WaitMs(ME8254ReadPauseMs);
}

// ---- TME8254

TME8254::TME8254() : TME8254(ME8254RowTable[0]) {}

// The binding starts with the ME-1400, the default of CardType. The load port must come first and
// the count port second, as readFromStream checks their pins by position.
TME8254::TME8254(const TDeviceRow& row) : TLibraryInterface(row, ME8254Library(ME8254CardME1400))
{
    Ports.push_back(std::make_unique<TME8254LadeRegister>());
    Ports.push_back(std::make_unique<TME8254CounterRegister>());
    BuildPinList();
    Address = 0;
    updatePorts();
}

void TME8254::updatePorts()
{
    TIOInterface::updatePorts();
    SetBinding(ME8254Library(CardType));
    for (const auto& port : Ports) {
        auto& counter = static_cast<TME8254Port&>(*port);
        counter.CardType = Byte(CardType);
        counter.Counter = Counter;
        counter.Mode = Byte(Mode);
    }
}

std::span<const TDeviceField> TME8254::Fields() const
{
    return ME8254Fields;
}

void TME8254::applyKonfigData()
{
    TIOInterface::applyKonfigData();
    BuildPinList();
}

void TME8254::readFromStream(TStream& stream, TReader& reader)
{
    TIOInterface::readFromStream(stream, reader);
    // The steps address pins by position, so a record with other pin counts than two for loading
    // and one for the count is refused before the settings reach the ports.
    if (Ports[0]->Pins.size() != 2 || Ports[1]->Pins.size() != 1)
        throw EReadError(SInvalidPropertyValue);
    updatePorts();
}

void TME8254::SimStart()
{
    TIOInterface::SimStart();
    updatePorts();
    // CheckDriver stands first so that it runs for each card type; the clock source is then sent
    // for the ME-1400 alone, and just when the check has succeeded.
    if (CheckDriver() && CardType == ME8254CardME1400)
        TMe1400Counter::Call(&TMe1400CounterExports::me1400CntInitSrc, Cardinal(Address), Cardinal(Counter),
                             Cardinal(Source));
}

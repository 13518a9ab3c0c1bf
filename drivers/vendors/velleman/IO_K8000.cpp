/*
 * Runs the K8000 card as two devices that share their four ports and their transfer step but
 * locate the card differently. A start binds the library, passes the card number to the ports,
 * starts the library and tells it the printer port; later steps reach the ports only when the time
 * slot has passed. The output ports compare their pins with the values last sent, and the input
 * ports put library readings into their pins. The ports hold their own copy of the card number, so
 * updatePorts has to follow a change of the address or of the stored card.
 */
#include "drivers/vendors/velleman/IO_K8000.h"

#include "dialogs/DLG_Default.h"
#include "drivers/vendors/velleman/DLL_K8D.h"
#include "drivers/vendors/velleman/VellemanPins.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/DeviceFields.h"
#include "hardware/framework/HexAddressField.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/Stream.h"

#include <algorithm>
#include <string>

namespace {

const TDeviceRow K8000RowTable[] = {
    {.Class = DeviceRowClass<TK8000>("TK8000"),
     .PortName = {"Velleman K8000"},
     .Praefix = "K8000-",
     .BiboName = {"Velleman K8000\rInterface"},
     .Beschriftung = {"Velleman K8000"},
     .HelpContext = 48200,
     .ListAtEnd = 1},
};

// The texts equal those of K8000RowTable; only the class tells the two drivers apart.
const TDeviceRow K8000NRowTable[] = {
    {.Class = DeviceRowClass<TK8000N>("TK8000N"),
     .PortName = {"Velleman K8000"},
     .Praefix = "K8000-",
     .BiboName = {"Velleman K8000\rInterface"},
     .Beschriftung = {"Velleman K8000"},
     .HelpContext = 48200,
     .ListAtEnd = 1},
};

// The first register of each printer port.
constexpr Integer K8000PrinterPortBase[TK8000::PrinterPorts] = {0x378, 0x278, 0x3BC};
// The library's own numbering of the printer ports.
constexpr Integer K8000LibraryPort[TK8000::PrinterPorts] = {1, 2, 0};

// The position in this list is the index stored in the address, so its order has to match
// K8000PrinterPortBase and K8000LibraryPort.
const std::vector<AnsiString>& K8000PortChoices(const TIOPort&)
{
    static const std::vector<AnsiString> items = {"LPT 1 ($378)", "LPT 2 ($278)", "LPT 3 ($3BC)"};
    return items;
}

// "Karte #0" .. "Karte #3" in the language of the moment.
const std::vector<AnsiString>& K8000CardChoices(const TIOPort&)
{
    // Both field tables share this one vector, and the next call rebuilds it; a caller must not
    // hold on to its elements.
    static std::vector<AnsiString> items;
    items.clear();
    for (Integer n = 0; n < TK8000::CardNumbers; ++n)
        items.push_back(Translate("Karte") + " #" + std::to_string(n));
    return items;
}

// The older driver's rows are the two parts of its address; a row that shows
// no choice (a stored printer port beyond LPT 3) keeps its part.
const TDeviceField K8000Fields[] = {
    {.Access = {.Get = [](const TIOPort& device) { return K8000PrinterPort(device.Address); },
                .Set =
                    [](TIOPort& device, Integer port) {
                        // Replaces the low four bits only: address 0x21 with port 2 becomes 2 * 16
                        // + 2 = 0x22.
                        if (port >= 0 && port < TK8000::PrinterPorts)
                            device.Address = K8000Card(device.Address) * 16 + port;
                    }},
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Port [LPT]"},
     .Width = 140,
     .Choices = K8000PortChoices},
    {.Access = {.Get = [](const TIOPort& device) { return K8000Card(device.Address); },
                .Set =
                    [](TIOPort& device, Integer card) {
                        // Replaces the card bits only: address 0x12 with card 3 becomes 3 * 16 + 2
                        // = 0x32.
                        if (card >= 0 && card < TK8000::CardNumbers)
                            device.Address = card * 16 + K8000PrinterPort(device.Address);
                    }},
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Karte", "Card", "Carte"},
     .Width = 140,
     .Choices = K8000CardChoices},
};

// The newer driver's: the port's base address typed as hex, and the card
// number its first digital input keeps; a card row left without a choice
// keeps to the first card.
const TDeviceField K8000NFields[] = {
    {.Access = HexAddressText,
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Adresse [hex]", "Address [hex]", "Adresse [hex]"},
     .Width = 50,
     .MaxLength = 4},
    {.Access = {.Get = [](const TIOPort& device) { return static_cast<const TK8000N&>(device).StoredCardNumber(); },
                .Set =
                    [](TIOPort& device, Integer card) {
                        // This changes the stored number alone; the ports' CardNumber follows with
                        // the next updatePorts.
                        static_cast<TK8000N&>(device).Ports[1]->ChannelAt(0).DriverInts[TK8000N::CardNumberInt] =
                            std::clamp(card, 0, TK8000::CardNumbers - 1);
                    }},
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Karte", "Card", "Carte"},
     .Width = 140,
     .Choices = K8000CardChoices},
};

} // namespace

std::vector<const TDeviceRow*> K8000Rows()
{
    return DeviceRowList(K8000RowTable);
}

std::vector<const TDeviceRow*> K8000NRows()
{
    return DeviceRowList(K8000NRowTable);
}

// ---- Ports

TK8000_DOutPort::TK8000_DOutPort()
{
    PortName = ByLanguage("Digitalausgänge"_ansi, "Digital outputs", "Sorties digitales");
    AddVellemanPins(*this, 16, ByLanguage("Digitalausgang ", "Digital output ", "Sortie digitale "), "IO", 5.0L,
                 false, 255);
    SetInputPort(false);
}

void TK8000_DOutPort::SimStart()
{
    TIOPort::SimStart();
    LastBytes = {-1, -1};
}

// Splits the 16 pins into one byte per I/O chip and sends those that differ from LastBytes. On
// card 1 the mask 0x1234 sends 0x34 to chip 2 and 0x12 to chip 3.
void TK8000_DOutPort::MachEsJetzt()
{
    const Word mask = GetPinsAsMask16();
    const Integer card = CardNumber;
    for (Integer half = 0; half < 2; ++half) {
        const Integer byte = mask >> (8 * half) & 0xFF;
        if (byte == LastBytes[half])
            continue;
        LastBytes[half] = byte;
        TK8D::Call(&TK8DExports::IOoutput, K8DIOChip(card, half), byte);
    }
}

TK8000_DInPort::TK8000_DInPort()
{
    PortName = ByLanguage("Digitaleingänge"_ansi, "Digital inputs", "Entrées digitales"_ansi);
    AddVellemanPins(*this, 16, ByLanguage("Digitaleingang ", "Digital input ", "Entrée digitale "_ansi), "IO", 5.0L,
                 false, 255);
    SetInputPort(true);
}

// Joins the card's two chips into one mask: low 0x34 and high 0x12 give 0x1234. The pins are set
// only when both reads succeeded, so they never mix a new half with an old one.
void TK8000_DInPort::MachEsJetzt()
{
    const Integer card = CardNumber;
    const auto low = TK8D::Call(&TK8DExports::ReadIOchip, K8DIOChip(card, 0));
    const auto high = TK8D::Call(&TK8DExports::ReadIOchip, K8DIOChip(card, 1));
    // A failed read leaves the inputs as they were.
    if (low && high)
        SetPinsFromMask16(Word((*low & 0xFF) | (*high & 0xFF) << 8));
}

TK8000_AInPort::TK8000_AInPort()
{
    PortName = ByLanguage("Analogeingänge"_ansi, "Analogue inputs", "Entrées analogiques"_ansi);
    AddVellemanPins(*this, 4, "AD ", "AD", 5.0L, true, 255);
    SetInputPort(true);
}

// The library counts channels from 1, hence i + 1: the first input of card 2 is channel 4 * 2 + 1
// = 9. A channel whose read fails keeps its value while the others are still updated.
void TK8000_AInPort::MachEsJetzt()
{
    const Integer card = CardNumber;
    for (Integer i = 0; i < 4; ++i)
        if (const auto count = TK8D::Call(&TK8DExports::ReadADchannel, K8DADChannel(card, i + 1)))
            ChannelAt(i).SetRawValue(std::clamp<Integer>(*count, 0, ChannelAt(i).RawMax));
}

TK8000_AOutPort::TK8000_AOutPort()
{
    PortName = ByLanguage("Analogausgänge"_ansi, "Analogue outputs", "Sorties analogiques");
    AddVellemanPins(*this, 8, "DAC ", "DAC", 10.0L, true, 63);
    // Must stay the ninth pin, since MachEsJetzt sends index 8 through the 8-bit entry. 2.55 V
    // over 255 counts makes 0.01 V per count.
    AddPin("DA1", "DA1", 0.0L, 2.55L, true).RawMax = 255;
    SetInputPort(false);
}

void TK8000_AOutPort::SimStart()
{
    TIOPort::SimStart();
    LastCounts.fill(-1);
}

// Indexes 0 to 7 are the six-bit outputs, index 8 is DA1. On card 1, index 3 goes to DAC channel 8
// + 4 = 12 and index 8 to DA channel 2.
void TK8000_AOutPort::MachEsJetzt()
{
    const Integer card = CardNumber;
    for (Integer i = 0; i < 9; ++i) {
        const Integer count = ChannelAt(i).GetRawValue();
        if (count == LastCounts[i])
            continue;
        LastCounts[i] = count;
        if (i < 8)
            TK8D::Call(&TK8DExports::OutputDACchannel, K8DDACChannel(card, i + 1), count);
        else
            TK8D::Call(&TK8DExports::OutputDAchannel, K8DDAChannel(card), count);
    }
}

// ---- Device

TK8000::TK8000() : TK8000(K8000RowTable[0]) {}

std::span<const char* const> TK8000::CompiledFiles() const
{
    // Static because the returned span only refers to the array.
    static constexpr const char* files[] = {TK8DExports::DllName, "DLPORTIO.SYS", "DLPORTIO.DLL", "K8E.exe"};
    return files;
}

// The order of the ports matters: TK8000N finds its card number through Ports[1], the digital
// inputs.
TK8000::TK8000(const TDeviceRow& row) : TTVicInterface(row, 4)
{
    Ports.push_back(std::make_unique<TK8000_DOutPort>());
    Ports.push_back(std::make_unique<TK8000_DInPort>());
    Ports.push_back(std::make_unique<TK8000_AInPort>());
    Ports.push_back(std::make_unique<TK8000_AOutPort>());
    Address = 0;
    AddressKey = "Device";
    // During construction this virtual call runs the TK8000 version even for a TK8000N, which
    // therefore calls updatePorts again in its own constructor.
    updatePorts();
    // Equals the 16 digital and 9 analogue output pins created above.
    InputCount = 25;
    BuildPinList();
}

// Index 2, for example, claims 0x3BC to 0x3BF. The index comes from four masked bits, so it can be
// 0 to 15 but not negative, and the upper check is enough to protect the table.
Integer TK8000::claimPortRange()
{
    const Integer index = K8000PrinterPort(Address);
    if (index >= PrinterPorts)
        return PortAddressNotSet;
    const Integer base = K8000PrinterPortBase[index];
    return NT40Driver.SetPortRange(base, base + 3, true);
}

void TK8000::SelectPrinterPort()
{
    const Integer index = K8000PrinterPort(Address);
    if (index < PrinterPorts)
        TK8D::Call(&TK8DExports::SelectI2CprinterPort, K8000LibraryPort[index]);
}

void TK8000::SetCardNumber(Integer card)
{
    // The unchecked cast relies on the constructor adding only ports derived from TK8000Port; a
    // port of another kind must not be put in this list.
    for (const auto& port : Ports)
        static_cast<TK8000Port&>(*port).CardNumber = card;
}

void TK8000::updatePorts()
{
    TTVicInterface::updatePorts();
    SetCardNumber(K8000Card(Address));
}

// A missing library does not stop the start: the library calls are left out and MachEsJetzt later
// returns at once. SelectPrinterPort is virtual, so a TK8000N passes its base address at this
// point.
void TK8000::SimStart()
{
    const bool loaded = LoadK8DDll();
    updatePorts();
    if (loaded) {
        TK8D::Call(&TK8DExports::Start_K8000);
        SelectPrinterPort();
        TK8D::Call(&TK8DExports::ConfigAllIOasOutput);
    }
    // Counting from the start puts the first transfer at least one full slot later.
    LastTransfer = GetTickCount();
    TTVicInterface::SimStart();
}

// The base stops before the library does. The library stays loaded, so the next start finds it
// bound.
void TK8000::SimStop()
{
    TTVicInterface::SimStop();
    if (K8DDllLoaded())
        TK8D::Call(&TK8DExports::Stop_K8000);
}

void TK8000::MachEsJetzt()
{
    // Without the library the card is not reached at all.
    if (!K8DDllLoaded())
        return;
    // The difference of two tick counts stays right across their wrap.
    const Cardinal now = GetTickCount();
    // From 0xFFFFFF00 to 0x00000100 the unsigned difference is 0x200 = 512 ms, so this transfer
    // runs.
    if (now - LastTransfer < TransferSlotMs)
        return;
    // Taking the present time, not the old mark plus 500, means a long pause is followed by one
    // transfer and not by several to catch up.
    LastTransfer = now;
    TTVicInterface::MachEsJetzt();
}

std::span<const TDeviceField> TK8000::Fields() const
{
    return K8000Fields;
}

void TK8000::readFromStream(TStream& stream, TReader& reader)
{
    TTVicInterface::readFromStream(stream, reader);
    // Checked once the base has filled Address: 0x35 (card 3, port index 5) passes, 0x40 (card 4)
    // is refused.
    if (!AddressKept(Address))
        throw EReadError(SInvalidPropertyValue);
    updatePorts();
}

void TK8000::writeConnection(TCustomIniFile& ini, const AnsiString& section)
{
    ini.WriteString(section, "Name", PortName);
    // Valid addresses end at 0x3F, so the two leading digits cut off here hold no information.
    ini.WriteString(section, "Device", AddressHex(Address).substr(2));
}

void TK8000::readConnection(TCustomIniFile& ini, const AnsiString& section)
{
    // A missing entry reads as "00", the first card on LPT 1.
    const Integer address = HexToWord(ini.ReadString(section, "Device", "00"));
    // A card the device does not have leaves the connection as it was.
    if (AddressKept(address))
        Address = address;
    updatePorts();
}

// ---- TK8000N

TK8000N::TK8000N() : TK8000N(K8000NRowTable[0]) {}

TK8000N::TK8000N(const TDeviceRow& row) : TK8000(row)
{
    AddressKey = "Basisadresse";
    // Now the TK8000N version runs and takes the card number from the pin record instead of the
    // address.
    updatePorts();
}

Integer TK8000N::StoredCardNumber() const
{
    return Ports[1]->ChannelAt(0).DriverInts[CardNumberInt];
}

// Goes past TK8000, whose version would take the low bits of 0x378 as printer-port index 8 and
// claim nothing.
Integer TK8000N::claimPortRange()
{
    return TTVicInterface::claimPortRange();
}

void TK8000N::SelectPrinterPort()
{
    TK8D::Call(&TK8DExports::SetI2CprinterPortAddress, Address);
}

// Skips the TK8000 version on purpose: it would read card 7 out of the base address 0x378.
void TK8000N::updatePorts()
{
    TTVicInterface::updatePorts();
    SetCardNumber(StoredCardNumber());
}

std::span<const TDeviceField> TK8000N::Fields() const
{
    return K8000NFields;
}

// Calls the TTVicInterface reader directly, because the TK8000 check refuses any address above
// 0xFF and so every usual base address. Here the card number is what gets checked, before it
// reaches the ports.
void TK8000N::readFromStream(TStream& stream, TReader& reader)
{
    TTVicInterface::readFromStream(stream, reader);
    const Integer card = StoredCardNumber();
    if (card < 0 || card >= CardNumbers)
        throw EReadError(SInvalidPropertyValue);
    updatePorts();
}

void TK8000N::writeConnection(TCustomIniFile& ini, const AnsiString& section)
{
    TTVicInterface::writeConnection(ini, section);
}

// The TK8000 version would ignore an address such as 0x378 as out of range, so the reading is left
// to the base.
void TK8000N::readConnection(TCustomIniFile& ini, const AnsiString& section)
{
    TTVicInterface::readConnection(ini, section);
}

/*
 * Drives one USB box with eight channels, which are relay outputs or opto inputs depending on its
 * type. The device holds the card number and the type and rebuilds its single port when the type
 * is set; the port moves its eight channels as one mask. The start opens the card and gives the
 * port a copy of the handle; while that copy is 0, the port's transfers and resets do nothing. The
 * stop resets the values first, then closes the card and clears both copies.
 */
#include "drivers/vendors/quancom/IO_Quancom.h"

#include "drivers/vendors/quancom/DLL_QLib.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/DeviceFields.h"
#include "platform/IniFile.h"
#include "platform/Stream.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

const TDeviceRow QuancomRowTable[] = {
    {.Class = DeviceRowClass<TQuancom_USBREL8>("TQuancom_USBREL8"),
     .PortName = {"Quancom"},
     .Praefix = "QCOM",
     .BiboName = {"Quancom"},
     .Beschriftung = {"Quancom"},
     .HelpContext = 37000},
};

// Types below this are relay boxes, the rest opto inputs, so the order of the type list matters.
constexpr Byte FirstOptoType = 2;

const TQuancom_USBREL8& QuancomBox(const TIOPort& device)
{
    return static_cast<const TQuancom_USBREL8&>(device);
}

// The card number and the box type share the base record's address word
// (written by hand); these are their rows.
const TDeviceField QuancomFields[] = {
    {.Access = {.Get = [](const TIOPort& device) { return QuancomBox(device).Address; },
                .Set = [](TIOPort& device, Integer card) { static_cast<TQuancom_USBREL8&>(device).Address = card; }},
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Karte", "Card", "Carte"},
     .Width = 120,
     .Choices = [](const TIOPort&) -> const std::vector<AnsiString>& {
         // Refilled on each call because Translate may answer in another language by then; the
         // next call overwrites the list a caller still refers to.
         static std::vector<AnsiString> cards;
         cards.clear();
         for (Integer n = 0; n < TQuancom_USBREL8::CardNumbers; ++n)
             cards.push_back(Translate("Karte") + " #" + std::to_string(n));
         return cards;
     }},
    {.Access = {.Get = [](const TIOPort& device) { return Integer(QuancomBox(device).CardType); },
                .Set = [](TIOPort& device, Integer type) { static_cast<TQuancom_USBREL8&>(device).SetCardType(type); }},
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Typ", "Type", "Type"},
     .Width = 120,
     .Choices = [](const TIOPort&) -> const std::vector<AnsiString>& {
         // The index is the box type, so the order must match the ids behind QuancomUsbCardId.
         static const std::vector<AnsiString> types = {"USBREL8", "USBREL8LC", "USBOPTO8", "USBOPTO8LC"};
         return types;
     }},
};
// The box needs the pause after each transfer; the circuit steps meanwhile.
constexpr double TransferPauseMs = 10;

} // namespace

std::vector<const TDeviceRow*> QuancomRows()
{
    return DeviceRowList(QuancomRowTable);
}

// ---- TQuancom_USBREL8_DOutPort

void TQuancom_USBREL8_DOutPort::SetCardType(Byte type)
{
    // The old pins go first, as the new type changes their names and direction: type 1 gives R1 to
    // R8 as outputs, type 2 gives IN1 to IN8 as inputs.
    CardType = type;
    clearPins();
    const bool relays = type < FirstOptoType;
    PortName = relays ? Translate("Relais") : AnsiString("Opto IN");
    for (Integer n = 1; n <= 8; ++n) {
        const AnsiString number = std::to_string(n);
        AddPin(PortName + number, (relays ? "R" : "IN") + number, 0.0L, 5.0L, false);
    }
    SetInputPort(!relays);
}

void TQuancom_USBREL8_DOutPort::MachEsJetzt()
{
    if (!CardHandle)
        return;
    if (CardType < FirstOptoType) {
        const Word mask = GetPinsAsMask16();
        // An unchanged mask costs neither a call nor the pause below.
        if (mask == LastMask)
            return;
        LastMask = mask;
        TQLib::Call(&TQLibExports::QAPIExtWriteDO8, CardHandle, 0u, Cardinal(mask), 0u);
    } else {
        // A failed call leaves the inputs as they were.
        if (const auto inputs = TQLib::Call(&TQLibExports::QAPIExtReadDI8, CardHandle, 0u, 0u))
            SetPinsFromMask16(Word(*inputs));
    }
    WaitMs(TransferPauseMs);
}

// Sends the reset levels to a relay box at once instead of leaving them to the next step; an opto
// box reads its inputs again.
void TQuancom_USBREL8_DOutPort::resetValues()
{
    if (!CardHandle)
        return;
    TDOutPort::resetValues();
    MachEsJetzt();
}

// ---- TQuancom_USBREL8

TQuancom_USBREL8::TQuancom_USBREL8() : TQuancom_USBREL8(QuancomRowTable[0]) {}

TQuancom_USBREL8::TQuancom_USBREL8(const TDeviceRow& row) : TLibraryInterface(row, &LoadQLibDll, LibraryFiles<TQLibExports>)
{
    // The port must exist before SetCardType, which reaches it through Port().
    Ports.push_back(std::make_unique<TQuancom_USBREL8_DOutPort>());
    SetCardType(0);
    Address = 0;
    AddressKey = "Device";
    AddressLimit = CardNumbers - 1;
    updatePorts();
    InputCount = 8;
    BuildPinList();
}

void TQuancom_USBREL8::SetCardType(Integer type)
{
    // Clamped before narrowing to Byte: 256 narrowed first would become type 0 instead of the last
    // one.
    CardType = Byte(std::clamp(type, 0, BoxTypes - 1));
    Port().SetCardType(CardType);
    BuildPinList();
}

Integer TQuancom_USBREL8::showKonfigDialog()
{
    // The result is not used: the page opens without the library too.
    CheckDriver();
    return TIOInterface::showKonfigDialog();
}

std::span<const TDeviceField> TQuancom_USBREL8::Fields() const
{
    return QuancomFields;
}

void TQuancom_USBREL8::applyKonfigData()
{
    TIOInterface::applyKonfigData();
    // A row left without a choice keeps to the first entry.
    Address = std::clamp(Address, 0, CardNumbers - 1);
}

void TQuancom_USBREL8::writeToStream(TStream& stream, TWriter& writer)
{
    const Integer card = Address;
    // Packs both numbers into one word: card 2 of type 3 is stored as 2 + 256 * 3 = 770. Address
    // is the bare card number elsewhere, so it is put back on success and on an exception alike.
    Address = card + 256 * CardType;
    try {
        TIOInterface::writeToStream(stream, writer);
    } catch (...) {
        Address = card;
        throw;
    }
    Address = card;
}

void TQuancom_USBREL8::readFromStream(TStream& stream, TReader& reader)
{
    TIOInterface::readFromStream(stream, reader);
    // The address word comes from a file: a type or card number the boxes do
    // not have is a damaged record.
    const Integer type = Address >> 8;
    // Undoes the packing: 770 gives type 3 and card 2.
    const Integer card = Address & 0xFF;
    if (Address < 0 || type >= BoxTypes || card >= CardNumbers)
        throw EReadError(SInvalidPropertyValue);
    // SetCardType discards the port's pins, so it runs inside RebuildKeepingValues, and only after
    // the checks have passed.
    RebuildKeepingValues(Port(), [&] { SetCardType(type); });
    Address = card;
}

void TQuancom_USBREL8::SimStart()
{
    // Stays 0 when the library is absent or the open call fails; the run then goes on without
    // transfers.
    CardHandle = 0;
    if (CheckDriver())
        CardHandle = TQLib::Call(&TQLibExports::QAPIExtOpenCard, QuancomUsbCardId(CardType), Cardinal(Address))
                         .value_or(0);
    Port().CardHandle = CardHandle;
    TIOInterface::SimStart();
}

void TQuancom_USBREL8::SimStop()
{
    // Must come before the close, because the port's reset needs an open handle to reach the box.
    TIOInterface::resetValues();
    TIOInterface::SimStop();
    if (TQLib::Loaded() && CardHandle) {
        TQLib::Call(&TQLibExports::QAPIExtCloseCard, CardHandle);
        CardHandle = 0;
        // The port has its own copy; left set, it would go on using a closed handle.
        Port().CardHandle = 0;
    }
}

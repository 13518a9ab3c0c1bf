/*
 * Writes the output pins to the module through its own library, with the CH341 device base doing
 * the opening and closing. A step collects the pins as a mask, and when it differs from the last
 * one, translates it to the module's word and sends that. Started spoils the remembered mask so
 * that a new run writes at once.
 */
#include "drivers/vendors/quorin/IO_QUORIN_USBTolva.h"

#include "drivers/vendors/quorin/DLL_Tolva.h"

#include <string>

namespace {

const TDeviceRow QuorinTolvaRowTable[] = {
    {.Class = DeviceRowClass<TUSBTolva>("TUSBTolva"),
     .PortName = {"USB-Tolva"},
     .Praefix = "USBTolva-",
     .BiboName = {"QUORIN\rUSB-Tolva"},
     .Beschriftung = {"USB-Tolva"},
     .HelpContext = 37330,
     .ListAtEnd = 1},
};

// Gives the base this library's own load, open and close functions in place of the CH341 ones. The
// static object lives until the program ends.
const TCH341Link& TolvaLink()
{
    static const TCH341Link link = {
        &LoadTolvaDll,
        &TolvaDllLoaded,
        [](Cardinal index) { TTolva::Call(&TTolvaExports::CH341OpenDevice, index); },
        [](Cardinal index) { TTolva::Call(&TTolvaExports::CH341CloseDevice, index); },
        LibraryFiles<TTolvaExports>,
    };
    return link;
}

// Each output's connector pin and its bit in the module's output word.
struct TTolvaOutput {
    const char* Description;
    Cardinal WordBit;
};
constexpr TTolvaOutput TolvaOutputs[] = {
    {"OUT 0  - Pin 10", 0x00400}, {"OUT 1  - Pin 11", 0x02000}, {"OUT 2  - Pin 12", 0x00200},
    {"OUT 3  - Pin 13", 0x00800}, {"OUT 4  - Pin 14", 0x04000}, {"OUT 5  - Pin 15", 0x00100},
    {"OUT 6  - Pin 16", 0x10000}, {"OUT 7  - Pin 17", 0x08000}, {"OUT 8  - Pin 1", 0x20000},
};
constexpr Cardinal TolvaAllLines = 0xFFFFFFFF;
constexpr double TolvaPauseMs = 1;

} // namespace

std::vector<const TDeviceRow*> QuorinTolvaRows()
{
    return DeviceRowList(QuorinTolvaRowTable);
}

// ---- TUSBTolvaPort

TUSBTolvaPort::TUSBTolvaPort()
{
    PortName = "DIGITAL OUT";
    for (std::size_t i = 0; i < std::size(TolvaOutputs); ++i)
        AddPin(TolvaOutputs[i].Description, "OUT" + std::to_string(i), 0.0L, 5.0L, false);
    SetInputPort(false);
}

// The outputs' bits do not follow their numbers, so each set mask bit is looked up: mask 0005h
// (OUT 0 and OUT 2) gives 00400h | 00200h = 00600h. Mask bits above the ninth are ignored.
Cardinal TUSBTolvaPort::OutputWord(Word mask)
{
    Cardinal word = 0;
    for (std::size_t i = 0; i < std::size(TolvaOutputs); ++i)
        if ((mask >> i) & 1)
            word |= TolvaOutputs[i].WordBit;
    return word;
}

void TUSBTolvaPort::MachEsJetzt()
{
    if (!Running || !TolvaDllLoaded())
        return;
    const Word mask = GetPinsAsMask16();
    if (mask != LastMask) {
        LastMask = mask;
        TTolva::Call(&TTolvaExports::CH341SetOutput, Cardinal(Address), TolvaAllLines, TolvaAllLines,
                     OutputWord(mask));
    }
    // The pause comes in each step that gets this far, written or not.
    WaitMs(TolvaPauseMs);
}

// ---- TUSBTolva

TUSBTolva::TUSBTolva() : TUSBTolva(QuorinTolvaRowTable[0]) {}

TUSBTolva::TUSBTolva(const TDeviceRow& row) : TCH341Device(row, TolvaLink(), LastIndex)
{
    Ports.push_back(std::make_unique<TUSBTolvaPort>());
    BuildPinList();
    Address = 0;
    AddressKey = "Device";
    AddressLimit = LastIndex;
    updatePorts();
}

void TUSBTolva::Started()
{
    // A mask of nine pins has bits 9 to 15 clear; its inverse has them set and so differs from
    // whatever the pins show next: 0005h becomes FFFAh.
    Port().LastMask = Word(~Port().LastMask);
}

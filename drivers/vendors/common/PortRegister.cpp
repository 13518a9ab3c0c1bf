/*
 * Transfers a whole 8-bit or 16-bit I/O register when the simulated clock falls. setPinValue
 * watches the clock and only notes the edge in pending_; the next MachEsJetzt of the device passes
 * it on to its single port, which writes or reads according to the table row. Device and port
 * share that row by reference, and it fixes width, direction and channel names. Since the clock
 * has no channel, InputCount is set again after the base class has loaded or applied a
 * configuration.
 */
#include "drivers/vendors/common/PortRegister.h"

#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"

#include <cstddef>
#include <type_traits>

namespace {

// ClockInput has to agree with ClockIndex(): the bit count for a write register, 0 for a read
// register. The first row also serves the default constructor.
const TPortRegisterRow PortRegisterRowTable[] = {
    {{.Class = DeviceRowClass<TPortRegister>("TwPort"),
      .PortName = {"8-Bit-Register (write)", "Port write (8 bit)", "Ecriture port (8 bits)"},
      .Praefix = "WPort8-",
      .BiboName = {"Port-WRITE", "Port-WRITE", "Port-Ecriture"},
      .Beschriftung = {"Port-WRITE", "Port-WRITE", "Port-Ecriture"},
      .HelpContext = 42000,
      .OlderName = "TBTPort_W",
      .ClockInput = 8},
     8, true, {"Bit ", "Bit ", "Bit "}},
    {{.Class = DeviceRowClass<TPortRegister>("TrPort"),
      .PortName = {"8-Bit-Register (read)", "Port read (8 bit)", "Lecture port (8 bits)"},
      .Praefix = "RPort8-",
      .BiboName = {"Port-READ", "Port-READ", "Port-Lecture"},
      .Beschriftung = {"Port-READ", "Port-READ", "Port-Lecture"},
      .HelpContext = 42000,
      .OlderName = "TBTPort_R",
      .ClockInput = 0},
     8, false, {"Bit ", "Bit ", "Bit "}},
    {{.Class = DeviceRowClass<TPortRegister>("TwPort16"),
      .PortName = {"16-Bit-Register (write)", "Port write (16 bit)", "Ecriture port (16 bits)"},
      .Praefix = "WPort16-",
      .BiboName = {"Port-WRITE\r(16)", "Port-WRITE\r(16)", "Port-Ecriture\r(16)"},
      .Beschriftung = {"Port-WRITE (16)", "Port-WRITE (16)", "Port-Ecriture (16)"},
      .HelpContext = 42000,
      .OlderName = "TBTPort16_W",
      .ClockInput = 16},
     16, true, {"Bit ", "Bit ", "Bit "}},
    {{.Class = DeviceRowClass<TPortRegister>("TrPort16"),
      .PortName = {"16-Bit-Register (read)", "Port read (16 bit)", "Lecture Port (16 bits)"},
      .Praefix = "RPort16-",
      .BiboName = {"Port-READ\r(16)", "Port-READ\r(16)", "Port-Lecture\r(16)"},
      .Beschriftung = {"Port-READ (16)", "Port-READ (16)", "Port-Lecture (16)"},
      .HelpContext = 42000,
      .OlderName = "TBTPort16_R",
      .ClockInput = 0},
     16, false, {"Bit ", "Bit ", "Bits "}},
};

} // namespace

// ---- Port

TPortRegisterPort::TPortRegisterPort(const TPortRegisterRow& row, const TPortAccess& access)
    : row_(row), access_(access)
{
    PortName = ByLanguage<const char*>("Daten", "Data", "Données"_ansi);
    const char* bitName = row.BitName[LanguageChoice()];
    for (Integer n = 0; n < row.Bits; ++n)
        AddPin(bitName + std::to_string(n), "D" + std::to_string(n), 0, 5, false);
    SetInputPort(!row.Writes);
}

void TPortRegisterPort::MachEsJetzt()
{
    if (Address < LowestPort)
        return;
    if (row_.Writes) {
        if (row_.Bits == 16)
            access_.PortWriteWord(Address, GetPinsAsMask16());
        else
            access_.PortWriteByte(Address, Byte(GetPinsAsMask16()));
        return;
    }
    // Channel i gets bit i, so a value of 0x0005 sets D0 and D2 high and the others low.
    const Word bits = row_.Bits == 16 ? access_.PortReadWord(Address) : access_.PortReadByte(Address);
    for (Integer i = 0; i < row_.Bits && i < static_cast<Integer>(Pins.size()); ++i)
        ChannelAt(i).SetLogic((bits >> i & 1) != 0);
}

// ---- Device

TPortRegister::TPortRegister() : TPortRegister(PortRegisterRowTable[0].Device) {}

// The span is the width in bytes, so 1 or 2 ports. FamilyRow needs a row that sits inside a
// TPortRegisterRow, as those in the table do.
TPortRegister::TPortRegister(const TDeviceRow& row)
    : TTVicInterface(row, FamilyRow<TPortRegisterRow>(row).Bits / 8), info_(FamilyRow<TPortRegisterRow>(row))
{
    Ports.push_back(std::make_unique<TPortRegisterPort>(info_, Access));
    BuildPinList();
    InputCount = TableInputCount();
    updatePorts();
}

void TPortRegister::setPinValue(Integer i, Extended value)
{
    if (i == ClockIndex()) {
        // Above 2.5 counts as high, exactly 2.5 as low. pending_ stays set once a fall was seen,
        // so a clock that drops and rises again before the next step still causes a transfer,
        // while several falls before it cause just one.
        const bool high = value > 2.5L;
        if (high != clockHigh_) {
            clockHigh_ = high;
            pending_ = pending_ || !high;
        }
        return;
    }
    // A read register has no data inputs, so values for other indices are dropped.
    if (info_.Writes)
        TTVicInterface::setPinValue(i, value);
}

void TPortRegister::setInputUsed(Integer i, bool used)
{
    // Only the data inputs of a write register have channels.
    if (info_.Writes && i < info_.Bits)
        TTVicInterface::setInputUsed(i, used);
}

AnsiString TPortRegister::getInputShortName(Integer i)
{
    if (i == ClockIndex())
        return "|CK";
    return info_.Writes ? TTVicInterface::getInputShortName(i) : AnsiString();
}

void TPortRegister::MachEsJetzt()
{
    if (!pending_)
        return;
    Ports[0]->MachEsJetzt();
    pending_ = false;
}

void TPortRegister::SimStart()
{
    // The clock starts as low, so a first low value is no edge; it must be seen high before a fall
    // can count.
    clockHigh_ = false;
    pending_ = false;
    TTVicInterface::SimStart();
}

void TPortRegister::readFromStream(TStream& stream, TReader& reader)
{
    TTVicInterface::readFromStream(stream, reader);
    InputCount = TableInputCount();
}

std::span<const TDeviceField> TPortRegister::BaseFields() const
{
    return HexAddressRows;
}

void TPortRegister::applyKonfigData()
{
    TTVicInterface::applyKonfigData();
    InputCount = TableInputCount();
}

std::vector<const TDeviceRow*> PortRegisterRows()
{
    return DeviceRowList(PortRegisterRowTable);
}

#include "drivers/vendors/elv/IO_UIO88.h"

#include "drivers/vendors/FoundDeviceField.h"
#include "drivers/vendors/elv/ElvFrame.h"
#include "drivers/vendors/ftdi/DLL_Ftd2xx.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/DeviceFields.h"
#include "hardware/framework/LibraryInterface.h"
#include "platform/IniFile.h"
#include "platform/Stream.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// The record after the device's: the serial number chosen last; then the
// module row, whose number is the address.
const TDeviceField UIO88Fields[] = {
    {.Access = FieldOf<TUIO88, &TUIO88::PreferedSerialNo>},
    FoundDeviceField([](const TIOPort& device) -> const std::vector<AnsiString>& {
        return static_cast<const TUIO88&>(device).DeviceItems();
    }, 130),
};

const TDeviceRow UIO88RowTable[] = {
    {.Class = DeviceRowClass<TUIO88>("TUIO88"),
     .PortName = {"ELV-UIO88"},
     .Praefix = "UIO88-",
     .BiboName = {"ELV-UIO88"},
     .Beschriftung = {"ELV-UIO88"},
     .HelpContext = 37150},
};

constexpr const char* UIO88Description = "ELV USB-I/O-Interface";
constexpr double UIO88TurnWaitMs = 10;
// More FTDI devices than a USB tree holds: a count beyond it is no count.
constexpr DWORD UIO88ListLimit = 256;
// The most a reply read takes at once.
constexpr std::size_t UIO88ReadLimit = 90;

} // namespace

std::vector<const TDeviceRow*> UIO88Rows()
{
    return DeviceRowList(UIO88RowTable);
}

// ---- Ports

TUIO88DOutPort::TUIO88DOutPort()
{
    NameChannels(*this, "Ausgang", "DO");
}

void TUIO88DOutPort::MachEsJetzt()
{
    if (!Running || !Handle)
        return;
    const Byte data = Byte(GetPinsAsMask16() & 0xFF);
    // Only a byte that went out counts as sent: a module plugged in again
    // gets it at the next start.
    if (data != LastSent && Line.Write(ElvFrame(TDeviceBytes::Of({Byte('o'), data}))))
        LastSent = data;
    WaitMs(UIO88TurnWaitMs);
}

TUIO88DInPort::TUIO88DInPort()
{
    NameChannels(*this, "Eingang", "DI");
}

void TUIO88DInPort::SimStart()
{
    ReplyBytes.Clear();
    ReplyWait.Start();
    TDInPort::SimStart();
}

void TUIO88DInPort::MachEsJetzt()
{
    if (!Running || !Handle)
        return;
    const auto turn = ReplyWait.Turn(Line, [this] {
        if (!ReplyWait.Awaiting()) {
            Line.Write(ElvFrame(TDeviceBytes::Of(Byte('I'))));
            ReplyWait.Await();
            WaitMs(UIO88TurnWaitMs);
            return;
        }
        ReadReply();
    });
    if (turn == TReplyWait::TTurn::Refused)
        ReplyBytes.Clear();
}

void TUIO88DInPort::ReadReply()
{
    // Bytes outside a frame answer none; which whole frame answers the
    // request, the wait tells. A malformed frame is dropped and the wait
    // goes on for the reply.
    std::vector<TDeviceBytes> frames;
    std::size_t outside = 0;
    for (const Byte c : Line.Read(UIO88ReadLimit)) {
        const bool framed = !ReplyBytes.Empty() || Byte(c) == ElvStx;
        if (ElvCollect(ReplyBytes, Byte(c), Uio88ReplyMaxSize)) {
            frames.push_back(ReplyBytes);
            ReplyBytes.Clear();
        } else {
            outside += !framed;
        }
    }
    ReplyWait.Dropped(outside);
    const std::optional<TDeviceBytes> reply =
        ReplyWait.Answer(std::move(frames), 0, !ReplyBytes.Empty(),
                         [](const TDeviceBytes& frame) { return Uio88Inputs(frame).has_value(); });
    if (!reply)
        return;
    // What began after the answer answers nothing.
    ReplyWait.Dropped(ReplyBytes.Size());
    ReplyBytes.Clear();
    SetPinsFromMask16(*Uio88Inputs(*reply));
    ReplyWait.Taken();
}

// ---- Device

TUIO88::TUIO88() : TUIO88(UIO88RowTable[0]) {}

TUIO88::TUIO88(const TDeviceRow& row) : TIOInterface(row)
{
    Ports.push_back(std::make_unique<TUIO88DOutPort>());
    Ports.push_back(std::make_unique<TUIO88DInPort>());
    BuildPinList();
    InputCount = 8;
    Address = 0;
    AddressKey = "Device";
    updatePorts();
}

std::span<const char* const> TUIO88::CompiledFiles() const
{
    return LibraryFiles<TFtd2xxExports>;
}

void TUIO88::ListSerials()
{
    SerialList.clear();
    if (!LoadUio88Dll())
        return;
    TFtdiTransport(Handle).PurgeAll();
    DWORD count = 0;
    if (D2xx::FT_ListDevices(&count, FT_LIST_NUMBER_ONLY) != FT_OK)
        return;
    for (DWORD i = 0; i < std::min(count, UIO88ListLimit); ++i) {
        AnsiString description;
        if (D2xx::FT_ListDevices(i, &description, FT_LIST_BY_INDEX | FT_OPEN_BY_DESCRIPTION) != FT_OK ||
            description != UIO88Description)
            continue;
        AnsiString serialNo;
        D2xx::FT_ListDevices(i, &serialNo, FT_LIST_BY_INDEX | FT_OPEN_BY_SERIAL_NUMBER);
        SerialList.push_back(serialNo);
    }
}

void TUIO88::getKonfigData()
{
    TIOInterface::getKonfigData();
    if (deviceItems_.empty()) {
        deviceItems_.push_back(Translate("Kein"));
        ListSerials();
        for (std::size_t n = 1; n <= SerialList.size(); ++n)
            deviceItems_.push_back("ELV - UIO88 #" + std::to_string(n));
    }
    SetPinEditorPorts(Ports);
}

std::span<const TDeviceField> TUIO88::Fields() const
{
    return UIO88Fields;
}

void TUIO88::applyKonfigData()
{
    const Integer shown = Address;
    TIOInterface::applyKonfigData();
    // A module chosen now is the one remembered; an OK that left the row
    // keeps the remembered one, whichever module sits at its place now.
    if (Address == shown)
        return;
    ListSerials();
    if (Address > 0 && std::size_t(Address) <= SerialList.size())
        PreferedSerialNo = SerialList[Address - 1];
}

void TUIO88::writeConnection(TCustomIniFile& ini, const AnsiString& section)
{
    TIOInterface::writeConnection(ini, section);
    ini.WriteString(section, "Prefered_SerialNo", PreferedSerialNo);
}

void TUIO88::readConnection(TCustomIniFile& ini, const AnsiString& section)
{
    PreferedSerialNo = ini.ReadString(section, "Prefered_SerialNo", "");
    TIOInterface::readConnection(ini, section);
}

bool TUIO88::Open(const AnsiString& serialNo)
{
    Handle = 0;
    // An empty number would open whichever module has none.
    return !serialNo.empty() && D2xx::FT_OpenEx(serialNo, FT_OPEN_BY_SERIAL_NUMBER, &Handle) == FT_OK && Handle;
}

void TUIO88::SimStart()
{
    ListSerials();
    if (!Open(PreferedSerialNo) && Address > 0 && std::size_t(Address) <= SerialList.size()) {
        PreferedSerialNo = SerialList[Address - 1];
        Open(PreferedSerialNo);
    }
    if (Handle) {
        D2xx::FT_SetBaudRate(Handle, 9600);
        D2xx::FT_SetDataCharacteristics(Handle, FT_BITS_8, FT_STOP_BITS_1, FT_PARITY_EVEN);
        D2xx::FT_SetFlowControl(Handle, FT_FLOW_NONE, 0x11, 0x13);
        D2xx::FT_SetChars(Handle, 0, 0, 0, 0);
        D2xx::FT_SetTimeouts(Handle, 1, 0);
    }
    OutPort().Handle = Handle;
    InPort().Handle = Handle;
    TIOInterface::SimStart();
}

void TUIO88::SimStop()
{
    TIOInterface::SimStop();
    if (Handle)
        D2xx::FT_Close(Handle);
    Handle = 0;
    OutPort().Handle = 0;
    InPort().Handle = 0;
}

void TUIO88::MachEsJetzt()
{
    if (Address == 0 || OutPort().Waiting || InPort().Waiting || !Running)
        return;
    if (OutputTurn)
        OutPort().MachEsJetzt();
    else
        InPort().MachEsJetzt();
    OutputTurn = !OutputTurn;
}

/*
 * Carries values from the Send pins through a blocking library call to the Receive pins. A falling
 * trigger edge marks a device as pending; once the shared turn reaches it, MachEsJetzt copies pins
 * and settings into a TTransmitThread and starts it, and a later step writes the results out and
 * passes the turn on. The device list and the turn index are shared by all devices: SimStart
 * enters a device, and the first SimStop empties the list, which ends the rotation for all of them
 * before the bus is closed.
 */
#include "drivers/vendors/easybus/IO_EasyBus.h"

#include "drivers/vendors/easybus/DLL_EasyBus.h"
#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/DeviceFields.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/Rounding.h"
#include "platform/Stream.h"

#include <algorithm>
#include <chrono>
#include <string>

namespace {

const TDeviceRow EasyBusRowTable[] = {
    {.Class = DeviceRowClass<TEasyBus>("TEasyBus"),
     .PortName = {"EasyBus - EBTransmit"},
     .Praefix = "EsyB-",
     .BiboName = {"EasyBus"},
     .Beschriftung = {"EasyBus"},
     .HelpContext = 36803},
};

// The devices of the running circuit in the order of their start, and the
// index of the one whose turn it is; main thread only.
std::vector<TEasyBus*> EasyBusDevices;
std::size_t EasyBusTurn = 0;
// The constant exists for its initialiser, which registers the reset at program start. The list
// does not own the devices, so clearing it deletes nothing.
const bool EasyBusGlobalsReset = AddGlobalsReset([] {
    EasyBusDevices.clear();
    EasyBusTurn = 0;
});

enum : Integer { EBValue, EBInteger, EBPriority, EBFlag };   // pins of both ports; Send's 3 is |TRG, Receive's BSY

// The position in the list is the COM number, with 0 for none, so ComIndex can go to EBOpenCom
// unchanged. The list is refilled on each call because its first entry is translated; it is static
// because a reference is returned.
const std::vector<AnsiString>& EasyBusComList(const TIOPort&)
{
    static std::vector<AnsiString> items;
    items = {Translate("Kein")};
    for (Integer n = 1; n <= 30; ++n)
        items.push_back("COM " + std::to_string(n));
    return items;
}

// The position is the converter number handed to EBOpenCom. All twenty numbers can be chosen,
// named or not; entry 8, the default, reads "8 GRS3100, GRS3105 (for hand-held devices)".
const std::vector<AnsiString>& EasyBusConverterList(const TIOPort&)
{
    static const std::vector<AnsiString> items = [] {
        std::vector<AnsiString> list;
        for (Integer n = 0; n < 20; ++n)
            list.push_back(std::to_string(n) + " ");
        list[0] += "EB2000";
        list[1] += "EB3000";
        list[6] += "EBW1,EBW64,EBW240";
        list[7] += "EBW64E (universal Echo)";
        list[8] += "GRS3100, GRS3105 (for hand-held devices)";
        return list;
    }();
    return items;
}

// The position is the function code itself, so the list needs all 513 entries from 0 to 512
// without gaps. Code 3 shows as "3 EB_GetStatus", code 5 just as "5".
const std::vector<AnsiString>& EasyBusFunctionList(const TIOPort&)
{
    static const std::vector<AnsiString> items = [] {
        std::vector<AnsiString> list;
        for (Integer n = 0; n <= 512; ++n)
            list.push_back(std::to_string(n));
        static const std::pair<Integer, const char*> named[] = {
            {0, "EB_GetValue"}, {1, "EB_SetValue"}, {3, "EB_GetStatus"}, {6, "EB_GetMinValue"},
            {7, "EB_GetMaxValue"}, {12, "EB_GetSerialNumber"}, {13, "EB_SetNewAddress"}, {14, "EB_GetAddress"},
            {22, "EB_GetMinAlarm"}, {23, "EB_GetMaxAlarm"}, {24, "EB_GetAlarmdelay"}, {25, "EB_GetAlarmfunction"},
            {32, "EB_GetConfigFlag"}, {100, "EB_SetStatus"}, {102, "EB_SetMinAlarm"}, {103, "EB_SetMaxAlarm"},
            {104, "EB_SetAlarmdelay"}, {105, "EB_SetAlarmfunction"}, {160, "EB_SetConfigFlag"},
            {174, "EB_ClearMinValue"}, {175, "EB_ClearMaxValue"}, {176, "EB_GetMinRange"}, {177, "EB_GetMaxRange"},
            {178, "EB_GetUnitCode"}, {179, "EB_GetDecimalPoint"}, {180, "EB_GetMeasCode"},
            {191, "EB_SetDispMeasCode"}, {192, "EB_SetDispMinRange"}, {193, "EB_SetDispMaxRange"},
            {194, "EB_SetDispUnitCode"}, {195, "EB_SetDispDecPoint"}, {199, "EB_GetDispMeasuring"},
            {200, "EB_GetDispMinRange"}, {201, "EB_GetDispMaxRange"}, {202, "EB_GetDispUnitCode"},
            {203, "EB_GetBatteryState"}, {204, "EB_GetDispDecPoint"}, {208, "EB_GetChannelcount"},
            {210, "EB_GetElectrodeState"}, {214, "EB_GetSlopeCorrection"}, {215, "EB_SetSlopeCorrection"},
            {216, "EB_GetOffsetCorrection"}, {217, "EB_SetOffsetCorrection"}, {218, "EB_GetCorrFactor"},
            {219, "EB_SetCorrFactor"}, {220, "EB_GetAltitude"}, {221, "EB_SetAltitude"},
            {222, "EB_GetPowerOffTime"}, {223, "EB_SetPowerOffTime"}, {224, "EB_GetLoggerData"},
            {225, "EB_GetLoggerCycle"}, {226, "EB_SetLoggerCycle"}, {227, "EB_StartLogger"},
            {228, "EB_GetLoggerCount"}, {229, "EB_GetLoggerstate"}, {233, "EB_GetRealtimeClock"},
            {234, "EB_SetRealtimeClock"}, {236, "EB_GetLoggerSize"}, {240, "EB_Reset"},
            {248, "EB_ModuleSpecific"}, {254, "EB_GetSoftwareInfo"}};
        // The code is used as an index, so a name added to the table must have a code from 0 to
        // 512.
        for (const auto& [code, name] : named)
            list[std::size_t(code)] += std::string(" ") + name;
        return list;
    }();
    return items;
}

// The record after the device's: indexes into the page's lists. The page
// shows the COM port first and the bus address (the device's) before the
// function.
const TDeviceField EasyBusFields[] = {
    {.Access = FieldOf<TEasyBus, &TEasyBus::Converter>,
     .Caption = {"Converter", "Converter", "Converter"},
     .Min = 0,
     .Max = 19,
     .Width = 250,
     .Choices = EasyBusConverterList},
    {.Access = FieldOf<TEasyBus, &TEasyBus::ComIndex>,
     .Caption = {"COM", "COM", "COM"},
     .Min = 0,
     .Max = 30,
     .Width = 80,
     .Choices = EasyBusComList,
     .RowOrder = -1},
    {.Access = FieldOf<TIOPort, &TIOPort::Address>,
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Adresse [0..255]", "Address [0..255]", "Adresse [0..255]"},
     .Min = 0,
     .Max = 31,
     .Width = 60,
     .Outside = TOutside::Keep},   // the bus takes addresses up to 255 (applyKonfigData)
    {.Access = FieldOf<TEasyBus, &TEasyBus::FunctionCode>,
     .Caption = {"Function", "Function", "Function"},
     .Min = 0,
     .Max = 512,
     .Width = 250,
     .Choices = EasyBusFunctionList},
};

} // namespace

std::vector<const TDeviceRow*> EasyBusRows()
{
    return DeviceRowList(EasyBusRowTable);
}

// ---- TTransmitThread

TTransmitThread::~TTransmitThread()
{
    // Destroying a std::thread that is still joinable ends the program. The join has no time
    // limit; an object that was never started has nothing to join.
    if (thread_.joinable())
        thread_.join();
}

void TTransmitThread::Start()
{
    // The worker writes through this, so the object must stay where it is until the join. Start
    // may run only once per object, because assigning to a joinable std::thread ends the program;
    // each transmission therefore gets a new object.
    thread_ = std::thread([this] {
        TEasyBus_Dll::Call(&TEasyBusExports::EBTransmit, Address, FunctionCode, &PriorityValue, &FloatValue,
                           &IntValue);
        // Set last, after the call has filled the values. The release pairs with the acquire in
        // Finished, so whoever sees true also sees the results.
        finished_.store(true, std::memory_order_release);
    });
}

// Polls once per millisecond and blocks the caller meanwhile. The steady clock keeps the limit
// independent of changes to the system time.
bool TTransmitThread::WaitFor(Integer ms) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!Finished() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Asked once more, so a call that returned during the last sleep still counts.
    return Finished();
}

// ---- TEasyBus

TEasyBus::TEasyBus() : TEasyBus(EasyBusRowTable[0]) {}

TEasyBus::TEasyBus(const TDeviceRow& row) : TLibraryInterface(row, &LoadEasyBusDll, LibraryFiles<TEasyBusExports>)
{
    auto send = std::make_unique<TDOutPort>();
    // Emptied first, so that the pins added below get the indexes 0 to 3 of the EBValue enum. Both
    // ports need this same order.
    send->clearPins();
    send->PortName = "Send";
    send->AddPin("Floating point value", "VAL", 0, 5, false);
    send->AddPin("Integer value", "INT", 0, 5, false);
    send->AddPin("Priority value", "PRI", 0, 5, false);
    send->AddPin("Trigger transmission", "|TRG", 0, 5, false);
    send->SetInputPort(false);
    auto receive = std::make_unique<TDInPort>();
    receive->clearPins();
    receive->PortName = "Receive";
    receive->AddPin("Floating point value", "VAL", 0, 5, false);
    receive->AddPin("Integer value", "INT", 0, 5, false);
    receive->AddPin("Priority value", "PRI", 0, 5, false);
    receive->AddPin("Busy", "BSY", 0, 5, false);
    receive->SetInputPort(true);
    // SendPort and ReceivePort address the ports by position: Send must be 0 and Receive 1.
    Ports.push_back(std::move(send));
    Ports.push_back(std::move(receive));
    Address = 0;
    AddressKey = "Device";
    BuildPinList();
}

TEasyBus::~TEasyBus()
{
    // The list holds plain pointers, so a device has to leave it before it is gone.
    std::erase(EasyBusDevices, this);
    // The worker is joined before the device it writes into goes.
    Transfer.reset();
}

Integer TEasyBus::showKonfigDialog()
{
    return TIOInterface::showKonfigDialog();
}

void TEasyBus::getKonfigData()
{
    TIOInterface::getKonfigData();
    HandPinEditorOver(Ports);
}

std::span<const TDeviceField> TEasyBus::Fields() const
{
    return EasyBusFields;
}

void TEasyBus::applyKonfigData()
{
    TIOInterface::applyKonfigData();
    // A connection may have named an address beyond the bus's.
    Address = std::clamp(Address, 0, 255);
}

void TEasyBus::readFromStream(TStream& stream, TReader& reader)
{
    TIOInterface::readFromStream(stream, reader);
    updatePorts();
}

void TEasyBus::writeConnection(TCustomIniFile& ini, const AnsiString& section)
{
    ini.WriteString(section, "Name", PortName);
    ini.WriteString(section, "Device", AddressHex(Address));
}

void TEasyBus::readConnection(TCustomIniFile& ini, const AnsiString& section)
{
    // A section without the key gives address 0. The name is written along with the address but
    // not read back.
    Address = HexToWord(ini.ReadString(section, "Device", "0000"));
    updatePorts();
}

void TEasyBus::SimStart()
{
    // A call left from an earlier run is over: it was joined at that stop.
    Active = CheckDriver();
    // Entered once at most, so a device gets one turn per round even if it is started twice.
    // Devices without the library are checked in MachEsJetzt, not here.
    if (std::find(EasyBusDevices.begin(), EasyBusDevices.end(), this) == EasyBusDevices.end())
        EasyBusDevices.push_back(this);
    EasyBusTurn = 0;
    updatePorts();
    if (Active)
        TEasyBus_Dll::Call(&TEasyBusExports::EBOpenCom, ComIndex, 4800, Converter);
    TIOInterface::SimStart();
}

// Only waits and reports. Transfer is kept even after the message, because SimStop still needs it
// to tell whether a call was made.
void TEasyBus::EndTransfer()
{
    if (!Transfer)
        return;
    if (!Transfer->WaitFor(StopWaitMs))
        MessageBox(ByLanguage("Der EASYBUS antwortet nicht (EBTransmit).", "The EASYBUS does not answer (EBTransmit).",
                              "L'EASYBUS ne répond pas (EBTransmit)."_ansi),
                   PortName, MB_OK | MB_ICONERROR);
}

void TEasyBus::SimStop()
{
    // The bus is shared: the call on it may be another device's (the one
    // holding the turn), and the first stop closes the bus.
    for (TEasyBus* device : EasyBusDevices)
        if (device != this)
            device->EndTransfer();
    EndTransfer();
    // With the list empty, MachEsJetzt of the other devices returns before it can start a call on
    // the bus that is about to close.
    EasyBusDevices.clear();
    EasyBusTurn = 0;
    TIOInterface::SimStop();
    // The close comes before Transfer.reset(), whose join would otherwise wait without limit for a
    // call that outlasted StopWaitMs.
    if (Active)
        TEasyBus_Dll::Call(&TEasyBusExports::EBCloseCom);
    // Closing the bus ends a call that did not return; its results belong to
    // the stopped run, and so does its trigger. A trigger still waiting for
    // its turn made no call: it goes out in the next run.
    if (Transfer)
        Pending = false;
    Transfer.reset();
    Active = false;
}

void TEasyBus::MachEsJetzt()
{
    if (!Running || !Active)
        return;
    // The trigger is read in every step, also while another device holds the turn, so an edge is
    // not lost in the queue. Further edges while Pending is set are merged into the one
    // transmission.
    TPin& trigger = SendPort().ChannelAt(EBFlag);
    if (TakeFallingEdge(trigger.LastLevel, trigger.GetLogic()))
        Pending = true;
    // Written before the results are handled, so BSY falls one step after the new values reach the
    // Receive pins. A circuit waiting for BSY to go low finds them in place.
    ReceivePort().ChannelAt(EBFlag).SetLogic(Pending);
    // Past this line the device holds the turn. The tests also guard the index and keep passTurn
    // from dividing by an empty list's size.
    if (EasyBusDevices.empty() || EasyBusTurn >= EasyBusDevices.size() || EasyBusDevices[EasyBusTurn] != this)
        return;
    const auto passTurn = [] { EasyBusTurn = (EasyBusTurn + 1) % EasyBusDevices.size(); };
    if (!Transfer) {
        // A device with nothing to send gives the turn away at once; with three devices it runs 0,
        // 1, 2, 0.
        if (!Pending) {
            passTurn();
            return;
        }
        // All arguments are copied before Start, since the worker owns the object's values from
        // then on. Later changes at the Send pins do not reach a running call.
        Transfer = std::make_unique<TTransmitThread>();
        const TIOPort& send = SendPort();
        Transfer->Address = Address;
        Transfer->FunctionCode = FunctionCode;
        Transfer->FloatValue = double(send.ChannelAt(EBValue).GetValue());
        // Rounded to a whole number and limited to the Integer range, so 2.6 is sent as 3 and a
        // huge pin value does not overflow.
        Transfer->IntValue = SaturatedRound<Integer>(send.ChannelAt(EBInteger).GetValue());
        Transfer->PriorityValue = SaturatedRound<Integer>(send.ChannelAt(EBPriority).GetValue());
        Transfer->Start();
        return;
    }
    // The turn is kept while the call runs, which is what holds the other devices off the bus.
    if (!Transfer->Finished())
        return;
    const TIOPort& receive = ReceivePort();
    receive.ChannelAt(EBValue).SetValue(Transfer->FloatValue);
    receive.ChannelAt(EBInteger).SetValue(Transfer->IntValue);
    receive.ChannelAt(EBPriority).SetValue(Transfer->PriorityValue);
    // The results are out, so the object can go. Its join is short, because setting the finished
    // flag was the worker's last action.
    Transfer.reset();
    passTurn();
    Pending = false;
}

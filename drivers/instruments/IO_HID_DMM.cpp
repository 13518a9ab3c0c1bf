/*
 * Runs a multimeter over USB HID, from the chosen model to the polled values. The model name gives
 * a type code, SetType makes the meter for it and ties it to the device's Transport, and the port
 * shows its channels. SimStart prepares the cable before the poll timer may run, and SimStop halts
 * the timer before the base stops. Settings work on copies, and a new model takes effect only in
 * applyKonfigData.
 */
#include "drivers/instruments/IO_HID_DMM.h"

#include "dialogs/DLG_Default.h"
#include "engine/AnsiLiteral.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/DeviceFields.h"
#include "platform/Stream.h"

#include <QToolButton>

#include <algorithm>

namespace {

// The settings rows: the model (a copy on the page, which applyKonfigData
// hands over) names the device; the driver row is the chosen device's entry
// among those found now, so one not plugged in stays chosen while the row is
// left on "none".
const std::vector<AnsiString>& HidModelChoices(const TIOPort& device)
{
    return static_cast<const THID_DMM&>(device).ModelChoices;
}

const std::vector<AnsiString>& HidDeviceChoices(const TIOPort& device)
{
    return static_cast<const THID_DMM&>(device).DeviceNames;
}

const TDeviceField HidDmmFields[] = {
    {.Access = FieldOf<THID_DMM, &THID_DMM::ChosenModel>,
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Gerät"_ansi, "Device", "Appareil"},
     .Width = 250,
     .StoppedOnly = true,
     .Choices = HidModelChoices},
    {.Access = {.Get = [](const TIOPort& device) -> Integer {
                    const auto& meter = static_cast<const THID_DMM&>(device);
                    // Looked up afresh at each call, as the list of present devices changes
                    // between settings pages.
                    return meter.FindDeviceIndex(meter.ChosenDevice);
                },
                .Set = [](TIOPort& device, Integer entry) { static_cast<THID_DMM&>(device).ChooseListedDevice(entry); }},
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Treiber [HID]", "Driver [HID]", "Pilote [HID]"},
     .Width = 250,
     .Choices = HidDeviceChoices},
};

const TDeviceRow HidDMMRowTable[] = {
    {.Class = DeviceRowClass<THID_DMM>("THID_DMM"),
     .PortName = {"Multimeter M-3890D USB"},
     .Praefix = "DMM",
     .BiboName = {"Multimeter\r(USB)", "Multimeter\r(USB)", "Multimètre\r(USB)"_ansi},
     .Beschriftung = {"DMM"},
     .HelpContext = 36000,
     .OlderName = "TBTUSBDMM"},
};

// Models that share a code get the same kind of meter: VC920, VC960 and VC940 all give 1.
constexpr TMeterModel Models[] = {
    {"Multimeter M-3890D USB", 0},
    {"VC920 (@USB via Voltcraft 121598)", 1},
    {"VC960 (@USB via Voltcraft 121598)", 1},
    {"VC820 (@USB via Voltcraft 121598)", 2},
    {"VC840 (@USB via Voltcraft 121598)", 2},
    {"VC940 (@USB via Voltcraft 121598)", 1},
    {"VC1008", 3},
    {"UNI-T UT803", 4},
    {"VC830 (@USB via Voltcraft 120317)", 5},
    {"VC850 (@USB via Voltcraft 120317)", 6},
    {"VC870 (@USB via Voltcraft 120317)", 7},
    {"UNI-T UT803-V2", 8},
    {"UNI-T UT61E", 9},
};

} // namespace

std::vector<const TDeviceRow*> HidDMMRows()
{
    return DeviceRowList(HidDMMRowTable);
}

// ---- THID_DMM

THID_DMM::THID_DMM() : THID_DMM(HidDMMRowTable[0]) {}

THID_DMM::THID_DMM(const TDeviceRow& row) : THIDInterface(row)
{
    ModelList = ModelNames(Models);
    Ports.push_back(std::make_unique<TDMMInPort>());
    // The port must be in place by now, because SetType puts the meter into Ports[0].
    SetType(ModelToType(PortName));
    InputCount = 0;
    BuildPinList();
    updatePorts();
}

THID_DMM::~THID_DMM()
{
    // The meter sits in the inherited Ports and so outlasts Transport, which it points to; its
    // timer is stopped while both still exist.
    Decoder().PollTimer.SetEnabled(false);
}

Byte THID_DMM::ModelToType(const AnsiString& name) const
{
    // An unknown name gives 0, the code of the M-3890D, which is also the model at creation.
    return ModelType(Models, name, 0);
}

void THID_DMM::SetType(Byte typeCode)
{
    TypeCode = typeCode;
    Port().Decoder = CreateHidMeter(TypeCode);
    // Each new meter starts without this device's transport, so the pointer is set again whenever
    // the type changes.
    Decoder().Transport = &Transport;
    Port().setKanalPins();
    BuildPinList();
    updatePorts();
}

void THID_DMM::SimStart()
{
    // The base goes first, as the cable set-up below needs the opened device.
    THIDInterface::SimStart();
    THIDMultimeter& decoder = Decoder();
    // No poll in between: the set-up's reports are dropped before the first.
    decoder.PollTimer.SetEnabled(false);
    decoder.ClearValues();
    // A cable with a SetupPauseMs of 50 makes this wait 150 ms.
    WaitMs(100 + decoder.Cable().SetupPauseMs);
    decoder.SetupCable();
    // Cleared after the set-up, so the error pin stays at 5.0 until the meter has data.
    decoder.SetHasData(false);
    WaitMs(100);
    decoder.PollRequest();
    WaitMs(200);
    // Drops what came in during the 200 ms after the first request, so that polling starts with
    // fresh reports.
    Transport.Purge();
    decoder.PollTimer.SetEnabled(true);
}

void THID_DMM::SimStop()
{
    // No poll may run once the base begins to stop the device.
    Decoder().PollTimer.SetEnabled(false);
    THIDInterface::SimStop();
}

void THID_DMM::getKonfigData()
{
    TIOInterface::getKonfigData();
    EnumerateDevices(Devices);
    if (ModelChoices.empty())
        ModelChoices = ModelList;
    // Cleared first, or the names of an earlier page would stay and shift the positions against
    // Devices.
    DeviceNames.clear();
    for (const TDeviceInfo& device : Devices)
        DeviceNames.push_back(device.DisplayName);
    const auto chosen = std::find(ModelChoices.begin(), ModelChoices.end(), PortName);
    // A name that is not among the choices leaves ChosenModel as it was.
    if (chosen != ModelChoices.end())
        ChosenModel = static_cast<Integer>(chosen - ModelChoices.begin());
    if (!KonfigDialog)
        return;
    KonfigDialog->SetCaption("DMM (USB)");
    KonfigDialog->PinBtn->hide();
    SetPinEditorPorts(Ports);
}

std::span<const TDeviceField> THID_DMM::Fields() const
{
    return HidDmmFields;
}

void THID_DMM::applyKonfigData()
{
    // First: the rows hand their values to the copies taken here.
    TIOInterface::applyKonfigData();
    // A model chosen now makes its decoder anew; the one it had keeps it.
    if (!IsCompiledRun && !IsSimulating && ChosenModel >= 0 &&
        static_cast<std::size_t>(ChosenModel) < ModelChoices.size() &&
        ModelChoices[static_cast<std::size_t>(ChosenModel)] != PortName) {
        // The name is stored before SetType, so that the name and the code made from it agree.
        // With an unchanged model this is passed over and the present meter lives on.
        PortName = ModelChoices[static_cast<std::size_t>(ChosenModel)];
        SetType(ModelToType(PortName));
    }
}

void THID_DMM::writeToStream(TStream& stream, TWriter& writer)
{
    // Set before the base writes, since the address is part of the device record.
    Address = ChosenDevice.Ordinal;
    TIOInterface::writeToStream(stream, writer);
    WriteChosenIds(writer);
}

void THID_DMM::readFromStream(TStream& stream, TReader& reader)
{
    TIOInterface::readFromStream(stream, reader);
    // Read in the order of writing: the record, then the ids.
    ReadChosenIds(reader);
    // The meter is made anew from the stored name, whatever model the device had before.
    SetType(ModelToType(PortName));
}

/*
 * Works through a list of Modbus requests one at a time, each run starting when the clock falls
 * or, with AutoWrite on, when a write channel's text has changed. MachEsJetzt is the step: it
 * takes the result of a finished worker, then starts the next request on a worker of its own, so
 * no step waits for a reply. BSY is high for the whole run and tells the step whether to go on or
 * to look for a trigger. Results and values find their channels by counting reads and writes
 * separately, so the ports must match Sequence in order and number.
 */
#include "hardware/links/IO_ModbusList.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/Language.h"
#include "engine/Publics.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/DeviceFields.h"
#include "hardware/links/DLG_ModbusRequestList.h"
#include "platform/Stream.h"

#include <algorithm>
#include <utility>

namespace {

// The rows after the request lists' dialog. The record keeps its own order
// by hand: a refused record leaves the lists and the switch as they were.
const TDeviceField ModbusListFields[] = {
    {.Access = FieldOf<TModbusList, &TModbusList::AutoWrite>,
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"AutoWrite"}},
    {.Place = TFieldPlace::Heading, .Caption = {"Optionen", "Options", "Options"}},
};

const TDeviceRow ModbusListRowTable[] = {
    {.Class = DeviceRowClass<TModbusList>("TModbusList"),
     .PortName = {"Modbus Client"},
     .Praefix = "MBL",
     .BiboName = {"Modbus Request List"},
     .Beschriftung = {"Modbus"}},
};

} // namespace

std::vector<const TDeviceRow*> ModbusListRows()
{
    return DeviceRowList(ModbusListRowTable);
}

// ---- Ports

TMB_ControlPort::TMB_ControlPort()
{
    PortName = "CONTROL";
    Build();
}

void TMB_ControlPort::Build()
{
    clearPins();
    AddPin("Clock", "|CLK", 0, 0, false);
    AddPin("Busy", "BSY", 0, 0, false);
    AddPin("Error", "ERR", 0, 0, false);
    AddPin("Last Error", "$ERR", 0, 0, false);
    SetInputPort(true);
    // The clock is the one channel of this port that runs the other way, so its direction is set
    // after the port's.
    ChannelAt(CLK).Direction = PinHardwareOutput;
}

TMB_ReadPort::TMB_ReadPort()
{
    PortName = "READ request results";
    SetInputPort(true);
}

TMB_WritePort::TMB_WritePort()
{
    PortName = "WRITE request values";
    SetInputPort(false);
}

// ---- The device

TModbusList::TModbusList() : TModbusList(ModbusListRowTable[0]) {}

TModbusList::TModbusList(const TDeviceRow& row) : TIOInterface(row)
{
    Ports.push_back(std::make_unique<TMB_ControlPort>());
    Ports.push_back(std::make_unique<TMB_ReadPort>());
    Ports.push_back(std::make_unique<TMB_WritePort>());
    updatePorts();
    BuildPinList();
}

// The worker goes first, while the lists and ports are still whole.
TModbusList::~TModbusList()
{
    Worker.reset();
}

// A list with exactly one device carries that device's name; with none or several the inherited
// name stays.
AnsiString TModbusList::BiboName() const
{
    return Devices.size() == 1 ? Devices[0]->Name : TIOInterface::BiboName();
}

AnsiString TModbusList::Beschriftung() const
{
    return Devices.size() == 1 ? Devices[0]->Name : TIOInterface::Beschriftung();
}

void TModbusList::RebuildPorts()
{
    ReadPort().clearPins();
    WritePort().clearPins();
    Integer reads = 0;
    Integer writes = 0;
    for (const auto& request : Sequence) {
        const bool read = request->IsRead();
        // Reads and writes are numbered apart, from 1: a sequence of write, read, write gives $W1,
        // $R1, $W2.
        const AnsiString id = (read ? "$R" : "$W") + std::to_string(read ? ++reads : ++writes);
        (read ? static_cast<TIOPort&>(ReadPort()) : WritePort()).AddPin(request->Name, id, 0, 0, false);
        request->ChannelId = id;
    }
    ReadPort().SetInputPort(true);
    WritePort().SetInputPort(false);
    ControlPort().Build();
    BuildPinList();
}

// Called only while BSY is low. The clock is compared with the level seen at the last call, so a
// pulse that rises and falls within a run goes unnoticed, while a clock that was high before the
// run and low after it still triggers.
bool TModbusList::IsTriggered()
{
    TMB_ControlPort& control = ControlPort();
    const bool high = control.ChannelAt(TMB_ControlPort::CLK).GetLogic();
    if (high != (control.ClockLevel != 0)) {
        control.ClockLevel = high;
        return !high;
    }
    if (!AutoWrite)
        return false;
    bool changed = false;
    // The loop goes on past the first difference, so several texts changed in one step start one
    // run, not one each.
    for (const auto& pin : WritePort().Pins)
        if (pin->Text != pin->LastSentText) {
            pin->LastSentText = pin->Text;
            changed = true;
        }
    return changed;
}

void TModbusList::MachEsJetzt()
{
    if (!Running)
        return;
    TMB_ControlPort& control = ControlPort();
    // The result is taken before BSY is looked at, so the same step can start the next request or,
    // after the last one, lower BSY.
    if (Worker && Worker->Finished())
        RequestDone();
    if (control.ChannelAt(TMB_ControlPort::BSY).GetLogic()) {
        if (Worker)
            return;
        if (NextIndex < static_cast<Integer>(Sequence.size())) {
            TModbusRequest& request = *Sequence[static_cast<std::size_t>(NextIndex++)];
            currentIsRead_ = request.IsRead();
            // Type and name are kept here because the result comes in a later step, when the
            // sequence may have been edited.
            currentName_ = request.Name;
            // The worker gets its own copy; the value to write goes into that copy and the request
            // in Sequence stays as it was.
            std::unique_ptr<TModbusRequest> job = request.Clone();
            if (currentIsRead_) {
                targetChannel_ = ReadIndex++;
            } else {
                targetChannel_ = -1;
                if (TPin* channel = WritePort().PinAt(WriteIndex++)) {
                    job->WriteText = channel->Text;
                    // Marks the text as sent, so AutoWrite does not start another run for it; a
                    // text changed after this point still differs and triggers one once BSY is
                    // low.
                    channel->LastSentText = channel->Text;
                }
            }
            Worker = std::make_unique<TModbusThread>(std::move(job));
        } else {
            control.setPinValue(TMB_ControlPort::BSY, 0.0L);
        }
        return;
    }
    if (IsTriggered()) {
        control.setPinValue(TMB_ControlPort::BSY, 5.0L);
        // The three counters start together, and during a run NextIndex is the sum of the other
        // two. The first request goes out in the next step; an empty sequence just lowers BSY
        // there.
        NextIndex = ReadIndex = WriteIndex = 0;
        control.setPinValue(TMB_ControlPort::ERR, 0.0L);
    }
}

// Needs a finished worker, and leaves none, which lets the next request start.
void TModbusList::RequestDone()
{
    const AnsiString text = Worker->ResultText();
    Worker.reset();
    // A result that contains "error" in any letter case counts as failed. The cast is needed
    // because toupper is undefined for negative char values.
    AnsiString upper = text;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    TMB_ControlPort& control = ControlPort();
    if (upper.find("ERROR") != AnsiString::npos) {
        // ERR stays high through the rest of the run, until the next trigger or start, and the
        // remaining requests are still sent.
        control.setPinValue(TMB_ControlPort::ERR, 5.0L);
        control.setStringValue(TMB_ControlPort::ERRTEXT, currentName_ + ": " + text);
    } else if (currentIsRead_) {
        if (TPin* channel = ReadPort().PinAt(targetChannel_)) {
            channel->Text = text;
            channel->SetValue(ParseValueText(text));
        }
        control.setStringValue(TMB_ControlPort::ERRTEXT, "OK");
    }
}

void TModbusList::SimStart()
{
    Worker.reset();
    TMB_ControlPort& control = ControlPort();
    control.setPinValue(TMB_ControlPort::BSY, 0.0L);
    control.setPinValue(TMB_ControlPort::ERR, 0.0L);
    control.setStringValue(TMB_ControlPort::ERRTEXT, "");
    TIOInterface::SimStart();
    // Until its first result arrives, each read channel shows its description.
    for (const auto& pin : ReadPort().Pins)
        pin->Text = pin->Description;
}

void TModbusList::SimStop()
{
    TIOInterface::SimStop();
    // A result that comes after the stop reaches no channel.
    Worker.reset();
}

void TModbusList::getKonfigData()
{
    TIOInterface::getKonfigData();
    if (!KonfigDialog)
        return;
    // By hand: the request lists are edited in a dialog of their own.
    TDialogProp* editor = KonfigDialog->Props->AddDialog(Translate("Konfiguration"), EditorResult, nullptr);
    editor->OnClick = [this] { EditRequestList(); };
}

std::span<const TDeviceField> TModbusList::Fields() const
{
    return ModbusListFields;
}

void TModbusList::EditRequestList()
{
    TModbusRequestListDlg& editor = ModbusRequestListDlg();
    if (KonfigDialog)
        editor.SetCaption(KonfigDialog->Caption());
    editor.SetLists(Devices, Presets, Sequence);
    EditorResult = editor.ShowModal();
    if (EditorResult != mrOk)
        return;
    RebuildPorts();
    // The rebuild replaced the channels, so an open settings dialog is given the ports again.
    if (KonfigDialog)
        SetPinEditorPorts(Ports);
}

void TModbusList::applyKonfigData()
{
    // The channels follow the sequence; a sequence that gives the channels
    // the ports have keeps them, with their values.
    std::size_t reads = 0;
    std::size_t writes = 0;
    bool same = true;
    for (const auto& request : Sequence) {
        const bool read = request->IsRead();
        const std::size_t at = read ? reads++ : writes++;
        const AnsiString id = (read ? "$R" : "$W") + std::to_string(at + 1);
        const TPin* pin = (read ? static_cast<TIOPort&>(ReadPort()) : WritePort()).PinAt(Integer(at));
        same = same && pin && pin->Description == request->Name && pin->ShortName == id && request->ChannelId == id;
    }
    // The counts catch a shortened sequence: with three read channels and two reads left, both
    // reads match but $R3 is left over.
    if (!same || ReadPort().Pins.size() != reads || WritePort().Pins.size() != writes)
        RebuildPorts();
    TIOInterface::applyKonfigData();
}

void TModbusList::writeToStream(TStream& stream, TWriter& writer)
{
    TIOInterface::writeToStream(stream, writer);
    // readFromStream reads in this same order: base record, lists, switch.
    WriteModbusLists(writer, Devices, Presets, Sequence);
    writer.WriteBoolean(AutoWrite);
}

void TModbusList::readFromStream(TStream& stream, TReader& reader)
{
    TIOInterface::readFromStream(stream, reader);
    TModbusConnectDataList devices;
    TModbusRequestList presets;
    TModbusRequestList sequence;
    ReadModbusLists(reader, devices, presets, sequence);
    const bool autoWrite = reader.ReadBoolean();
    if (Ports.size() != 3)
        throw EReadError(SInvalidPropertyValue);
    // Ended before the lists change, so a result of the old sequence cannot land in a channel of
    // the new one.
    Worker.reset();
    Devices = std::move(devices);
    Presets = std::move(presets);
    Sequence = std::move(sequence);
    AutoWrite = autoWrite;
    // The channels are built anew from the sequence; the names and values
    // their records carry (a channel the user renamed, a run's results, the
    // clock level) stay, as every device keeps them, so a reopened project
    // saves what it was read from.
    std::vector<TChannelList> stored;
    // Takes the channels out of the ports, so clearing them in RebuildPorts does not destroy the
    // stored ones.
    for (const auto& port : Ports)
        stored.push_back(std::exchange(port->Pins, {}));
    RebuildPorts();
    for (std::size_t p = 0; p < Ports.size(); ++p) {
        const auto& channels = Ports[p]->Pins;
        // The record may hold more or fewer channels than the sequence gives; a channel without a
        // stored partner of the same short name keeps its fresh name and value.
        for (std::size_t i = 0; i < std::min(channels.size(), stored[p].size()); ++i)
            if (channels[i]->ShortName == stored[p][i]->ShortName) {
                channels[i]->Description = stored[p][i]->Description;
                channels[i]->SetValue(stored[p][i]->GetValue());
            }
    }
    // Comes after the lists are in place, since the name depends on the number of devices.
    PortName = BiboName();
}

#include "hardware/framework/BT_Hardware.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/Globals.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "engine/RunReport.h"
#include "hardware/framework/Comm.h"
#include "hardware/framework/IO_Interface.h"
#include "hardware/framework/TcpSocket.h"
#include "hardware/framework/Transport.h"
#include "platform/AnsiChars.h"
#include "platform/AnsiText.h"
#include "platform/Colors.h"
#include "platform/Dialogs.h"
#include "platform/FileHeader.h"
#include "platform/Stream.h"
#include "platform/TextLanguage.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>
#include <unordered_map>

namespace {

constexpr std::string_view NoDeviceYet = "TIOInterface";
constexpr Integer DesignatorLength = 10;
constexpr Integer LabelLength = 40;
constexpr Integer NoHelpContext = 35500;

// A device object of a registered class; a class that is no device is as
// unknown as a missing one.
std::unique_ptr<TIOInterface> CreateDevice(std::string_view className)
{
    std::unique_ptr<TPersistent> object(CreateObjectByName(className));
    auto* device = dynamic_cast<TIOInterface*>(object.get());
    if (!device)
        throw EClassNotFound(ClassNotFoundMessage(className));
    object.release();
    return std::unique_ptr<TIOInterface>(device);
}

// Every object a project reads asks for its class name here, so the older
// names are looked up in a table rather than in every registered class. Its
// keys are in lower case, as AnsiSameText compares; the first entry of a name
// wins: "TBTHardware", then the registered rows in registration order. It is
// built again once classes were registered since.
class TOlderNameTable {
public:
    const char* Find(std::string_view componentClass)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!built_ || generation_ != ClassRegistryGeneration())
            Build();
        const auto it = byName_.find(AnsiLowerCase(componentClass));
        return it == byName_.end() ? nullptr : it->second;
    }

private:
    void Build()
    {
        byName_.clear();
        byName_.emplace(AnsiLowerCase(TBTHardware::StaticClass().Name), NoDeviceYet.data());
        for (const TClassInfo* info : RegisteredClasses()) {
            if (!IsDeviceRowClass(*info))
                continue;
            const auto& row = *reinterpret_cast<const TDeviceRow*>(info);
            if (row.OlderName)
                byName_.emplace(AnsiLowerCase(row.OlderName), row.Class.Name);
        }
        generation_ = ClassRegistryGeneration();
        built_ = true;
    }

    std::mutex mutex_;
    bool built_ = false;
    std::size_t generation_ = 0;
    std::unordered_map<AnsiString, const char*> byName_;
};

} // namespace

const char* DriverClassByName(std::string_view componentClass)
{
    static TOlderNameTable table;
    return table.Find(componentClass);
}

TBTHardware::TBTHardware()
{
    HelpContext = NoHelpContext;
    HasPropertyDialog = true;
    BodyColor1 = 0x909090;
    BodyColor2 = 0xD0D0D0;
}

TBTHardware::~TBTHardware() = default;

TBTHardware* TBTHardware::CreateWithDriver(std::string_view name)
{
    const char* deviceClass = DriverClassByName(name);
    if (!deviceClass)
        throw EClassNotFound(ClassNotFoundMessage(name));
    std::unique_ptr<TBTHardware> component(new TBTHardware());
    if (deviceClass != NoDeviceYet) {
        component->SetDevice(CreateDevice(deviceClass));
        component->legacy_ = true;
    }
    component->AfterConstruction();
    return component.release();
}

TBTHardware* TBTHardware::CreateByLegacyName(std::string_view className)
{
    return DriverClassByName(className) ? CreateWithDriver(className) : nullptr;
}

TBTHardware* TBTHardware::CreateHolding(IDevice* device)
{
    auto* driver = dynamic_cast<TIOInterface*>(device);
    if (!driver) {
        const auto* object = dynamic_cast<const TPersistent*>(device);
        throw EClassNotFound(ClassNotFoundMessage(object ? object->ClassName() : "IDevice"));
    }
    std::unique_ptr<TBTHardware> hardware(CreateWithDriver("TBTHardware"));
    hardware->SetDevice(std::unique_ptr<TIOInterface>(driver));
    return hardware.release();
}

void TBTHardware::SetDevice(std::unique_ptr<TIOInterface> device)
{
    device_ = std::move(device);
    legacy_ = false;
    if (!device_)
        return;
    Caption = device_->PortName;
    TakeDeviceNames();
    TakeDevicePins();
}

void TBTHardware::TakeDeviceNames()
{
    Designator = device_->Praefix();
    Label = AnsiLeftStr(device_->Beschriftung(), LabelLength);
}

void TBTHardware::TakeDevicePins()
{
    SetInputCount(device_->InputCount);
    SetOutputCount(device_->GetOutputCount());
    InputsCreated();
    OutputsCreated();
    HelpContext = device_->HelpContext;
}

IDevice* TBTHardware::Driver() const
{
    return device_.get();
}

void TBTHardware::FreeDriver()
{
    device_.reset();
    legacy_ = false;
}

// ---- The step

namespace {

// After the step: what the device refused, and why, told once per run.
void ReportRefused(TIOInterface& device, TRunReport& told)
{
    const std::optional<TRefusedReport> report = device.RefusedReport();
    if (!report)
        return;
    const bool network = report->Source == TRefusedReport::TSource::Network;
    AnsiString text;
    switch (report->Reason) {
    case TRefusedReport::TReason::NoAnswer:
        text = network ? ByLanguage<AnsiString>("Das Netzwerkgerät antwortet nicht. Die Simulation läuft weiter."_ansi,
                                                "The network device does not answer. The simulation goes on.",
                                                "L'appareil réseau ne répond pas. La simulation continue."_ansi)
                       : ByLanguage<AnsiString>("Das Gerät antwortet nicht. Die Simulation läuft weiter."_ansi,
                                                "The device does not answer. The simulation goes on.",
                                                "L'appareil ne répond pas. La simulation continue."_ansi);
        break;
    case TRefusedReport::TReason::NoPort:
        text = ByLanguage<AnsiString>(
            "Die serielle Schnittstelle des Geräts fehlt oder ist belegt. Die Simulation läuft weiter."_ansi,
            "The device's serial port is missing or in use. The simulation goes on.",
            "L'interface série de l'appareil manque ou est occupée. La simulation continue."_ansi);
        break;
    case TRefusedReport::TReason::Damaged:
        text = network ? ByLanguage<AnsiString>(
                             "Das Netzwerkgerät sendet, was keine Antwort sein kann. Die Simulation läuft weiter."_ansi,
                             "The network device sends what can be no answer. The simulation goes on.",
                             "L'appareil réseau envoie ce qui ne peut être une réponse. La simulation continue."_ansi)
                       : ByLanguage<AnsiString>(
                             "Das Gerät sendet unvollständige oder überzählige Daten. Die Simulation läuft weiter."_ansi,
                             "The device sends incomplete or surplus data. The simulation goes on.",
                             "L'appareil envoie des données incomplètes ou en trop. La simulation continue."_ansi);
        break;
    }
    told.Show(text, device.PortName, report->Detail, MB_ICONWARNING);
}

} // namespace

void TBTHardware::Calculate()
{
    if (!device_)
        return;
    TIOInterface& device = *device_;
    for (Integer i = 0; i < InputCount; ++i) {
        device.setPinValue(i, InputLevel(i));
        if (Inputs[i].Name[0] == '$')
            device.setStringValue(i, InputString(i));
    }
    // A transfer waiting for its hardware steps the board, this component
    // included: no second transfer may start inside the first, whether the
    // driver waits on a port or on the device.
    if (!device.IsWaiting()) {
        try {
            device.MachEsJetzt();
        } catch (const ECommError& error) {
            commErrorReport_.Show(ByLanguage<AnsiString>(
                                      "Die serielle Schnittstelle meldet einen Fehler. Die Simulation läuft weiter."_ansi,
                                      "The serial port reports an error. The simulation goes on.",
                                      "L'interface série signale une erreur. La simulation continue."_ansi),
                                  device.PortName, error.what(), MB_ICONWARNING);
        }
        ReportRefused(device, commErrorReport_);
    }
    const Integer m = OutputCount;
    for (Integer i = 0; i < m; ++i) {
        SetOutputLevel(i, device.getOutputValue(m - 1 - i));
        if (Outputs[i].Name[0] == '$')
            SetOutputString(i, device.getStringInput(m - 1 - i));
    }
}

void TBTHardware::ResetForStart()
{
    commErrorReport_.Arm();
    if (!device_)
        return;
    for (Integer i = 0; i < InputCount; ++i)
        device_->setInputUsed(i, Inputs[i].Connected);
    for (Integer i = 0; i < OutputCount; ++i)
        device_->setOutputUsed(OutputCount - 1 - i, Outputs[i].Connected);
    device_->SimStart();
}

void TBTHardware::SimulationStopped()
{
    if (device_)
        device_->SimStop();
}

// ---- Pins

void TBTHardware::InputsCreated()
{
    if (!device_)
        return;
    TIOInterface& device = *device_;
    const TDeviceRow* row = device.Row();
    if (row && row->ReadInputs >= 0)
        device.InputCount = row->ReadInputs;
    for (Integer i = 0; i < InputCount && i < device.InputCount; ++i)
        Inputs[i].Name = device.getInputShortName(i);
    if (row && row->ClockInput >= 0 && row->ClockInput < InputCount)
        Inputs[row->ClockInput].Name = device.getInputShortName(row->ClockInput);
}

void TBTHardware::OutputsCreated()
{
    if (!device_)
        return;
    const Integer m = OutputCount;
    for (Integer i = 0; i < m && i < device_->GetOutputCount(); ++i)
        Outputs[i].Name = device_->getOutputShortName(m - 1 - i);
}

// ---- Settings

namespace {

// The names the user gives channels (their descriptions), taken from the
// device and put back after its settings: a record read back or ports made
// anew give the program's names, but a name the user gave is his data. A
// port keeps them where it keeps its channels' count, directions and short
// names.
class TChannelNames {
public:
    explicit TChannelNames(const TIOInterface& device)
    {
        for (const auto& port : device.Ports) {
            std::vector<TChannel>& channels = ports_.emplace_back();
            for (const TPin* pin : port->Pins)
                channels.push_back({pin->Direction, pin->ShortName, pin->Description});
        }
    }

    void PutBack(TIOInterface& device) const
    {
        for (std::size_t p = 0; p < device.Ports.size() && p < ports_.size(); ++p) {
            TIOPort& port = *device.Ports[p];
            const std::vector<TChannel>& channels = ports_[p];
            bool kept = channels.size() == port.Pins.size();
            for (std::size_t i = 0; kept && i < channels.size(); ++i) {
                const TPin& pin = port.ChannelAt(Integer(i));
                kept = pin.Direction == channels[i].Direction && pin.ShortName == channels[i].ShortName;
            }
            for (std::size_t i = 0; kept && i < channels.size(); ++i)
                port.ChannelAt(Integer(i)).Description = channels[i].Description;
        }
        // The flattened list's copies too (rebuilding it would count the
        // first group anew, without a clock input that has no channel).
        for (TPin* copy : device.Pins)
            if (copy->PortIndex >= 0 && std::size_t(copy->PortIndex) < device.Ports.size())
                if (const TPin* channel = device.Ports[std::size_t(copy->PortIndex)]->PinAt(copy->PinIndex))
                    copy->Description = channel->Description;
    }

private:
    struct TChannel {
        Byte Direction;
        AnsiString ShortName;
        AnsiString Description;
    };
    std::vector<std::vector<TChannel>> ports_;
};

} // namespace

Integer TBTHardware::EditProperties()
{
    if (!device_)
        return mrNone;
    TIOInterface& device = *device_;
    device.IsCompiledRun = RunOnlyMode;
    device.IsSimulating = SimulationRunning;
    device.KonfigDialog = device.createKonfigDialog();
    // The dialog is the device's for this one showing only.
    const auto freeDialog = [&device] {
        delete device.KonfigDialog;
        device.KonfigDialog = nullptr;
    };
    Integer result = mrCancel;
    // Taken only with the sheet's OK: a refused sheet changes nothing.
    bool runtimeAdjustable = RuntimeAdjustable;
    // A sheet that is refused or cancelled leaves the names as they were.
    const TChannelNames opened(device);
    try {
        device.BuildKonfigPage();
        // The page shows the channels as they were, also where building it
        // made the ports anew.
        opened.PutBack(device);
        // The row belongs to the shared sheet; a device's form of its own
        // (built on the sheet's buttons) takes none.
        if (!SimulationRunning && !RunOnlyMode && device.KonfigDialog &&
            device.KonfigDialog->metaObject() == &TDefault_Dlg::staticMetaObject)
            device.KonfigDialog->Props->AddCheck(Translate("Zur Laufzeit einstellbar"), runtimeAdjustable);
        if (!RunOnlyMode && device.KonfigDialog)
            device.KonfigDialog->SetHelpContext(device.HelpContext);
        result = device.showKonfigDialog();
        if (result == mrOk) {
            // Named in "Pins & Ports" while the sheet was open.
            const TChannelNames named(device);
            try {
                device.applyKonfigData();
            } catch (...) {
                opened.PutBack(device);
                throw;
            }
            named.PutBack(device);
            RuntimeAdjustable = runtimeAdjustable;
            SetInputCount(device.InputCount);
            SetOutputCount(device.GetOutputCount());
        } else {
            device.restoreKonfigData();
            opened.PutBack(device);
        }
    } catch (...) {
        freeDialog();
        throw;
    }
    freeDialog();
    InputsCreated();
    OutputsCreated();
    return result;
}

// ---- Record

void TBTHardware::WriteData(TStream& stream, TWriter& writer)
{
    TGrundBT::WriteData(stream, writer);
    // A component still waiting for its device stores an empty class name,
    // which reads back as the same component.
    writer.WriteString(device_ ? AnsiString(device_->ClassName()) : AnsiString());
    if (device_)
        device_->writeToStream(stream, writer);
}

void TBTHardware::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TGrundBT::ReadData(stream, reader, version);
    if (!legacy_) {
        const AnsiString className = reader.ReadString();
        if (className.empty()) {
            device_.reset();
            return;
        }
        device_ = CreateDevice(className);
        TakeDeviceNames();
        // The caption of the record is the device's name, as it is when the
        // legacy device takes it while the record is read.
        if (version >= fvLooks && !LibraryLoading)
            device_->PortName = Caption;
    }
    legacy_ = false;
    device_->readFromStream(stream, reader);
    // Library entries show the names of the program's language.
    if (!LibraryLoading)
        device_->KeepStoredNames();
    Caption = device_->PortName;
    TakeDevicePins();
}

// ---- Look

void TBTHardware::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    if (device_)
        Label = AnsiLeftStr(device_->Beschriftung(), LabelLength);
    DrawPinLevels(canvas);
    DrawVerticalCaption(canvas, Label, ColourDrawing ? clWhite : clBlack);
}

void TBTHardware::DrawPinLevel(TCanvas& canvas, const TBauteilPin& pin, bool high, bool isInput)
{
    if (ShowLineStates)
        TGrundBT::DrawPinLevel(canvas, pin, high, isInput);
    DrawPinStateMark(canvas, pin, high, isInput);
}

AnsiString TBTHardware::GetHintText()
{
    AnsiString text = TGrundBT::GetHintText();
    if (!device_)
        return text;
    char line[48];
    std::snprintf(line, sizeof line, "Port %04Xh ( %d )", static_cast<unsigned>(device_->Address),
                  static_cast<int>(device_->Address));
    return text + CR + line;
}

AnsiString TBTHardware::GetTypeName() const
{
    return device_ ? device_->BiboName() : Translate("Hardware");
}

AnsiString TBTHardware::GetCaption() const
{
    return device_ ? device_->PortName : Translate("Hardware");
}

void TBTHardware::SetCaption(const AnsiString& text)
{
    if (device_)
        device_->PortName = text;
    TGrundBT::SetCaption(text);
}

#include "hardware/framework/IO_Interface.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/DeviceRow.h"
#include "hardware/framework/HexAddressField.h"
#include "platform/AnsiText.h"
#include "platform/IniFile.h"
#include "platform/NumberText.h"
#include "platform/Stream.h"
#include "platform/VendorLibraries.h"

#include <QToolButton>

#include <algorithm>
#include <limits>
#include <cstdio>

namespace {

// The one settings snapshot of the program: the device dialogs are modal.
std::unique_ptr<TMemoryStream> KonfigBackupStream;

// Every vendor library's loaded flag goes with the reset as well: the next
// test finds the library it provides, not the one an earlier test bound.
const bool GlobalsResetAdded = AddGlobalsReset([] {
    KonfigBackupStream.reset();
    ReleaseVendorLibraries();
});

// What a run keeps on a channel beside its record: the used flag, the last
// level and what was last sent, the text, the history with its depth, the
// time stamp and the changed flag.
void TakeRunState(TPin& pin, const TPin& live)
{
    pin.Used = live.Used;
    pin.LastLevel = live.LastLevel;
    pin.LastSentValue = live.LastSentValue;
    pin.LastSentText = live.LastSentText;
    pin.Text = live.Text;
    pin.History = live.History;
    pin.HistoryDepth = live.HistoryDepth;
    pin.TimeStamp = live.TimeStamp;
    pin.Changed = live.Changed;
}

} // namespace

bool KonfigSnapshotExists()
{
    return KonfigBackupStream != nullptr;
}

const std::vector<AnsiString>& BoardNumberList()
{
    static const std::vector<AnsiString> list = [] {
        std::vector<AnsiString> numbers;
        for (int n = 0; n < 128; ++n)
            numbers.push_back("Board #" + std::to_string(n));
        return numbers;
    }();
    return list;
}

// ---- TIOInterface

TIOInterface::TIOInterface() = default;

TIOInterface::TIOInterface(const TDeviceRow& row) : HelpContext(row.HelpContext), ListAtEnd(row.ListAtEnd), row_(&row)
{
    PortName = RowText(row.PortName);
}

TIOInterface::~TIOInterface()
{
    clearPorts();
}

AnsiString TIOInterface::Praefix() const
{
    if (!row_)
        return "HW";
    return row_->PraefixOther && LanguageIndex != 0 ? row_->PraefixOther : row_->Praefix;
}

AnsiString TIOInterface::BiboName() const
{
    return row_ ? RowText(row_->BiboName) : "Hardware";
}

AnsiString TIOInterface::Beschriftung() const
{
    return row_ ? RowText(row_->Beschriftung) : "Interface";
}

// ---- The flattened channel list

void TIOInterface::BuildPinList()
{
    clearPins();
    InputCount = 0;
    const auto copyPins = [this](Byte direction) {
        for (std::size_t p = 0; p < Ports.size(); ++p) {
            const auto& channels = Ports[p]->Pins;
            for (std::size_t c = 0; c < channels.size(); ++c) {
                TPin& channel = *channels[c];
                channel.PortIndex = static_cast<Integer>(p);
                channel.PinIndex = static_cast<Integer>(c);
                if (channel.Direction != direction)
                    continue;
                auto copy = std::make_unique<TPin>();
                copy->Assign(channel);
                Pins.push_back(std::move(copy));
                if (direction == PinHardwareOutput)
                    ++InputCount;
            }
        }
    };
    copyPins(PinHardwareOutput);
    copyPins(PinHardwareInput);
}

Integer TIOInterface::GetOutputCount()
{
    BuildPinList();
    return static_cast<Integer>(Pins.size()) - InputCount;
}

bool TIOInterface::IsWaiting() const
{
    if (Waiting)
        return true;
    for (const auto& port : Ports)
        if (port->Waiting)
            return true;
    return false;
}

// ---- Routing: the copy names the port and the channel that hold the value.
// An index outside the list (the pin count may change during a run) reads as
// nothing and writes nothing.

namespace {

template <class F, class R>
R Routed(const TIOInterface& device, const TPin* copy, R none, F&& f)
{
    if (!copy || copy->PortIndex < 0 || static_cast<std::size_t>(copy->PortIndex) >= device.Ports.size())
        return none;
    return f(*device.Ports[static_cast<std::size_t>(copy->PortIndex)], copy->PinIndex);
}

} // namespace

Integer TIOInterface::getPinCount() const
{
    Integer count = 0;
    for (const auto& port : Ports)
        count += port->getPinCount();
    return count;
}

void TIOInterface::MachEsJetzt()
{
    for (const auto& port : Ports) {
        if (IsWaiting())
            return;
        port->MachEsJetzt();
    }
}

std::optional<TRefusedReport> TIOInterface::RefusedReport()
{
    for (const auto& port : Ports)
        if (auto report = port->RefusedReport())
            return report;
    return std::nullopt;
}

void TIOInterface::setPinValue(Integer i, Extended value)
{
    Routed(*this, PinAt(i), 0, [&](TIOPort& port, Integer pin) {
        port.setPinValue(pin, value);
        return 0;
    });
}

void TIOInterface::setStringValue(Integer i, const AnsiString& text)
{
    Routed(*this, PinAt(i), 0, [&](TIOPort& port, Integer pin) {
        port.setStringValue(pin, text);
        return 0;
    });
}

Extended TIOInterface::getPinValue(Integer i)
{
    return Routed(*this, PinAt(i), 0.0L, [](TIOPort& port, Integer pin) { return port.getPinValue(pin); });
}

Extended TIOInterface::getOutputValue(Integer i)
{
    return Routed(*this, PinAt(InputCount + i), 0.0L,
                  [](TIOPort& port, Integer pin) { return port.getOutputValue(pin); });
}

AnsiString TIOInterface::getStringInput(Integer i)
{
    return Routed(*this, PinAt(InputCount + i), AnsiString(),
                  [](TIOPort& port, Integer pin) { return port.getStringInput(pin); });
}

Int64 TIOInterface::getTimeStamp(Integer i)
{
    return Routed(*this, PinAt(InputCount + i), Int64{0},
                  [](TIOPort& port, Integer pin) { return port.getTimeStamp(pin); });
}

void TIOInterface::setInputUsed(Integer i, bool used)
{
    Routed(*this, PinAt(i), 0, [&](TIOPort& port, Integer pin) {
        port.setInputUsed(pin, used);
        return 0;
    });
}

void TIOInterface::setOutputUsed(Integer i, bool used)
{
    Routed(*this, PinAt(InputCount + i), 0, [&](TIOPort& port, Integer pin) {
        port.setOutputUsed(pin, used);
        return 0;
    });
}

void TIOInterface::resetValues()
{
    for (const auto& port : Ports)
        port->resetValues();
}

void TIOInterface::ResetThroughRestart()
{
    const bool wasRunning = Running;
    if (wasRunning)
        SimStop();
    SimStart();
    TIOInterface::resetValues();
    if (!wasRunning)
        SimStop();
}

void TIOInterface::startReceive()
{
    for (const auto& port : Ports)
        port->startReceive();
}

void TIOInterface::getResources()
{
    Resources.clear();
    for (const auto& port : Ports) {
        port->getResources();
        Resources.insert(Resources.end(), port->Resources.begin(), port->Resources.end());
    }
}

void TIOInterface::updatePorts()
{
    for (const auto& port : Ports)
        port->Address = Address;
}

void TIOInterface::clearPorts()
{
    clearPins();
    Ports.clear();
}

// ---- Names of the two groups

AnsiString TIOInterface::getOutputLongName(Integer i)
{
    const TPin* pin = i >= 0 ? PinAt(InputCount + i) : nullptr;
    return pin ? pin->Description : AnsiString("Pin nicht vorhanden!");
}

AnsiString TIOInterface::getInputLongName(Integer i)
{
    const TPin* pin = i < InputCount ? PinAt(i) : nullptr;
    return pin ? pin->Description : AnsiString("Pin nicht vorhanden!");
}

AnsiString TIOInterface::getOutputShortName(Integer i)
{
    const TPin* pin = i >= 0 ? PinAt(InputCount + i) : nullptr;
    return pin ? pin->ShortName : AnsiString("!!!");
}

AnsiString TIOInterface::getInputShortName(Integer i)
{
    const TPin* pin = i < InputCount ? PinAt(i) : nullptr;
    return pin ? pin->ShortName : AnsiString("!!!");
}

// ---- Run

void TIOInterface::SimStart()
{
    Running = true;
    for (const auto& port : Ports)
        port->SimStart();
}

void TIOInterface::SimStop()
{
    Running = false;
    OnIdle = nullptr;
    for (const auto& port : Ports) {
        port->SimStop();
        port->OnIdle = nullptr;
    }
}

std::vector<IDevicePort*> TIOInterface::DevicePorts() const
{
    std::vector<IDevicePort*> ports;
    for (const auto& port : Ports)
        ports.push_back(port.get());
    return ports;
}

// ---- Record

TIOInterface::TStoredNames::TStoredNames(const TIOPort& port) : name_{port.StoredName, port.PortName}
{
    // By index: a driver may have made its channels anew after the record.
    for (std::size_t i = 0; i < port.Pins.size() && i < port.StoredPinNames.size(); ++i) {
        const auto& [description, shortName] = port.StoredPinNames[i];
        pins_.push_back({{description, port.ChannelAt(i).Description}, {shortName, port.ChannelAt(i).ShortName}});
    }
}

void TIOInterface::TStoredNames::Write(TIOPort& port, bool own, TStream& stream, TWriter& writer) const
{
    std::vector<std::pair<AnsiString*, AnsiString>> given;
    const auto take = [&given](AnsiString& text, const TPair& pair) {
        if (pair.Stored && text == pair.Given) {
            given.emplace_back(&text, text);
            text = *pair.Stored;
        }
    };
    take(port.PortName, name_);
    for (std::size_t i = 0; i < port.Pins.size() && i < pins_.size(); ++i) {
        take(port.ChannelAt(i).Description, pins_[i].first);
        take(port.ChannelAt(i).ShortName, pins_[i].second);
    }
    const auto restore = [&given] {
        for (auto& [text, value] : given)
            *text = value;
    };
    try {
        if (own)
            port.WritePortRecord(writer);
        else
            port.writeToStream(stream, writer);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void TIOInterface::writeToStream(TStream& stream, TWriter& writer)
{
    WriteFields(*this, Fields(), TFieldPlace::BeforeDevice, writer);
    WriteDeviceRecord(stream, writer);
    WriteFields(*this, Fields(), TFieldPlace::AfterDevice, writer);
}

void TIOInterface::WriteDeviceRecord(TStream& stream, TWriter& writer)
{
    if (storedNames_.empty())
        WritePortRecord(writer);
    else
        storedNames_[0].Write(*this, true, stream, writer);
    for (std::size_t i = 0; i < Ports.size(); ++i) {
        if (i + 1 < storedNames_.size())
            storedNames_[i + 1].Write(*Ports[i], false, stream, writer);
        else
            Ports[i]->writeToStream(stream, writer);
    }
}

void TIOInterface::KeepStoredNames()
{
    storedNames_.clear();
    storedNames_.emplace_back(*this);
    for (const auto& port : Ports)
        storedNames_.emplace_back(*port);
}

void TIOInterface::readFromStream(TStream& stream, TReader& reader)
{
    ReadFields(*this, Fields(), TFieldPlace::BeforeDevice, reader);
    ReadDeviceRecord(stream, reader);
    ReadFields(*this, Fields(), TFieldPlace::AfterDevice, reader);
    // The record's base part holds the address: its field's limits hold for
    // it as for a field of the device's own part.
    if (const TDeviceField* field = AddressFieldOf(Fields())) {
        const Integer max = std::max(field->Max, field->RecordMax);
        if (field->Outside != TOutside::Keep)
            Address = StoredWithin(Address, field->Min, max, field->Outside,
                                   [field] { return RowText(field->Caption); });
    }
}

AnsiString TIOInterface::AddressRefusal(Integer typed) const
{
    // Only the row of four hexadecimal digits reaches beyond the highest: a
    // spin or a choice keeps within its own limits.
    AnsiString row = ByLanguage("Adresse", "Address", "Adresse");
    for (const std::span<const TDeviceField> fields : {BaseFields(), Fields()})
        for (const TDeviceField& field : fields)
            if (field.Access.GetText == HexAddressText.GetText && field.Caption[0])
                row = RowText(field.Caption);
    const AnsiString highest = AddressHex(HighestAddress());
    return row + ": " + AddressHex(typed) +
           ByLanguage(" ist zu hoch, die höchste Adresse des Geräts ist "_ansi,
                      " is too high, the device's highest address is ",
                      " est trop haute, l'adresse la plus haute de l'appareil est "_ansi) +
           highest + ".";
}

Integer TIOInterface::HighestAddress() const
{
    const TDeviceField* field = AddressFieldOf(Fields());
    return field && field->Outside != TOutside::Keep ? std::min(field->Max, AddressLimit) : AddressLimit;
}

void TIOInterface::ReadDeviceRecord(TStream& stream, TReader& reader)
{
    ReadPortRecord(reader);
    for (const auto& port : Ports)
        port->readFromStream(stream, reader);
    BuildPinList();
}

// ---- Settings

TDefault_Dlg* TIOInterface::createKonfigDialog()
{
    auto* dialog = new TDefault_Dlg();
    dialog->SetHelpContext(0);
    dialog->SetCaption(PortName);
    dialog->PinBtn->show();
    return dialog;
}

void TIOInterface::getKonfigData()
{
    fieldRows_ = {};
    KonfigBackupStream = std::make_unique<TMemoryStream>();
    {
        TWriter writer(*KonfigBackupStream, FilerBufferSize);
        writeToStream(*KonfigBackupStream, writer);
    }
    KonfigAddress = Address;
    AddressText = AddressHex(Address);
    BoardNumberList();
    // "Pins & Ports" edits this device's ports while its page is open.
    if (KonfigDialog)
        SetPinEditorPorts(Ports);
}

void TIOInterface::AddFieldRows()
{
    if (KonfigDialog)
        fieldRows_.AddUpTo(*this, BaseFields(), Fields(), *KonfigDialog->Props, IsSimulating || IsCompiledRun,
                           nullptr, TypedAddressRefusal());
}

void TIOInterface::AddFieldRowsUpTo(const TDeviceField& anchor)
{
    if (KonfigDialog)
        fieldRows_.AddUpTo(*this, BaseFields(), Fields(), *KonfigDialog->Props, IsSimulating || IsCompiledRun,
                           &anchor, TypedAddressRefusal());
}

TAddressRefusal TIOInterface::TypedAddressRefusal() const
{
    return [this](Integer typed) -> std::optional<AnsiString> {
        if (typed > HighestAddress())
            return AddressRefusal(typed);
        return std::nullopt;
    };
}

void TIOInterface::AddBaseFieldRows()
{
    if (const TDeviceField* first = fieldRows_.FirstFamilyRow(BaseFields(), Fields()))
        AddFieldRowsUpTo(*first);
    else
        AddFieldRows();
}

void TIOInterface::BuildKonfigPage()
{
    getKonfigData();
    // Up to the first row that stands after the sheet's own.
    const TDeviceField* after = nullptr;
    for (const TDeviceField& field : Fields())
        if (field.RowOrder >= RowsAfterSheet && (!after || field.RowOrder < after->RowOrder))
            after = &field;
    if (after)
        AddFieldRowsUpTo(*after);
    else
        AddFieldRows();
}

void TIOInterface::OfferChannelPages()
{
    PinPortDlg().PinEdit->OnConfigure = [this](TPinEdit* editor) {
        if (TPin* channel = editor->ShownPin()) {
            // The page may change the channel's range or direction: its
            // port is listed again before the channel shows.
            const Integer port = editor->ShownPort();
            EditPin(*channel);
            editor->ShowPort(port);
            editor->ShowPin(channel);
        }
    };
}

Integer TIOInterface::showKonfigDialog()
{
    AddFieldRows();
    const Integer result = KonfigDialog ? KonfigDialog->ShowModal() : mrCancel;
    if (result != mrOk)
        restoreKonfigData();
    return result;
}

void TIOInterface::applyKonfigData()
{
    // Every typed number is read before any value is handed over. The
    // sheet's OK has refused a text that is none, the sheet kept open; an
    // OK that came another way changes nothing, the saved settings back.
    const TFieldRows rows = std::move(fieldRows_);
    fieldRows_ = {};
    if (const std::optional<AnsiString> refused = rows.Refused()) {
        restoreKonfigData();
        throw EConvertError(*refused);
    }
    const Integer shown = Address;
    rows.Apply(*this);
    // A typed address beyond the device's (four hex digits for a card whose
    // ports lie above its base) would make a project that cannot be read,
    // and another address is never taken in its place: its row refuses it at
    // the sheet's OK; one that came another way is refused as a text that
    // is no number, the saved settings back.
    if (Address != shown && Address > HighestAddress()) {
        const AnsiString refused = AddressRefusal(Address);
        restoreKonfigData();
        throw EConvertError(refused);
    }
    // The ports take the device's settings (the address) where the sheet
    // changed any; an OK without a change leaves the record as it was read.
    konfigChanged_ = true;
    if (KonfigBackupStream) {
        TMemoryStream now;
        {
            TWriter writer(now, FilerBufferSize);
            writeToStream(now, writer);
        }
        konfigChanged_ = now.Bytes() != KonfigBackupStream->Bytes();
        if (konfigChanged_)
            updatePorts();
    }
    KonfigBackupStream.reset();
}

void TIOInterface::restoreKonfigData()
{
    fieldRows_ = {};
    if (KonfigBackupStream) {
        const std::unique_ptr<TMemoryStream> snapshot = std::move(KonfigBackupStream);
        // The record builds the channels anew: each port that keeps its
        // channel count keeps their run state, so a run goes on as before
        // the sheet (an edge remembered on a pin, a wired pin, a median).
        std::vector<std::vector<TPin>> live(Ports.size());
        for (std::size_t p = 0; p < Ports.size(); ++p)
            for (const TPin* pin : Ports[p]->Pins)
                live[p].push_back(*pin);
        snapshot->SetPosition(0);
        TReader reader(*snapshot, FilerBufferSize);
        readFromStream(*snapshot, reader);
        for (std::size_t p = 0; p < Ports.size() && p < live.size(); ++p)
            if (Ports[p]->Pins.size() == live[p].size())
                for (std::size_t i = 0; i < live[p].size(); ++i) {
                    TPin& pin = Ports[p]->ChannelAt(static_cast<Integer>(i));
                    TakeRunState(pin, live[p][i]);
                    // The board stepped while the sheet was open: what was
                    // read or set meanwhile stays.
                    if (IsSimulating || IsCompiledRun)
                        pin.Value = live[p][i].Value;
                }
    }
    BuildPinList();
}

// ---- Connection entry

void TIOInterface::writeConnection(TCustomIniFile& ini, const AnsiString& section)
{
    ini.WriteString(section, "Name", PortName);
    ini.WriteString(section, AddressKey, AddressHex(Address));
}

void TIOInterface::readConnection(TCustomIniFile& ini, const AnsiString& section)
{
    Address = std::min<Integer>(HexToWord(ini.ReadString(section, AddressKey, "0000")), HighestAddress());
    updatePorts();
}

Integer DecimalFromText(const AnsiString& text)
{
    if (const auto value = ReadTypedWhole(text, std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max()))
        return static_cast<Integer>(*value);
    throw EConvertError(ByLanguage<AnsiString>("'" + text + "' ist kein gültiger Integerwert"_ansi,
                                               "'" + text + "' is not a valid integer value",
                                               "'" + text + "' n'est pas une valeur entière valide"_ansi));
}

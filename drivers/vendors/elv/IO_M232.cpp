#include "drivers/vendors/elv/IO_M232.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/ByteDefinition.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/DeviceFields.h"
#include "platform/Stream.h"

#include <QComboBox>

#include <cstdio>
#include <string>

namespace {

const TModuleRow Rows[] = {
    {.Device = {.Class = DeviceRowClass<TM232>("TM232"),
                .PortName = {"M232-Interface"},
                .Praefix = "M232-",
                .BiboName = {"ELV - M232"},
                .Beschriftung = {"ELV - M232"},
                .HelpContext = 37020,
                .ListAtEnd = 1,
                .OlderName = "TBTM232"},
     .Line = {.Baud = 2400}},
};

TDeviceBytes Command(std::string_view body)
{
    return TDeviceBytes::Of(0x01) + TDeviceBytes::FromText(body) + TDeviceBytes::Of('\r');
}

void AddLinePin(TIOPort& port, Integer line)
{
    port.AddPin("Digital I/O " + std::to_string(line), "I0" + std::to_string(line), 0.0L, 5.0L, false);
}

// The whole reply that answers the port's request, when it has the
// request's number of characters before its 06h; one of another length
// answers another request (a late one, or a lone 06h of the outputs): it is
// dropped and the wait goes on. Replies have no start byte: of the
// characters before the 06h, those beyond the request's number began no
// reply (a stray byte, the rest of a reply whose 06h was lost), so only the
// newest are kept and the others are passed over.
std::optional<TDeviceBytes> TakeReply(TSerialPort& port, TReplyWait& wait, TDeviceBytes& held, std::size_t characters)
{
    const TLineFramer replies{.Delimiter = "\x06", .Limit = characters, .AtLimit = TLineFramer::TAtLimit::KeepEnd};
    TComTransport line = port.Transport();
    std::optional<TDeviceBytes> reply = wait.AnswerFrame(
        line, replies, held, [characters](const TDeviceBytes& frame) { return frame.Size() == characters; });
    if (reply)
        wait.Taken();
    return reply;
}

template <std::size_t Line>
constexpr TFieldAccess LineIsInputOf = {
    .Get = [](const TIOPort& device) { return Integer(static_cast<const TM232&>(device).LineIsInput[Line]); },
    .Set = [](TIOPort& device, Integer input) { static_cast<TM232&>(device).LineIsInput[Line] = input != 0; },
    .Kind = TFieldKind::Boolean,
};

// The record after the module's: each line's direction.
const TDeviceField M232Fields[] = {
    {.Access = LineIsInputOf<0>}, {.Access = LineIsInputOf<1>}, {.Access = LineIsInputOf<2>},
    {.Access = LineIsInputOf<3>}, {.Access = LineIsInputOf<4>}, {.Access = LineIsInputOf<5>},
    {.Access = LineIsInputOf<6>}, {.Access = LineIsInputOf<7>},
};
static_assert(std::tuple_size_v<TLineDirections> == 8);

const std::vector<AnsiString>& DirectionChoices(const TIOPort& device)
{
    return static_cast<const TM232&>(device).DirectionNames;
}

// A line's direction row (0 input, 1 output): it remakes the lines at once.
template <std::size_t Line>
constexpr TDeviceField DirectionRow(const char* german, const char* english, const char* french)
{
    return {
        .Access = {.Get = [](const TIOPort& device) {
                       return Integer(static_cast<const TM232&>(device).LineIsInput[Line] ? 0 : 1);
                   },
                   .Set = [](TIOPort& device, Integer choice) {
                       auto& module = static_cast<TM232&>(device);
                       TLineDirections directions = module.LineIsInput;
                       directions[Line] = choice == 0;
                       module.SetLineDirections(directions);
                   }},
        .Place = TFieldPlace::InBaseRecord,
        .Caption = {german, english, french},
        .Width = 130,
        .StoppedOnly = true,
        .Choices = DirectionChoices,
        .Changed = [](TIOPort& device, Integer) { static_cast<TM232&>(device).ApplyDirectionRows(); },
    };
}

// The direction rows, shown while the circuit is stopped; the record keeps
// the directions in M232Fields.
const TDeviceField M232DirectionRows[] = {
    {.Access = {},
     .Place = TFieldPlace::Heading,
     .Caption = {"I/O (Digital)", "I/O (Digital)", "I/O (Digitale)"},
     .StoppedOnly = true},
    DirectionRow<0>("Digital 0", "Digital 0", "Digitale 0"),
    DirectionRow<1>("Digital 1", "Digital 1", "Digitale 1"),
    DirectionRow<2>("Digital 2", "Digital 2", "Digitale 2"),
    DirectionRow<3>("Digital 3", "Digital 3", "Digitale 3"),
    DirectionRow<4>("Digital 4", "Digital 4", "Digitale 4"),
    DirectionRow<5>("Digital 5", "Digital 5", "Digitale 5"),
    DirectionRow<6>("Digital 6", "Digital 6", "Digitale 6"),
    DirectionRow<7>("Digital 7", "Digital 7", "Digitale 7"),
};

} // namespace

std::vector<const TDeviceRow*> M232Rows()
{
    return DeviceRowList(Rows);
}

TDeviceBytes M232SetOutputs(Byte mask)
{
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", mask);
    return Command(std::string("W") + hex);
}

namespace {

// The hexadecimal digits of count bytes of a reply from first: a byte is a
// character of its own, so bytes that would spell another script's digits
// in some encoding are none.
Integer ReplyHexDigits(const TDeviceBytes& reply, std::size_t first, std::size_t count)
{
    return ParseHexByte(reply.Part(first, count).Text());
}

} // namespace

Byte M232DigitalValue(const TDeviceBytes& reply)
{
    return static_cast<Byte>(ReplyHexDigits(reply, 0, 2));
}

Integer M232AnalogValue(const TDeviceBytes& reply)
{
    return ReplyHexDigits(reply, 0, 1) * 256 + ReplyHexDigits(reply, 1, 2);
}

// ---- Ports

void TM232DOutPort::MachEsJetzt()
{
    if (!Wait)
        return;
    if (Wait->Awaiting()) {
        TakeReply(*this, *Wait, ReplyBytes, 0);   // the 06h comes alone
        return;
    }
    // Input lines keep their bit set; an output's bit follows its pin.
    Byte mask = 0xFF;
    Integer pin = 0;
    for (Integer line = 0; line < 8; ++line) {
        if (LineIsInput[static_cast<std::size_t>(line)])
            continue;
        if (!PinHigh(pin++))
            mask &= static_cast<Byte>(~(1u << line));
    }
    ReplyBytes.Clear();
    Transport().Write(M232SetOutputs(mask));
    Wait->Await();
}

void TM232DInPort::MachEsJetzt()
{
    if (!Wait)
        return;
    if (!Wait->Awaiting()) {
        Transport().Write(Command("v"));
        ReplyBytes.Clear();
        Wait->Await();
        return;
    }
    const std::optional<TDeviceBytes> reply = TakeReply(*this, *Wait, ReplyBytes, 2);
    if (!reply)
        return;
    const Byte bits = M232DigitalValue(*reply);
    Integer pin = 0;
    for (Integer line = 0; line < 8; ++line) {
        if (!LineIsInput[static_cast<std::size_t>(line)])
            continue;
        if (TPin* channel = PinAt(pin++))
            channel->SetLogic((bits >> line) & 1u);
    }
}

TM232AInPort::TM232AInPort()
{
    PortName = AnalogInputsCaption();
    const AnsiString word = ByLanguage("Analog ", "Analogue ", "Analogique ");
    for (Integer n = 0; n < ChannelCount; ++n) {
        TPin& pin = AddPin(word + std::to_string(n) + "-Pin " + std::to_string(n + 1), "AN" + std::to_string(n), 0.0L,
                           5.0L, true);
        pin.RawMax = 1024;
    }
    SetInputPort(true);
}

void TM232AInPort::SimStart()
{
    TSerialPort::SimStart();
    Channel = 0;
    Transport().Write(Command("M0"));
}

void TM232AInPort::MachEsJetzt()
{
    if (!Wait)
        return;
    if (!Wait->Awaiting()) {
        Transport().Write(Command("a" + std::to_string(Channel)));
        ReplyBytes.Clear();
        Wait->Await();
        return;
    }
    const std::optional<TDeviceBytes> reply = TakeReply(*this, *Wait, ReplyBytes, 3);
    if (!reply)
        return;
    if (TPin* pin = PinAt(Channel))
        pin->SetRawValue(M232AnalogValue(*reply));
    Channel = (Channel + 1) % ChannelCount;
}

// ---- TM232

TM232::TM232() : TM232(Rows[0].Device) {}

TM232::TM232(const TDeviceRow& row) : TSerialModule(FamilyRow<TModuleRow>(row))
{
    LineIsInput.fill(true);
    auto dOut = std::make_unique<TM232DOutPort>();
    dOut->PortName = DigitalOutputsCaption();
    dOut->Wait = &replyWait_;
    auto dIn = std::make_unique<TM232DInPort>();
    dIn->PortName = DigitalInputsCaption();
    dIn->Wait = &replyWait_;
    auto aIn = std::make_unique<TM232AInPort>();
    aIn->Wait = &replyWait_;
    Ports.push_back(std::move(dOut));
    Ports.push_back(std::move(dIn));
    Ports.push_back(std::move(aIn));
    SetLineDirections(LineIsInput);
    updatePorts();
}

void TM232::SetLineDirections(const TLineDirections& directions)
{
    LineIsInput = directions;
    DOut().clearPins();
    DIn().clearPins();
    for (Integer line = 0; line < 8; ++line) {
        TIOPort& port = LineIsInput[static_cast<std::size_t>(line)] ? static_cast<TIOPort&>(DIn()) : DOut();
        AddLinePin(port, line);
    }
    DOut().SetInputPort(false);
    DIn().SetInputPort(true);
    BuildPinList();
}

void TM232::ApplyDirectionRows()
{
    TLineDirections directions = LineIsInput;
    for (std::size_t n = 0; n < directions.size(); ++n)
        if (const auto* row = FieldEditor<TComboPropEditor>(M232DirectionRows[n + 1]))
            directions[n] = row->Combo->currentIndex() == 0;
    SetLineDirections(directions);
    SetPinEditorPorts(Ports);
}

void TM232::MachEsJetzt()
{
    if (!DOut().Comm || DOut().Comm->Port() == NoPort)
        return;
    // One request on the line at a time; a reply whose 06h does not come
    // keeps the device in that port's phase.
    TComTransport line = DOut().Transport();
    const auto turn = [this, &line](TSerialPort& port) {
        return replyWait_.Turn(line, [&port] { port.MachEsJetzt(); }) == TReplyWait::TTurn::Over;
    };
    switch (Phase) {
    case 0:
        if (turn(DOut()))
            Phase = 1;
        break;
    case 1:
        if (turn(DIn()))
            Phase = 2;
        break;
    default:
        if (turn(AIn()))
            Phase = 0;
        break;
    }
}

std::optional<TRefusedReport> TM232::RefusedReport()
{
    if (auto report = replyWait_.RefusedReport())
        return report;
    return TSerialModule::RefusedReport();
}

void TM232::resetValues()
{
    Phase = 0;
}

void TM232::SimStart()
{
    TSerialModule::SimStart();
    DOut().LineIsInput = LineIsInput;
    DIn().LineIsInput = LineIsInput;
    resetValues();
    replyWait_.Start();
}

std::span<const TDeviceField> TM232::Fields() const
{
    return M232DirectionRows;
}

void TM232::getKonfigData()
{
    if (DirectionNames.empty())
        DirectionNames = {Translate("Eingang"), Translate("Ausgang")};
    TSerialModule::getKonfigData();
}

void TM232::applyKonfigData()
{
    TSerialModule::applyKonfigData();
    BuildPinList();
}

void TM232::writeToStream(TStream& stream, TWriter& writer)
{
    TSerialModule::writeToStream(stream, writer);
    WriteFields(*this, M232Fields, TFieldPlace::AfterDevice, writer);
}

void TM232::readFromStream(TStream& stream, TReader& reader)
{
    TSerialModule::readFromStream(stream, reader);
    ReadFields(*this, M232Fields, TFieldPlace::AfterDevice, reader);
    // The stored pins are those of the stored directions; pins of a record
    // that disagrees are made anew.
    Integer inputs = 0;
    for (const bool isInput : LineIsInput)
        inputs += isInput ? 1 : 0;
    if (static_cast<Integer>(DIn().Pins.size()) != inputs || static_cast<Integer>(DOut().Pins.size()) != 8 - inputs)
        SetLineDirections(TLineDirections(LineIsInput));
    BuildPinList();
}

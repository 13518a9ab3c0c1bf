/*
 * Switches and reads a network module's AUX lines with short texts. SendStep turns each changed
 * WRITE pin into a text and then sends the poll; ReceiveStep takes the answering datagram, and
 * TakeReply parses its hexadecimal digits and puts them on the READ pins through AuxReadMask. The
 * pin order built in SetLetter ties these together: the output texts and the read mask both count
 * on it.
 */
#include "drivers/vendors/quorin/IO_AuxNet.h"

#include "drivers/vendors/quorin/Ravlin.h"
#include "platform/Stream.h"

#include <cstring>
#include <string>

namespace {

const TQuorinRow AuxRowTable[] = {
    {.Device = {.Class = DeviceRowClass<TQUORIN_AUX_NET>("TQUORIN_AUX_NET"),
                .PortName = {"Ravlin / AUX"},
                .Praefix = "Ravlin",
                .BiboName = {"Ravlin / AUX"},
                .Beschriftung = {"Ravlin / AUX"},
                .HelpContext = 18864},
     .ModuleType = rmtAny,
     .WriteBar = true},
};

constexpr Integer AuxMaxDelay = 5300;
// WRITE holds D2..D7 at indexes 0..5, so the LED follows at 6.
constexpr Integer AuxLed = 6;   // the WRITE port's LED pin

constexpr TDeviceField AuxFields[] = {
    QuorinOptionsHeading,
    QuorinDelayField(FieldOf<TQUORIN_AUX_NET, &TQUORIN_AUX_NET::RequestDelay>, AuxMaxDelay),
};

} // namespace

std::vector<const TDeviceRow*> AuxRows()
{
    return DeviceRowList(AuxRowTable);
}

// Moves the reply's bits into READ pin order: C0..C5 to bits 0..5, D2..D7 to 6..11, the LED to 12.
// For example 0x0105 gives 0x1000 | 0x40 | 0x01 = 0x1041, that is LED, D2 and C0.
Word AuxReadMask(Cardinal value)
{
    return Word((value & 1) << 12 | (value & 0xFC) << 4 | (value & 0x3F00) >> 8);
}

void TQUORIN_AUX_NET_DIO::SetLetter(char letter)
{
    clearPins();
    const bool read = letter == 'R';
    PortName = read ? "READ" : "WRITE";
    std::vector<AnsiString> names;
    if (read)
        for (Integer i = 0; i < 6; ++i)
            names.push_back("C" + std::to_string(i));
    for (Integer i = 2; i <= 7; ++i)
        names.push_back("D" + std::to_string(i));
    names.push_back("LED");
    for (const AnsiString& name : names)
        AddPin(name, name, 0.0L, 5.0L, false);
    SetInputPort(read);
}

TQUORIN_AUX_NET::TQUORIN_AUX_NET() : TQUORIN_AUX_NET(AuxRowTable[0].Device) {}

TQUORIN_AUX_NET::TQUORIN_AUX_NET(const TDeviceRow& row) : TQuorinModule(row)
{
    // The order matters: the enum's Read = 0 and Write = 1 index Ports directly.
    for (const char letter : {'R', 'W'}) {
        auto port = std::make_unique<TQUORIN_AUX_NET_DIO>();
        port->SetLetter(letter);
        Ports.push_back(std::move(port));
    }
    BuildPinList();
    updatePorts();
}

void TQUORIN_AUX_NET::SendStep()
{
    Cardinal now = 0;
    if (!RequestDue(RequestDelay, now))
        return;
    LastRequest = now;
    // With writing prohibited the change marks stay untouched here, and the poll still goes out.
    if (!ProhibitWrite) {
        TIOPort& outputs = *Ports[Write];
        for (Integer i = 0; i < Integer(outputs.Pins.size()); ++i) {
            TPin& pin = outputs.ChannelAt(i);
            if (!pin.TakeChanged())
                continue;
            const char* state = pin.GetLogic() ? "ON" : "OFF";
            // Index 0 is line D2, hence the + 2: switching it on sends "AUXD2ON", and switching
            // index 6 off sends "LEDOFF".
            const AnsiString text = i == AuxLed ? AnsiString("LED") + state : "AUXD" + std::to_string(i + 2) + state;
            if (!NetLink().Write(TDeviceBytes::FromText(text))) {
                // The module did not get it: the change goes out with the next step.
                pin.Changed = true;
                BackOff = BackOffMs;
                return;
            }
        }
    }
    RavlinDrain(NetLink());
    Sent(NetLink().Write(TDeviceBytes::FromText("GETAUX")));
}

bool TQUORIN_AUX_NET::TakeReply(const TDeviceBytes& reply)
{
    if (reply.Size() != std::size_t(ReplySize))
        return false;
    // The hexadecimal digits before a zero byte, a byte each (any other
    // byte is no digit), as the module writes its lines' mask.
    const std::string_view bytes = reply.View();
    // Without a zero byte find gives npos and all four characters count; "0105" becomes 0x0105.
    Ports[Read]->SetPinsFromMask16(AuxReadMask(ParseHexText(AnsiString(bytes.substr(0, bytes.find('\0'))))));
    return true;
}

void TQUORIN_AUX_NET::ReceiveStep()
{
    if (const auto reply = TakeDatagram(ReplySize))
        TakeReply(*reply);
}

std::span<const TDeviceField> TQUORIN_AUX_NET::Fields() const
{
    return AuxFields;
}

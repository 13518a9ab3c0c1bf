// The Modbus RTU devices against a unit that misbehaves on the line
// (silence, a flood of lines or of bytes without a line end, duplicate and
// late replies, garbage, replies cut short): every request ends, the step
// returns and the resident size stays bounded. And against a unit that
// spoils one reply once (half a reply first, a lost, an extra or a garbage
// byte, no reply): that request ends with the error value, and the whole
// replies after it read right. And against replies late, duplicated, of
// another unit or trickling, on the program's clock: a reply is read within
// the response time-out, one after it never, and never for the next request.
#include "hardware/links/IO_Modbus.h"

#include "engine/Globals.h"
#include "fakes/ComPortFolder.h"
#include "fakes/PtyPair.h"
#include "hardware/framework/Transport.h"
#include "hardware/links/ModbusFrame.h"
#include "platform/Clock.h"
#include "support/HostilePty.h"
#include "support/StepGuard.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr Integer HostileCom = 4;

struct TRtuFamily {
    const char* Name;
    const char* Class;
};

const TRtuFamily RtuFamilies[] = {
    {"ReadRegisters", "TModbusRTU_ReadRegs"},
    {"ReadCoils", "TModbusRTU_ReadCoils"},
    {"WriteRegisters", "TModbusRTU_WriteRegs"},
};

// The unit's good reply to an RTU request: zero values of the size asked
// for, a write confirmed by the request's first six bytes.
std::optional<std::string> UnitReply(const std::string& request)
{
    if (request.size() < 8)
        return std::nullopt;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(request[i]); };
    const Byte unit = byte(0);
    const Byte function = byte(1);
    const unsigned count = unsigned(byte(4)) << 8 | byte(5);
    std::string pdu(1, static_cast<char>(function));
    if (function >= 1 && function <= 4) {
        const unsigned size = function <= 2 ? (count + 7) / 8 : 2 * count;
        pdu += static_cast<char>(size);
        pdu += std::string(size, '\0');
    } else {
        pdu += request.substr(2, 4);
    }
    return Modbus::RtuFrame(unit, pdu);
}

// A unit on the far side of a pseudo-terminal that stands for the COM port.
template <class Param>
class TRtuOnPty : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override { folder_.Map({{HostileCom, pty_.PortName()}}); }
    void TearDown() override { ResetGlobals(); }

    // The RTU device of the class on the pseudo-terminal's port, asking
    // unit 1 for two registers and giving up after 30 ms.
    static std::unique_ptr<TModbusRTU> Device(std::string_view className)
    {
        std::unique_ptr<TModbusRTU> device;
        for (const TDeviceRow* row : ModbusDeviceRows())
            if (className == row->Class.Name)
                device.reset(static_cast<TModbusRTU*>(row->Class.Create(row->Class)));
        if (!device)
            return device;
        device->SetComPort(HostileCom);
        device->DataPort().BuildChannels(device->Function.FunctionCode, 2);
        device->BuildPinList();
        device->ResponseTimeout = 30;
        device->ControlPort().Pins[TRTUOutPort::UID]->SetValue(1.0L);
        return device;
    }

    TComPortFolder folder_;
    TPtyPair pty_;
};

class HostileRtuUnit : public TRtuOnPty<std::tuple<TRtuFamily, TPtyBehaviourRow>> {};

TEST_P(HostileRtuUnit, EveryRequestEndsAndMemoryStaysBounded)
{
    const auto& [family, behaviour] = GetParam();
    THostilePty unit(pty_.Device.Fd(), behaviour.Behaviour, UnitReply);
    const std::unique_ptr<TModbusRTU> device = Device(family.Class);
    ASSERT_TRUE(device);
    const auto busy = [&] { return device->StatusPort().Pins[TRTUInPort::BSY]->Value != 0.0L; };
    const long long resident = ResidentBytes();
    {
        TStepDeadline deadline(family.Name, 60);
        device->SimStart();
        for (int request = 0; request < 4; ++request) {
            SCOPED_TRACE(request);
            auto& clock = *device->ControlPort().Pins[TRTUOutPort::CLK];
            clock.SetValue(5.0L);
            device->MachEsJetzt();
            clock.SetValue(0.0L);
            device->MachEsJetzt();
            // Steps until the request ended: taken, refused or timed out.
            for (int step = 0; step < 100000 && busy(); ++step) {
                device->MachEsJetzt();
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            EXPECT_FALSE(busy());
        }
        device->SimStop();
    }
    EXPECT_LT(ResidentBytes() - resident, ResidentGrowthLimit);
}

INSTANTIATE_TEST_SUITE_P(Families, HostileRtuUnit,
                         ::testing::Combine(::testing::ValuesIn(RtuFamilies), ::testing::ValuesIn(PtyBehaviours())),
                         TRowPairName());

struct TSpoilRow {
    const char* Name;
    std::string (*Spoil)(const std::string& reply);
};

void PrintTo(const TSpoilRow& row, std::ostream* out)
{
    *out << row.Name;
}

const TSpoilRow Spoils[] = {
    {"ShiftedStart", [](const std::string& reply) { return reply.substr(reply.size() / 2) + reply; }},
    {"Lost", [](const std::string& reply) { return reply.substr(0, reply.size() - 1); }},
    {"Extra", [](const std::string& reply) { return reply + '\x5A'; }},
    {"Garbage",
     [](const std::string& reply) { return static_cast<char>(static_cast<unsigned char>(reply[0]) ^ 0xA5) + reply.substr(1); }},
    {"Silence", [](const std::string&) { return std::string(); }},
};

class SpoiledRtuReply : public TRtuOnPty<TSpoilRow> {};

TEST_P(SpoiledRtuReply, TheRequestEndsInErrorAndTheWholeRepliesAfterItReadRight)
{
    const std::unique_ptr<TModbusRTU> device = Device("TModbusRTU_ReadRegs");
    ASSERT_TRUE(device);
    const auto busy = [&] { return device->StatusPort().Pins[TRTUInPort::BSY]->Value != 0.0L; };
    const auto error = [&] { return device->StatusPort().Pins[TRTUInPort::ERR]->Value; };
    // Registers 0x1234 and 0x0567, the unit's whole reply.
    const std::string reply = Modbus::RtuFrame(1, std::string("\x03\x04\x12\x34\x05\x67", 6));
    TStepDeadline deadline(GetParam().Name, 60);
    device->SimStart();
    for (int request = 0; request < 3; ++request) {
        SCOPED_TRACE(request);
        auto& clock = *device->ControlPort().Pins[TRTUOutPort::CLK];
        clock.SetValue(5.0L);
        device->MachEsJetzt();
        clock.SetValue(0.0L);
        device->MachEsJetzt();   // the falling edge
        // The request, once the line stayed quiet for the response time-out
        // after one given up.
        for (int step = 0; step < 100000 && !busy(); ++step) {
            device->MachEsJetzt();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_EQ(pty_.Device.Read(8, 2000).size(), 8u);
        pty_.Device.Write(request == 0 ? GetParam().Spoil(reply) : reply);
        for (int step = 0; step < 100000 && busy(); ++step) {
            device->MachEsJetzt();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_FALSE(busy());
        if (request == 0) {
            if (std::string_view(GetParam().Name) != "Extra") {
                EXPECT_EQ(error(), TModbusFunction::NoReply);
            }
            continue;
        }
        EXPECT_EQ(error(), TModbusFunction::ReplyOk);
        EXPECT_EQ(device->DataPort().Pins[0]->Value, 0x1234);
        EXPECT_EQ(device->DataPort().Pins[1]->Value, 0x0567);
    }
    device->SimStop();
}

INSTANTIATE_TEST_SUITE_P(Events, SpoiledRtuReply, ::testing::ValuesIn(Spoils), TRowName());

// What the unit does with the reply to the first request of three (sent as
// it is, shifted by half of it, cut short, with a byte added, late, twice,
// after another unit's or another quantity's, a byte each 100 ms, or not at
// all); the two after it
// are answered at once. Lateness on the program's clock, from the
// request; Always: every request is answered so.
struct TPairingRow {
    const char* Name;
    enum TEvent { Exact, ShiftedStart, CutShort, ExtraByte, Late, Duplicate, OtherUnitFirst, OtherQuantityFirst, Trickle, Silence } Event;
    Integer LateMs = 0;
    bool Always = false;
};

void PrintTo(const TPairingRow& row, std::ostream* out)
{
    *out << row.Name;
}

const TPairingRow PairingRows[] = {
    {"Exact", TPairingRow::Exact},
    {"ShiftedStart", TPairingRow::ShiftedStart},
    {"CutShort", TPairingRow::CutShort},
    {"ExtraByte", TPairingRow::ExtraByte},
    {"Late500", TPairingRow::Late, 500},
    {"Late1100", TPairingRow::Late, 1100},
    {"Late2500", TPairingRow::Late, 2500},
    {"Late3000", TPairingRow::Late, 3000},
    {"Late5000", TPairingRow::Late, 5000},
    {"AlwaysLate500", TPairingRow::Late, 500, true},
    {"AlwaysLate1100", TPairingRow::Late, 1100, true},
    {"AlwaysLate2500", TPairingRow::Late, 2500, true},
    {"AlwaysLate3000", TPairingRow::Late, 3000, true},
    {"AlwaysLate5000", TPairingRow::Late, 5000, true},
    {"Duplicate", TPairingRow::Duplicate},
    {"AlwaysDuplicate", TPairingRow::Duplicate, 0, true},
    {"OtherUnitFirst", TPairingRow::OtherUnitFirst},
    {"OtherQuantityFirst", TPairingRow::OtherQuantityFirst},
    {"TricklingByteEvery100ms", TPairingRow::Trickle},
    {"Silence", TPairingRow::Silence},
    {"AlwaysSilent", TPairingRow::Silence, 0, true},
};

class RtuReplyPairing : public TRtuOnPty<TPairingRow> {};

// Three requests for two holding registers, to units 1, 2 and 1 again (the
// devices of a line taking turns), each asked as soon as the one before
// ended; response time-out 2000 ms. A reply whose first byte comes within
// the time-out is read; one that starts later is awaited once more for the
// time-out (CN falls meanwhile), so a reply starting before twice the
// time-out sets ERR 0 and the registers; none by then sets ERR 512 and
// leaves them. The registers never show a value but the last one read and
// the one of the request out.
TEST_P(RtuReplyPairing, EachRequestReadsItsOwnReplyOrNone)
{
    const TPairingRow& row = GetParam();
    TFakeClock clock(1'000'000'000);
    TScopedClock installed(clock);
    const std::unique_ptr<TModbusRTU> device = Device("TModbusRTU_ReadRegs");
    ASSERT_TRUE(device);
    device->ResponseTimeout = 2000;
    const auto pin = [&](Integer channel) { return device->StatusPort().Pins[std::size_t(channel)]->Value; };
    using TValues = std::pair<Extended, Extended>;
    const auto shown = [&] { return TValues{device->DataPort().Pins[0]->Value, device->DataPort().Pins[1]->Value}; };
    const std::vector<std::pair<Word, Word>> registers{{0x1111, 0x2222}, {0x1234, 0x0567}, {0x0A0B, 0x0C0D}};
    const auto reply = [](Byte unit, std::pair<Word, Word> values) {
        const auto [first, second] = values;
        return Modbus::RtuFrame(unit, std::string{'\x03', '\x04', char(first >> 8), char(first & 0xFF), char(second >> 8),
                                                  char(second & 0xFF)});
    };
    TStepDeadline deadline(row.Name, 60);
    device->SimStart();
    TComTransport line(device->GetComm());
    // Bytes on the line, there once the device's line has them.
    const auto deliver = [&](const std::string& bytes) {
        const std::size_t before = line.Arrived();
        pty_.Device.Write(bytes);
        while (line.Arrived() < before + bytes.size())
            std::this_thread::yield();
    };
    std::vector<std::pair<Int64, std::string>> due;   // the unit's answers: at that many ms, those bytes
    Int64 now = 0;
    std::size_t asked = 0;
    std::vector<Extended> errors;
    bool connectedFell = false;
    TValues last{0, 0};
    TValues out{0, 0};
    auto& send = *device->ControlPort().Pins[TRTUOutPort::CLK];
    for (int stepIndex = 0; stepIndex < 400 && errors.size() < registers.size(); ++stepIndex) {
        // Each request is asked once the one before ended.
        if (asked == errors.size() && asked < registers.size()) {
            device->ControlPort().Pins[TRTUOutPort::UID]->SetValue(Extended(asked % 2 + 1));
            send.SetValue(send.Value == 0.0L ? 5.0L : 0.0L);
            if (send.Value == 0.0L)
                ++asked;
        }
        const bool busy = pin(TRTUInPort::BSY) != 0.0L;
        clock.AdvanceMs(100);
        now += 100;
        device->MachEsJetzt();
        if (!busy && pin(TRTUInPort::BSY) != 0.0L) {
            // A request went out: the unit's answer, as the row says.
            const std::size_t request = errors.size();
            const Byte unit = Byte(request % 2 + 1);
            const std::string frame = pty_.Device.Read(8, 2000);
            ASSERT_EQ(frame, Modbus::RtuFrame(unit, Modbus::ReadPdu(3, 0, 2)));
            out = {registers[request].first, registers[request].second};
            const std::string answer = reply(unit, registers[request]);
            if ((request != 0 && !row.Always) || row.Event == TPairingRow::Exact) {
                due.emplace_back(now, answer);
            } else if (row.Event == TPairingRow::ShiftedStart) {
                due.emplace_back(now, answer.substr(answer.size() / 2) + answer);
            } else if (row.Event == TPairingRow::CutShort) {
                due.emplace_back(now, answer.substr(0, answer.size() / 2));
            } else if (row.Event == TPairingRow::ExtraByte) {
                due.emplace_back(now, answer + '\x5A');
            } else if (row.Event == TPairingRow::Late) {
                due.emplace_back(now + row.LateMs, answer);
            } else if (row.Event == TPairingRow::Duplicate) {
                due.emplace_back(now, answer + answer);
            } else if (row.Event == TPairingRow::OtherUnitFirst) {
                due.emplace_back(now, reply(3, {0x0BAD, 0x0BAD}) + answer);
            } else if (row.Event == TPairingRow::OtherQuantityFirst) {
                // The late answer of a read of three registers of the unit.
                due.emplace_back(now, Modbus::RtuFrame(unit, std::string("\x03\x06\x0B\xAD\x0B\xAD\x0B\xAD", 8)) + answer);
            } else if (row.Event == TPairingRow::Trickle) {
                for (std::size_t i = 0; i < answer.size(); ++i)
                    due.emplace_back(now + 100 * Int64(i), answer.substr(i, 1));
            }
        }
        connectedFell = connectedFell || pin(TRTUInPort::CN) == 0.0L;
        const TValues values = shown();
        EXPECT_TRUE(values == last || values == out) << "at " << now << " ms: " << double(values.first);
        last = values;
        if (busy && pin(TRTUInPort::BSY) == 0.0L) {
            errors.push_back(pin(TRTUInPort::ERR));
            if (errors.back() == TModbusFunction::ReplyOk) {
                EXPECT_EQ(values, out) << "request " << errors.size() - 1;
            }
        }
        std::string bytes;
        for (auto& [at, answer] : due)
            if (at <= now && !answer.empty())
                bytes += std::exchange(answer, std::string());
        if (!bytes.empty())
            deliver(bytes);
    }
    ASSERT_EQ(errors.size(), registers.size());
    // No byte within the time-out: CN falls.
    EXPECT_EQ(connectedFell, row.Event == TPairingRow::Silence || (row.Event == TPairingRow::Late && row.LateMs > 2000));
    // A spoiled reply that is still read: late but begun before twice the
    // time-out, or whole among other bytes. A reply cut short, or one whose
    // first bytes are not a reply's (its check sum fails), sets ERR 512.
    const bool spoiledRead = row.Event == TPairingRow::Late ? row.LateMs < 2 * 2000
                                                              : row.Event != TPairingRow::Silence &&
                                                                    row.Event != TPairingRow::ShiftedStart &&
                                                                    row.Event != TPairingRow::CutShort;
    for (std::size_t request = 0; request < registers.size(); ++request) {
        SCOPED_TRACE(request);
        const bool spoiled = request == 0 || row.Always;
        const bool read = !spoiled || spoiledRead;
        EXPECT_EQ(errors[request], read ? TModbusFunction::ReplyOk : TModbusFunction::NoReply);
    }
    // The last request's reply, when it was read, is what the registers show.
    const bool lastRead = !row.Always || spoiledRead;
    const TValues expected = lastRead ? TValues{0x0A0B, 0x0C0D} : TValues{0, 0};
    EXPECT_EQ(shown(), expected);
    device->SimStop();
}

INSTANTIATE_TEST_SUITE_P(Events, RtuReplyPairing, ::testing::ValuesIn(PairingRows), TRowName());

} // namespace

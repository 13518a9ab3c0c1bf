// Modbus readers (RTU devices, request lists on RTU and ASCII) that share a
// serial line, or a reader stopped and started, while one read's answer is
// still on its way; and a unit that answers every other read for a while,
// cuts its first answer short or sends each answer twice. The units answer
// each read with its request's number and what it asked for (unit and
// address). Whatever a reader shows is the answer to its own latest read,
// never the late answer of an earlier read (another reader's, another
// address's or quantity's, or a read from before a stop), and once the
// units answer at once every reader shows its own.
#include "hardware/links/IO_Modbus.h"
#include "hardware/links/IO_ModbusList.h"

#include "engine/Globals.h"
#include "fakes/ComPortFolder.h"
#include "fakes/PtyPair.h"
#include "hardware/links/ModbusFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

constexpr Integer SharedCom = 9;
constexpr Integer SharedTimeOutMs = 300;

// How the units send an answer.
enum class TSent { Whole, Half, Twice };

// The units on the far side of the line. Request k (from 0) of a read of
// holding registers is answered with register 0 = k + 1 and every other
// register = unit * 1000 + the address asked for: the answer names its
// request. Request k is answered Lateness(k) ms after it came, or never when
// that is below 0; each unit answers in turn (one request after the
// other).
class TUnitsOnLine {
public:
    struct TRequest {
        Byte Unit = 0;
        Byte Function = 0;
        Word Address = 0;
        Word Value = 0;   // a read's quantity, a write's value
        TClock::time_point At;
    };

    TUnitsOnLine(const TPtyEnd& end, bool ascii, std::function<int(int, TSent&)> lateness)
        : end_(end), ascii_(ascii), lateness_(std::move(lateness))
    {
        thread_ = std::thread([this] { Serve(); });
    }
    ~TUnitsOnLine()
    {
        stop_ = true;
        thread_.join();
    }

    std::vector<TRequest> Requests()
    {
        std::lock_guard lock(lock_);
        return requests_;
    }
    // No byte came for a while: the record holds every request sent.
    bool Quiet()
    {
        std::lock_guard lock(lock_);
        return TClock::now() - last_ > 50ms;
    }
    // Requests whose check did not hold: two askers' bytes met on the wire.
    int Garbled()
    {
        std::lock_guard lock(lock_);
        return garbled_;
    }
    // Every request so far had its say: answered, or one left unanswered.
    bool AnswersGone()
    {
        std::lock_guard lock(lock_);
        return !requests_.empty() && due_.empty();
    }

private:
    void Serve()
    {
        std::string bytes;
        while (!stop_) {
            const std::string more = end_.Read(1, 5);
            std::lock_guard lock(lock_);
            if (!more.empty()) {
                bytes += more;
                last_ = TClock::now();
            }
            Take(bytes);
            for (auto& [at, answer] : due_)
                if (at <= TClock::now() && !answer.empty()) {
                    end_.Write(answer);
                    answer.clear();
                }
            std::erase_if(due_, [](const auto& d) { return d.second.empty(); });
        }
    }
    // Takes a whole request off the front of bytes and schedules its answer.
    void Take(std::string& bytes)
    {
        std::string frame;
        if (ascii_) {
            const std::size_t end = bytes.find("\r\n");
            if (end == std::string::npos)
                return;
            const std::string line = bytes.substr(0, end);
            bytes.erase(0, end + 2);
            for (std::size_t i = 1; i + 1 < line.size(); i += 2)
                frame += char(std::stoi(line.substr(i, 2), nullptr, 16));
        } else {
            if (bytes.size() < 8)
                return;
            frame = bytes.substr(0, 8);
            bytes.erase(0, 8);
        }
        const auto at = [&](std::size_t i) { return Byte(frame[i]); };
        const bool whole = ascii_ ? frame.size() == 7 && Modbus::Lrc(frame) == 0
                                  : Modbus::Crc(frame.substr(0, 6)) == Word(at(6) | at(7) << 8);
        if (!whole) {
            ++garbled_;
            return;
        }
        const Word quantity = Word(at(4) << 8 | at(5));
        const TRequest request{at(0), at(1), Word(at(2) << 8 | at(3)), quantity, TClock::now()};
        const Word k = Word(requests_.size());
        requests_.push_back(request);
        std::string pdu(1, char(request.Function));
        if (request.Function == 3) {
            pdu += char(2 * quantity);
            for (Word i = 0; i < quantity; ++i) {
                const Word value = i == 0 ? Word(k + 1) : Word(request.Unit * 1000 + request.Address);
                pdu += char(value >> 8);
                pdu += char(value & 0xFF);
            }
        } else {
            pdu += frame.substr(2, 4);
        }
        std::string answer = ascii_ ? Modbus::AsciiFrame(request.Unit, pdu) : Modbus::RtuFrame(request.Unit, pdu);
        TSent sent = TSent::Whole;
        const int lateMs = lateness_(k, sent);
        if (lateMs < 0)
            return;
        if (sent == TSent::Half) {
            due_.emplace_back(TClock::now() + std::chrono::milliseconds(lateMs), answer.substr(0, answer.size() / 2));
            return;
        }
        if (sent == TSent::Twice)
            answer += answer;
        auto due = TClock::now() + std::chrono::milliseconds(lateMs);
        for (const auto& [when, unit] : turns_)
            if (unit == request.Unit)
                due = std::max(due, when);
        turns_.emplace_back(due, request.Unit);
        due_.emplace_back(due, answer);
    }

    const TPtyEnd& end_;
    const bool ascii_;
    const std::function<int(int, TSent&)> lateness_;
    std::mutex lock_;
    std::vector<TRequest> requests_;
    std::vector<std::pair<TClock::time_point, std::string>> due_;
    std::vector<std::pair<TClock::time_point, Byte>> turns_;   // when each answer went or goes, by unit
    int garbled_ = 0;
    TClock::time_point last_ = TClock::now();
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A reader's view: what it shows (register 0, register 1), and the unit and
// address it asks.
struct TShown {
    int Number = 0;   // register 0: the request's number, from 1
    int Asked = 0;    // register 1: unit * 1000 + address
};

// Whether what a reader asking unit and address shows answers its latest
// read of them on the line, or is what it showed when last looked at (a
// read that went unanswered leaves it).
::testing::AssertionResult AnswersItsLatestRead(const TShown& shown, const TShown& before, Byte unit, Word address,
                                                const std::vector<TUnitsOnLine::TRequest>& requests)
{
    if (shown.Number == before.Number && shown.Asked == before.Asked)
        return ::testing::AssertionSuccess();
    int latest = -1;
    for (std::size_t k = 0; k < requests.size(); ++k)
        if (requests[k].Unit == unit && requests[k].Address == address && requests[k].Function == 3)
            latest = int(k);
    if (shown.Asked != unit * 1000 + address)
        return ::testing::AssertionFailure() << "shows the answer to request " << shown.Number - 1 << " for "
                                             << shown.Asked << ", asks " << unit * 1000 + address;
    if (shown.Number - 1 != latest)
        return ::testing::AssertionFailure() << "shows the answer to request " << shown.Number - 1
                                             << ", its latest read is request " << latest;
    return ::testing::AssertionSuccess();
}

bool Within(const std::function<bool()>& condition, const std::function<void()>& step,
                std::chrono::milliseconds bound = 15s)
{
    const auto deadline = TClock::now() + bound;
    while (TClock::now() < deadline) {
        step();
        if (condition())
            return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

// What the line's units do: the first request answered LateMs late, or
// the first and third unanswered (a unit that answers every other request
// for a while), or half of the first answer sent and the rest never (the
// unit's power cycled in the middle of it), or every answer sent twice at
// once; every other request at once.
constexpr int EveryOther = -1;
constexpr int HalfThenPowerCycle = -2;
constexpr int EveryAnswerTwice = -3;

struct TLineRow {
    std::string Name;
    int Setup;
    int LateMs;   // or EveryOther, HalfThenPowerCycle, EveryAnswerTwice
    Byte Kind;    // TModbusConnectData::Rtu or Ascii
};

void PrintTo(const TLineRow& row, std::ostream* out)
{
    *out << row.Name;
}

// The units' answer to request k: ms late, or below 0 never; and how it
// goes.
int Lateness(const TLineRow& row, int request, TSent& sent)
{
    sent = row.LateMs == HalfThenPowerCycle && request == 0 ? TSent::Half
           : row.LateMs == EveryAnswerTwice                 ? TSent::Twice
                                                            : TSent::Whole;
    if (row.LateMs == EveryOther)
        return request % 2 == 0 && request <= 2 ? -1 : 0;
    return request == 0 ? std::max(row.LateMs, 0) : 0;
}

// How many requests the units see before they answer each at once.
std::size_t Unsettled(const TLineRow& row)
{
    return row.LateMs == EveryOther ? 4 : 1;
}

// Each setup late at latenesses from just past the time-out to the longest
// the owed answer is awaited, and answering every other request.
std::vector<TLineRow> LineRows(const std::vector<std::pair<const char*, int>>& setups, std::vector<Byte> kinds)
{
    std::vector<TLineRow> rows;
    for (const Byte kind : kinds)
        for (const auto& [setup, value] : setups) {
            const std::string name = std::string(kinds.size() > 1 && kind == TModbusConnectData::Ascii ? "Ascii" : "") + setup;
            for (const int lateMs : {500, 700, 1000, 1500, 2500, 3300})
                rows.push_back({name + "Late" + std::to_string(lateMs) + "ms", value, lateMs, kind});
            rows.push_back({name + "EveryOtherUnanswered", value, EveryOther, kind});
            rows.push_back({name + "HalfAnswerThenPowerCycle", value, HalfThenPowerCycle, kind});
            rows.push_back({name + "EveryAnswerTwice", value, EveryAnswerTwice, kind});
        }
    return rows;
}

struct TLineRowName {
    std::string operator()(const ::testing::TestParamInfo<TLineRow>& info) const { return info.param.Name; }
};

// ---- The single-request RTU devices

// Readers of holding registers of a unit, each a device of its own or one
// device whose unit input changes.
enum TRtuSetup {
    TwoDevicesOneUnit,         // A reads 2 registers of unit 1 from register 1, B from register 11, in turn
    TwoDevicesOtherQuantity,   // the same, B reads 3 registers
    UnitInputSwitched,         // one device reads unit 1, 2, 1, 2, ...
    RtuStoppedAndStarted,      // one device, stopped and started after its first read
};

// A device reading registers of the shared line's units from startAddress.
std::unique_ptr<TModbusRTU> Reader(Integer startAddress, Integer registers)
{
    std::unique_ptr<TModbusRTU> device;
    for (const TDeviceRow* row : ModbusDeviceRows())
        if (std::string_view("TModbusRTU_ReadRegs") == row->Class.Name)
            device.reset(static_cast<TModbusRTU*>(row->Class.Create(row->Class)));
    if (!device)
        return device;
    device->SetComPort(SharedCom);
    device->Function.StartAddress = startAddress;
    device->DataPort().BuildChannels(device->Function.FunctionCode, registers);
    device->BuildPinList();
    device->ResponseTimeout = SharedTimeOutMs;
    return device;
}

TShown ShownBy(const TModbusRTU& device)
{
    return TShown{int(device.DataPort().Pins[0]->Value), int(device.DataPort().Pins[1]->Value)};
}

// A list's read result: its first two values.
TShown ShownBy(const TModbusList& list, std::size_t channel)
{
    const std::string text = list.ReadPort().Pins[channel]->Text;
    const std::size_t split = text.find(';');
    if (split == std::string::npos)
        return TShown{};
    return TShown{std::atoi(text.c_str()), std::atoi(text.c_str() + split + 1)};
}

// A request of a list on the shared line.
TModbusRequest& AddRequest(TModbusList& list, Byte kind, Integer unit, Integer address, Integer count,
                           Byte functionIndex = 2)
{
    list.Sequence.push_back(std::make_unique<TModbusRequest>());
    TModbusRequest& request = *list.Sequence.back();
    request.Name = "R" + std::to_string(unit) + "_" + std::to_string(address);
    request.FunctionIndex = functionIndex;
    request.RegisterAddress = address;
    request.VarCount = count;
    request.UnitId = unit;
    request.ResponseTimeout = SharedTimeOutMs;
    request.Connection->Kind = kind;
    request.Connection->ComNumber = SharedCom;
    return request;
}

// One read of a device: its clock falls, then the steps until it went out
// and ended.
::testing::AssertionResult ReadOnce(TModbusRTU& device, TUnitsOnLine& units, const std::function<void()>& stepAll)
{
    const std::size_t asked = units.Requests().size();
    auto& clock = *device.ControlPort().Pins[TRTUOutPort::CLK];
    clock.SetValue(5.0L);
    stepAll();
    clock.SetValue(0.0L);
    if (!Within(
            [&] {
                return units.Requests().size() > asked && device.StatusPort().Pins[TRTUInPort::BSY]->Value == 0.0L &&
                       !device.Function.SendPending;
            },
            stepAll))
        return ::testing::AssertionFailure() << "the read never ended";
    return ::testing::AssertionSuccess();
}

// One run of a list: triggered, then the steps until it is over.
::testing::AssertionResult RunOnce(TModbusList& list, const std::function<void()>& stepAll)
{
    TPin& clock = *list.ControlPort().Pins[TMB_ControlPort::CLK];
    clock.SetValue(5.0L);
    stepAll();
    clock.SetValue(0.0L);
    stepAll();
    if (!Within([&] { return list.ControlPort().Pins[TMB_ControlPort::BSY]->Value == 0.0L; }, stepAll))
        return ::testing::AssertionFailure() << "the run never ended";
    return ::testing::AssertionSuccess();
}

class ModbusRtuSharedLine : public ::testing::TestWithParam<TLineRow> {
protected:
    void TearDown() override { ResetGlobals(); }
};

TEST_P(ModbusRtuSharedLine, EachDeviceShowsTheAnswerToItsLatestReadOnly)
{
    const TLineRow& row = GetParam();
    TComPortFolder folder;
    TPtyPair line;
    folder.Map({{SharedCom, line.PortName()}});
    TUnitsOnLine units(line.Device, false, [&](int k, TSent& sent) { return Lateness(row, k, sent); });
    std::vector<std::unique_ptr<TModbusRTU>> devices;
    devices.push_back(Reader(1, 2));
    if (row.Setup == TwoDevicesOneUnit || row.Setup == TwoDevicesOtherQuantity)
        devices.push_back(Reader(11, row.Setup == TwoDevicesOneUnit ? 2 : 3));
    for (const auto& device : devices) {
        ASSERT_TRUE(device);
        device->ControlPort().Pins[TRTUOutPort::UID]->SetValue(1.0L);
        device->SimStart();
    }
    const auto shown = [](const TModbusRTU& device) { return ShownBy(device); };
    const TShown start = shown(*devices[0]);
    std::vector<TShown> before(devices.size(), start);
    const auto stepAll = [&] {
        for (const auto& device : devices)
            device->MachEsJetzt();
    };
    const auto check = [&](std::size_t reader) {
        const TModbusRTU& device = *devices[reader];
        const auto unit = Byte(device.ControlPort().Pins[TRTUOutPort::UID]->Value);
        EXPECT_TRUE(AnswersItsLatestRead(shown(device), before[reader], unit, Word(device.Function.StartAddress - 1),
                                         units.Requests()))
            << "reader " << reader;
        before[reader] = shown(device);
    };
    // Rounds until the late answer came and two more rounds went.
    int roundsAfter = 0;
    for (int round = 0; roundsAfter < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_LT(round, 40);
        if (units.AnswersGone() && units.Requests().size() >= Unsettled(row))
            ++roundsAfter;
        for (std::size_t reader = 0; reader < devices.size(); ++reader) {
            TModbusRTU& device = *devices[reader];
            if (row.Setup == UnitInputSwitched)
                device.ControlPort().Pins[TRTUOutPort::UID]->SetValue(Extended(round % 2 + 1));
            if (row.Setup == RtuStoppedAndStarted && round == 1) {
                device.SimStop();
                device.SimStart();
            }
            const std::size_t asked = units.Requests().size();
            auto& clock = *device.ControlPort().Pins[TRTUOutPort::CLK];
            clock.SetValue(5.0L);
            stepAll();
            clock.SetValue(0.0L);
            // Until the read went out and ended.
            ASSERT_TRUE(Within(
                [&] {
                    return units.Requests().size() > asked &&
                           device.StatusPort().Pins[TRTUInPort::BSY]->Value == 0.0L && !device.Function.SendPending;
                },
                stepAll));
            // Once the line's record holds every request that went out.
            ASSERT_TRUE(Within([&] { return units.Quiet(); }, [] {}));
            for (std::size_t r = 0; r < devices.size(); ++r)
                check(r);
            if (HasFailure())
                return;
        }
    }
    // Each device's last read showed its own answer.
    for (std::size_t reader = 0; reader < devices.size(); ++reader) {
        SCOPED_TRACE(reader);
        EXPECT_EQ(devices[reader]->StatusPort().Pins[TRTUInPort::ERR]->Value, TModbusFunction::ReplyOk);
        EXPECT_NE(shown(*devices[reader]).Number, start.Number);
    }
    for (const auto& device : devices)
        device->SimStop();
}

INSTANTIATE_TEST_SUITE_P(Events, ModbusRtuSharedLine,
                         ::testing::ValuesIn(LineRows({{"TwoDevicesOneUnit", TwoDevicesOneUnit},
                                                       {"TwoDevicesOtherQuantity", TwoDevicesOtherQuantity},
                                                       {"UnitInputSwitched", UnitInputSwitched},
                                                       {"StoppedAndStarted", RtuStoppedAndStarted}},
                                                      {TModbusConnectData::Rtu})),
                         TLineRowName());

// ---- The request lists

// Readers of holding registers of unit 1 in request lists on one line (RTU
// or ASCII).
enum TListSetup {
    TwoBlocksOneList,       // one list reads 2 registers from register 1, then from register 11
    TwoLists,               // list A reads 2 from register 1, list B from register 11, in turn
    TwoListsOtherQuantity,  // the same, list B reads 3
    ListStoppedAndStarted,  // one list, stopped and started after its first run
};

class ModbusListSharedLine : public ::testing::TestWithParam<TLineRow> {
protected:
    void TearDown() override { ResetGlobals(); }
};

TEST_P(ModbusListSharedLine, EachResultIsTheAnswerToItsLatestRead)
{
    const TLineRow& row = GetParam();
    const Byte kind = row.Kind;
    {
        TComPortFolder folder;
        TPtyPair line;
        folder.Map({{SharedCom, line.PortName()}});
        TUnitsOnLine units(line.Device, kind == TModbusConnectData::Ascii, [&](int k, TSent& sent) { return Lateness(row, k, sent); });
        std::vector<std::unique_ptr<TModbusList>> lists;
        lists.push_back(std::make_unique<TModbusList>());
        if (row.Setup == TwoLists || row.Setup == TwoListsOtherQuantity)
            lists.push_back(std::make_unique<TModbusList>());
        // The reads, each with its list and its read channel.
        struct TRead {
            TModbusList* List;
            std::size_t Channel;
            Word Address;
        };
        std::vector<TRead> reads;
        for (const Integer address : {1, 11}) {
            if (row.Setup == ListStoppedAndStarted && address == 11)
                break;
            TModbusList& list = *lists[(row.Setup == TwoLists || row.Setup == TwoListsOtherQuantity) && address == 11 ? 1 : 0];
            list.Sequence.push_back(std::make_unique<TModbusRequest>());
            TModbusRequest& request = *list.Sequence.back();
            request.Name = "R" + std::to_string(address);
            request.FunctionIndex = 2;
            request.RegisterAddress = address;
            request.VarCount = row.Setup == TwoListsOtherQuantity && address == 11 ? 3 : 2;
            request.ResponseTimeout = SharedTimeOutMs;
            request.Connection->Kind = kind;
            request.Connection->ComNumber = SharedCom;
            reads.push_back({&list, list.Sequence.size() - 1, Word(address - 1)});
        }
        for (const auto& list : lists) {
            list->RebuildPorts();
            list->SimStart();
        }
        const auto shown = [](const TRead& read) {
            const std::string text = read.List->ReadPort().Pins[read.Channel]->Text;
            const std::size_t split = text.find(';');
            if (split == std::string::npos)
                return TShown{};
            return TShown{std::atoi(text.c_str()), std::atoi(text.c_str() + split + 1)};
        };
        const auto stepAll = [&] {
            for (const auto& list : lists)
                list->MachEsJetzt();
        };
        std::vector<TShown> before(reads.size());
        int roundsAfter = 0;
        for (int round = 0; roundsAfter < 2; ++round) {
            SCOPED_TRACE(round);
            ASSERT_LT(round, 40);
            if (units.AnswersGone() && units.Requests().size() >= Unsettled(row))
                ++roundsAfter;
            for (const auto& list : lists) {
                if (row.Setup == ListStoppedAndStarted && round == 1) {
                    list->SimStop();
                    list->SimStart();
                }
                TPin& clock = *list->ControlPort().Pins[TMB_ControlPort::CLK];
                clock.SetValue(5.0L);
                stepAll();
                clock.SetValue(0.0L);
                stepAll();
                ASSERT_TRUE(Within(
                    [&] { return list->ControlPort().Pins[TMB_ControlPort::BSY]->Value == 0.0L; }, stepAll));
                ASSERT_TRUE(Within([&] { return units.Quiet(); }, [] {}));
                for (std::size_t r = 0; r < reads.size(); ++r) {
                    const TRead& read = reads[r];
                    EXPECT_TRUE(AnswersItsLatestRead(shown(read), before[r], 1, read.Address, units.Requests()))
                        << "the read of register " << read.Address + 1 << " shows "
                        << read.List->ReadPort().Pins[read.Channel]->Text;
                    before[r] = shown(read);
                }
                if (HasFailure())
                    return;
            }
        }
        for (const TRead& read : reads)
            EXPECT_NE(shown(read).Number, 0) << "the read of register " << read.Address + 1 << " never showed";
        for (const auto& list : lists)
            list->SimStop();
    }
}

INSTANTIATE_TEST_SUITE_P(Events, ModbusListSharedLine,
                         ::testing::ValuesIn(LineRows({{"TwoBlocksOneList", TwoBlocksOneList},
                                                       {"TwoLists", TwoLists},
                                                       {"TwoListsOtherQuantity", TwoListsOtherQuantity},
                                                       {"StoppedAndStarted", ListStoppedAndStarted}},
                                                      {TModbusConnectData::Rtu, TModbusConnectData::Ascii})),
                         TLineRowName());

// ---- An RTU device and a request list on one line

class ModbusDeviceAndListSharedLine : public ::testing::TestWithParam<TLineRow> {
protected:
    void TearDown() override { ResetGlobals(); }
};

// The device reads 2 registers of unit 1 from register 1, the list 2 from
// register 11; both are clocked in the same step each round, so their
// requests would meet on the wire unless they take turns.
TEST_P(ModbusDeviceAndListSharedLine, BothAskInTurnAndEachShowsItsOwnAnswer)
{
    const TLineRow& row = GetParam();
    TComPortFolder folder;
    TPtyPair line;
    folder.Map({{SharedCom, line.PortName()}});
    TUnitsOnLine units(line.Device, false, [&](int k, TSent& sent) { return Lateness(row, k, sent); });
    const std::unique_ptr<TModbusRTU> device = Reader(1, 2);
    ASSERT_TRUE(device);
    device->ControlPort().Pins[TRTUOutPort::UID]->SetValue(1.0L);
    TModbusList list;
    AddRequest(list, TModbusConnectData::Rtu, 1, 11, 2);
    list.RebuildPorts();
    device->SimStart();
    list.SimStart();
    const auto stepAll = [&] {
        device->MachEsJetzt();
        list.MachEsJetzt();
    };
    TShown deviceBefore = ShownBy(*device);
    TShown listBefore = ShownBy(list, 0);
    int roundsAfter = 0;
    for (int round = 0; roundsAfter < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_LT(round, 40);
        if (units.AnswersGone() && units.Requests().size() >= Unsettled(row))
            ++roundsAfter;
        const std::size_t asked = units.Requests().size();
        TPin& clock = *device->ControlPort().Pins[TRTUOutPort::CLK];
        TPin& trigger = *list.ControlPort().Pins[TMB_ControlPort::CLK];
        clock.SetValue(5.0L);
        trigger.SetValue(5.0L);
        stepAll();
        clock.SetValue(0.0L);
        trigger.SetValue(0.0L);
        stepAll();
        ASSERT_TRUE(Within(
            [&] {
                return units.Requests().size() >= asked + 2 &&
                       device->StatusPort().Pins[TRTUInPort::BSY]->Value == 0.0L && !device->Function.SendPending &&
                       list.ControlPort().Pins[TMB_ControlPort::BSY]->Value == 0.0L;
            },
            stepAll))
            << "the list shows " << list.ReadPort().Pins[0]->Text;
        ASSERT_TRUE(Within([&] { return units.Quiet(); }, [] {}));
        EXPECT_TRUE(AnswersItsLatestRead(ShownBy(*device), deviceBefore, 1, 0, units.Requests())) << "the device";
        EXPECT_TRUE(AnswersItsLatestRead(ShownBy(list, 0), listBefore, 1, 10, units.Requests()))
            << "the list shows " << list.ReadPort().Pins[0]->Text;
        deviceBefore = ShownBy(*device);
        listBefore = ShownBy(list, 0);
        if (HasFailure())
            break;
    }
    EXPECT_EQ(units.Garbled(), 0) << "requests met on the wire";
    EXPECT_EQ(device->StatusPort().Pins[TRTUInPort::ERR]->Value, TModbusFunction::ReplyOk);
    EXPECT_NE(ShownBy(*device).Number, 0) << "the device never showed its registers";
    EXPECT_NE(ShownBy(list, 0).Number, 0) << "the list shows " << list.ReadPort().Pins[0]->Text;
    list.SimStop();
    device->SimStop();
}

INSTANTIATE_TEST_SUITE_P(Events, ModbusDeviceAndListSharedLine,
                         ::testing::ValuesIn(LineRows({{"DeviceAndList", 0}}, {TModbusConnectData::Rtu})),
                         TLineRowName());

// ---- The read after a lost one

// Reader A of unit 1 (2 registers from register 1) loses its first read,
// or gets its answer late, just after reader B asked: B reads unit 2, or
// another quantity of unit 1, or writes to unit 1. Once A's owed answer
// came, or B's answer told that it never comes (a unit answers its requests
// in turn), A's next read goes out without waiting for the owed answer's
// time, and shows its own answer.
struct TSettledRow {
    std::string Name;
    bool Devices;   // RTU devices; else one request list asking A, then B
    Byte Kind;
    Byte UnitB;
    Integer CountB;          // B's registers
    bool WriteB;             // B writes one register
    std::vector<int> Late;   // request k's lateness in ms, below 0 never; then at once
};

void PrintTo(const TSettledRow& row, std::ostream* out)
{
    *out << row.Name;
}

class ModbusOwedAnswerSettled : public ::testing::TestWithParam<TSettledRow> {
protected:
    void TearDown() override { ResetGlobals(); }
};

// What the line carried in one go of a row: the units' record, what A
// shows, whether B had its answer in its own wait, and what a list told.
struct TSettledGo {
    std::vector<TUnitsOnLine::TRequest> Requests;
    TShown ShownA;
    bool BAnswered = false;
    std::string Told;
};

TSettledGo GoThrough(const TSettledRow& row)
{
    TSettledGo go;
    TComPortFolder folder;
    TPtyPair line;
    folder.Map({{SharedCom, line.PortName()}});
    TUnitsOnLine units(line.Device, row.Kind == TModbusConnectData::Ascii, [&](int k, TSent&) {
        return k < int(row.Late.size()) ? row.Late[std::size_t(k)] : 0;
    });
    if (row.Devices) {
        const std::unique_ptr<TModbusRTU> a = Reader(1, 2);
        const std::unique_ptr<TModbusRTU> b = Reader(1, row.CountB);
        if (!a || !b)
            return go;
        a->ControlPort().Pins[TRTUOutPort::UID]->SetValue(1.0L);
        b->ControlPort().Pins[TRTUOutPort::UID]->SetValue(Extended(row.UnitB));
        a->SimStart();
        b->SimStart();
        const auto stepAll = [&] {
            a->MachEsJetzt();
            b->MachEsJetzt();
        };
        if (ReadOnce(*a, units, stepAll) && ReadOnce(*b, units, stepAll)) {
            go.BAnswered = b->StatusPort().Pins[TRTUInPort::ERR]->Value == TModbusFunction::ReplyOk;
            if (ReadOnce(*a, units, stepAll))
                go.ShownA = ShownBy(*a);
        }
        a->SimStop();
        b->SimStop();
    } else {
        TModbusList list;
        AddRequest(list, row.Kind, 1, 1, 2);
        AddRequest(list, row.Kind, row.UnitB, 11, row.CountB, row.WriteB ? 5 : 2);
        list.RebuildPorts();
        list.SimStart();
        const auto step = [&] { list.MachEsJetzt(); };
        for (int run = 0; run < 2 && RunOnce(list, step); ++run) {
            // A read's result is its channel's; a write that failed names
            // itself in the error text.
            const std::string b = row.WriteB ? list.ControlPort().Pins[TMB_ControlPort::ERRTEXT]->Text
                                             : list.ReadPort().Pins[1]->Text;
            if (run == 0)
                go.BAnswered = row.WriteB ? b.find(list.Sequence[1]->Name) == std::string::npos
                                          : !b.empty() && std::isdigit(static_cast<unsigned char>(b[0]));
            go.Told += " " + list.ControlPort().Pins[TMB_ControlPort::ERRTEXT]->Text + " / " +
                       list.ReadPort().Pins[0]->Text;
        }
        go.ShownA = ShownBy(list, 0);
        list.SimStop();
    }
    go.Requests = units.Requests();
    return go;
}

TEST_P(ModbusOwedAnswerSettled, TheNextReadGoesOutWithoutWaitingForTheOwedTime)
{
    const TSettledRow& row = GetParam();
    // B must have had its answer within its own wait for the row to tell
    // anything; a machine that kept the units from answering in time gets
    // the row again.
    TSettledGo go;
    for (int attempt = 0; attempt < 3 && !go.BAnswered; ++attempt) {
        go = GoThrough(row);
        ResetGlobals();
    }
    const std::vector<TUnitsOnLine::TRequest>& requests = go.Requests;
    std::string times;
    for (const TUnitsOnLine::TRequest& request : requests)
        times += " " + std::to_string(int(request.Unit)) + "/" + std::to_string(request.Value) + "@" +
                 std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(request.At - requests[0].At).count());
    SCOPED_TRACE("requests (unit/quantity@ms):" + times + go.Told);
    ASSERT_TRUE(go.BAnswered) << "B never had its answer";
    ASSERT_GE(requests.size(), 3u);
    EXPECT_EQ(requests[2].Unit, 1);
    EXPECT_EQ(requests[2].Address, 0);
    // (Half a second short of it, so a read that waited for it all never passes.)
    EXPECT_LT(requests[2].At - requests[0].At, std::chrono::milliseconds(Modbus::OwedAnswerMs) - 500ms)
        << "A's next read waited for the owed answer's time";
    // Its own answer: the units' third request.
    EXPECT_EQ(go.ShownA.Number, 3);
    EXPECT_EQ(go.ShownA.Asked, 1000);
}

INSTANTIATE_TEST_SUITE_P(
    Events, ModbusOwedAnswerSettled,
    ::testing::Values(
        TSettledRow{"DeviceLateAnswerCameWhileAnotherUnitWasAwaited", true, TModbusConnectData::Rtu, 2, 2, false,
                    {750, 300}},
        TSettledRow{"DeviceLostThenAnotherQuantityOfItsUnitAnswered", true, TModbusConnectData::Rtu, 1, 3, false,
                    {-1}},
        TSettledRow{"ListLateAnswerCameWhileAnotherUnitWasAwaited", false, TModbusConnectData::Rtu, 2, 2, false,
                    {450, 250}},
        TSettledRow{"ListLostThenAnotherQuantityOfItsUnitAnswered", false, TModbusConnectData::Rtu, 1, 3, false,
                    {-1}},
        TSettledRow{"AsciiListLostThenAnotherQuantityOfItsUnitAnswered", false, TModbusConnectData::Ascii, 1, 3,
                    false, {-1}},
        TSettledRow{"ListLostThenAWriteToItsUnitAnswered", false, TModbusConnectData::Rtu, 1, 1, true, {-1}}),
    [](const ::testing::TestParamInfo<TSettledRow>& info) { return info.param.Name; });

// ---- A unit whose lateness changes from answer to answer

// One list reads 2 registers of unit 1 and writes one register of it each
// round (the round's own value); the unit answers its requests in turn,
// each as late as the row says. Whatever the read shows answers its latest
// read, and no round's value is written twice.
struct TVaryingRow {
    std::string Name;
    Byte Kind;
    std::vector<int> Late;   // request k's lateness in ms; then at once
};

void PrintTo(const TVaryingRow& row, std::ostream* out)
{
    *out << row.Name;
}

class ModbusVaryingLateness : public ::testing::TestWithParam<TVaryingRow> {
protected:
    void TearDown() override { ResetGlobals(); }
};

TEST_P(ModbusVaryingLateness, ReadsShowTheirOwnAnswersAndNoWriteGoesTwice)
{
    const TVaryingRow& row = GetParam();
    TComPortFolder folder;
    TPtyPair line;
    folder.Map({{SharedCom, line.PortName()}});
    TUnitsOnLine units(line.Device, row.Kind == TModbusConnectData::Ascii, [&](int k, TSent&) {
        return k < int(row.Late.size()) ? row.Late[std::size_t(k)] : 0;
    });
    TModbusList list;
    AddRequest(list, row.Kind, 1, 1, 2);
    AddRequest(list, row.Kind, 1, 21, 1, 5);
    list.RebuildPorts();
    list.SimStart();
    TShown before;
    const auto step = [&] {
        list.MachEsJetzt();
        // Never an answer to another request, at any step.
        EXPECT_TRUE(AnswersItsLatestRead(ShownBy(list, 0), before, 1, 0, units.Requests()))
            << "the read shows " << list.ReadPort().Pins[0]->Text;
        before = ShownBy(list, 0);
    };
    int rounds = 0;
    int roundsAfter = 0;
    std::string told;   // what each run told
    while (roundsAfter < 2 && !HasFailure()) {
        ++rounds;
        SCOPED_TRACE(rounds);
        ASSERT_LT(rounds, 60);
        if (units.AnswersGone() && units.Requests().size() >= row.Late.size())
            ++roundsAfter;
        list.WritePort().Pins[0]->Text = std::to_string(100 + rounds);
        ASSERT_TRUE(RunOnce(list, step));
        told += " " + std::to_string(rounds) + ": " + list.ControlPort().Pins[TMB_ControlPort::ERRTEXT]->Text;
    }
    list.SimStop();
    EXPECT_EQ(ShownBy(list, 0).Asked, 1000) << "the read never showed its registers";
    ASSERT_TRUE(Within([&] { return units.Quiet(); }, [] {}));
    // Each round's value reached the unit once at most, in order, and the
    // last one reached it. (A busy machine may keep the units from taking a
    // request before the list closes its port after the reply's time-out:
    // the line then lost it, the list sent it once.)
    std::vector<int> written;
    for (const TUnitsOnLine::TRequest& request : units.Requests())
        if (request.Function == 6)
            written.push_back(request.Value);
    EXPECT_TRUE(std::is_sorted(written.begin(), written.end()) &&
                std::adjacent_find(written.begin(), written.end()) == written.end())
        << ::testing::PrintToString(written) << told;
    EXPECT_FALSE(written.empty() || written.back() != 100 + rounds) << ::testing::PrintToString(written) << told;
    EXPECT_GE(written.size(), std::size_t(rounds) - std::size_t(rounds) / 4) << ::testing::PrintToString(written) << told;
    EXPECT_EQ(units.Garbled(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Events, ModbusVaryingLateness,
    ::testing::Values(TVaryingRow{"JustPastTheOwedTimeWithTheNextReadsAnswer", TModbusConnectData::Rtu, {3600}},
                      TVaryingRow{"AsciiJustPastTheOwedTimeWithTheNextReadsAnswer", TModbusConnectData::Ascii, {3600}},
                      TVaryingRow{"NineSecondsThenQuickThenFour", TModbusConnectData::Rtu, {9000, 400, 4000, 400}},
                      TVaryingRow{"AsciiNineSecondsThenQuickThenFour", TModbusConnectData::Ascii, {9000, 400, 4000, 400}},
                      TVaryingRow{"EveryLatenessOnce", TModbusConnectData::Rtu, {1200, 0, 700, 3300, 400, 0, 2500, 100}},
                      TVaryingRow{"AsciiEveryLatenessOnce", TModbusConnectData::Ascii,
                                  {1200, 0, 700, 3300, 400, 0, 2500, 100}}),
    [](const ::testing::TestParamInfo<TVaryingRow>& info) { return info.param.Name; });

} // namespace

// The LabJack U3, UE9 and U6 through the UD library: every step queues one
// request list for the device (each port adds its lines' requests, then the
// timers and counters), runs it with one GoOne and hands each request's
// result to its pin. A request whose result does not come (an error code, a
// value that is no number) leaves its pin as it was. The models differ in
// their ports, their pin dialogs and a few rules of the timers; each is a row
// of one class.
#pragma once

#include "hardware/framework/LibraryInterface.h"

#include <array>
#include <optional>
#include <utility>
#include <vector>

enum class TLabJackModel : Byte { U3, UE9, U6 };

// A model's ports, each a kind: timers and counters, the U3's buzzer, the
// DACs, the analogue inputs and the digital (or flexible) lines of ports C,
// F, E and M.
enum class TLabJackPortKind : Byte { TimerCounter, Buzzer, Dac, Ain, Cio, Fio, Eio, Mio };

struct TLabJackRow {
    TDeviceRow Device;
    TLabJackModel Model = TLabJackModel::U3;
    Integer DeviceType = 3;            // for OpenLabJack
    Integer DefaultAddress = 1;        // the Local ID of a new device
    Integer MaxTimers = 2;             // 0: no timer/counter port
    Integer PortCount = 0;
    std::array<TLabJackPortKind, 7> Ports{};
};

// The FIO/EIO lines (0..15) timers and counters take from the first line
// offset on: the timers first, then counter 0, then counter 1 (on counter 0's
// line while counter 0 is off). A line past EIO7 is none.
Word LabJackTimerCounterLines(Integer offset, Integer timers, bool counter0, bool counter1);

class TLabJack;

// A port of a LabJack: its kind decides its lines, their requests and results.
class TLabJackPort : public TIOPort {
    ZK_CLASS(TLabJackPort, TIOPort)

public:
    TLabJackPort() = default;
    TLabJackPort(const TLabJackRow& row, TLabJackPortKind kind);

    const TLabJackRow* Row = nullptr;
    TLabJackPortKind Kind = TLabJackPortKind::Dac;
    TLabJack* Device = nullptr;   // set by the device's updatePorts

    // The library's channel of line i.
    Integer Channel(Integer i) const;
    // What line i does: 0 digital in, 1 digital out, 2 analogue in, 3 DAC, 4 buzzer, 5 timer/counter.
    Integer Function(const TPin& line) const;
    bool Skipped(const TPin& line) const;   // disabled, or taken by a timer or counter
    // The line's configuration told to the device, the values last sent primed.
    void SimStart() override;
    // Queues this port's requests of the step.
    void AddRequests();
    // The results of the step's list into the input lines.
    void MachEsJetzt() override;

private:
    // The request type and negative channel (x1) an analogue input is read with.
    std::pair<Integer, Integer> AnalogRequest(Integer i, const TPin& line) const;
};

class TLabJack : public TLibraryInterface {
    ZK_ROW_BASE_CLASS(TLabJack, TLibraryInterface, Row() ? &Row()->Class : nullptr)

public:
    static constexpr Integer TimerModeCount = 14;
    static constexpr Integer LineCount = 16;   // FIO0..FIO7, EIO0..EIO7

    TLabJack();
    explicit TLabJack(const TDeviceRow& row);

    AnsiString LocalID;   // a Local ID (USB) or, with a ".", an IP address (Ethernet)
    Integer Handle = 0;
    Integer TimerCount = 0;
    Integer PinOffset = 4;     // the first timer's line
    Integer ClockBase = 2;
    Integer ClockDivisor = 1;
    std::array<Integer, 6> TimerModes{10, 10, 10, 10, 10, 10};
    std::array<bool, 2> CounterEnabled{};
    std::array<Byte, 2> KeptReset{};   // "|RST0", "|RST1" high at the last step
    // The start opened the device: without the library the device stays inactive.
    bool Active = false;

    const TLabJackRow& Model() const { return FamilyRow<TLabJackRow>(*Row()); }
    TLabJackPort* PortOf(TLabJackPortKind kind) const;

    // The pin editor's configure button: the dialog of the line shown.
    void EditPin(TPin& line) override;

    // The lists of the timer rows.
    const std::vector<AnsiString>& ClockItems() const { return clockItems_; }
    const std::vector<AnsiString>& ModeItems() const { return modeItems_; }
    const std::vector<AnsiString>& LineItems() const { return lineItems_; }

    std::span<const TDeviceField> Fields() const override;
    void getKonfigData() override;
    void applyKonfigData() override;
    void readFromStream(TStream& stream, TReader& reader) override;
    void writeConnection(TCustomIniFile& ini, const AnsiString& section) override;
    void readConnection(TCustomIniFile& ini, const AnsiString& section) override;
    void updatePorts() override;
    void SimStart() override;
    void SimStop() override;
    void MachEsJetzt() override;

    // A request of the step's list; false when the library refused it.
    bool Queue(Integer ioType, Integer channel, double value, Integer x1 = 0) const;
    // The result of a request of the step's list: none when it failed or is no number.
    std::optional<double> Result(Integer ioType, Integer channel) const;

private:
    bool HasPinOffset() const { return Model().Model != TLabJackModel::UE9; }
    void MarkTimerLines();
    void AddTimerCounterRequests();
    void ReadTimerCounterResults();

    std::vector<AnsiString> clockItems_;
    std::vector<AnsiString> modeItems_;
    std::vector<AnsiString> lineItems_;
};

std::vector<const TDeviceRow*> LabJackRows();

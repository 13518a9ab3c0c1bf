// The ELV USB-BAT operating panel: a beeper, a four-line text LCD with
// backlight, two buttons and a wheel with a push function, on USB HID.
// Outputs go out from the ports' steps on the main thread; a reader thread
// of its own waits for the panel's input reports and hands each one to the
// step, which sets the button and wheel pins from it. A wheel step shows as
// a pulse of 10 steps on "Wheel Up" or "Wheel Down". The device base opens
// and closes the panel; its reports, both ways, go through a HID transport
// over the handle the base hands the device and each port.
#pragma once

#include "hardware/framework/IO_HID.h"
#include "hardware/framework/Transport.h"
#include "platform/HandOffQueue.h"

#include <array>
#include <atomic>
#include <initializer_list>
#include <string_view>
#include <thread>
#include <vector>

constexpr Word ElvBatVendorId = 0x18EF;
constexpr Word ElvBatProductId = 0xE01A;

// The panel's reports are 64 bytes, the number first.
constexpr std::size_t ElvBatReportSize = 64;

// An input report the panel sends: its number first, 8 bytes in all.
using TElvBatInput = std::array<Byte, 8>;

// The panel's input report out of a report read: only exactly 8 bytes with
// byte 1 = 5 are one.
bool TakeElvBatInput(const TDeviceBytes& report, TElvBatInput& input);

// An output report: byte 0 = 1, then the body, the rest 0 up to 64 bytes.
// Written and followed by the pause the panel needs before the next one.
void WriteElvBatReport(THidTransport& panel, std::initializer_list<Byte> body);

class TELV_BAT_Port : public THIDPort {
    ZK_CLASS(TELV_BAT_Port, THIDPort)
protected:
    // The panel's reports over the handle the device hands the port.
    THidTransport Panel{Handle, ElvBatReportSize};
};

class TELV_BAT_BEEP_Port : public TELV_BAT_Port {
    ZK_CLASS(TELV_BAT_BEEP_Port, TELV_BAT_Port)
public:
    TELV_BAT_BEEP_Port();
    void MachEsJetzt() override;

private:
    Cardinal keepAliveMark_ = 0;
};

class TELV_BAT_LCD_Port : public TELV_BAT_Port {
    ZK_CLASS(TELV_BAT_LCD_Port, TELV_BAT_Port)
public:
    TELV_BAT_LCD_Port();
    void SimStart() override;
    void MachEsJetzt() override;

private:
    bool fullRefresh_ = false;
};

class TELV_BAT_BTN_Port : public TELV_BAT_Port {
    ZK_CLASS(TELV_BAT_BTN_Port, TELV_BAT_Port)
public:
    TELV_BAT_BTN_Port();
};

class TELV_BAT_WHEEL_Port : public TELV_BAT_Port {
    ZK_CLASS(TELV_BAT_WHEEL_Port, TELV_BAT_Port)
public:
    TELV_BAT_WHEEL_Port();
    void MachEsJetzt() override;
};

// Its record is written by hand: the chosen device's vendor and product ids
// follow the device record as four raw bytes (no typed values), and the
// address holds the device's ordinal.
class TELV_BAT : public THIDInterface {
    ZK_ROW_BASE_CLASS(TELV_BAT, THIDInterface, Row() ? &Row()->Class : nullptr)

public:
    // What happens to the panel at the stop.
    enum TStopAction : Integer { StopNothing, StopClearDisplay, StopBacklightOff, StopClearAndBacklightOff, StopReset };

    TELV_BAT();
    explicit TELV_BAT(const TDeviceRow& row);
    // The reader ends before the device closes.
    ~TELV_BAT() override;

    std::vector<AnsiString> DeviceNames;   // rebuilt by every settings page

    TPin& ButtonA() const { return Ports[2]->ChannelAt(0); }
    // Kept in a driver field of "Button A", so its pin record stores it.
    Integer& StopAction() const { return ButtonA().DriverInts[7]; }

    void resetValues() override {}
    // The ports, the wheel pulses, then the reports the reader handed over.
    void MachEsJetzt() override;
    void SimStart() override;
    void SimStop() override;
    std::span<const TDeviceField> Fields() const override;
    void getKonfigData() override;
    void applyKonfigData() override;
    // The device record with the chosen panel's ordinal as its address, then
    // its vendor and product ids.
    void writeToStream(TStream& stream, TWriter& writer) override;
    void readFromStream(TStream& stream, TReader& reader) override;

    // The pins as one input report sets them.
    void ApplyInput(const TElvBatInput& report);

private:
    void StopReader();

    THidTransport panel_{Handle, ElvBatReportSize};
    THandOffQueue<TElvBatInput> inputs_;
    std::atomic<bool> stopReader_{false};
    std::thread reader_;   // TRecThread: ends before panel_ and inputs_ go
    Byte upCountdown_ = 0;
    Byte downCountdown_ = 0;
};

std::vector<const TDeviceRow*> ElvBatRows();

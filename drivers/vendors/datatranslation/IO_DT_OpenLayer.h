// One subsystem of a board served by the Open Layers library: analogue in,
// analogue out, digital in, digital out or the counter/timer, picked by the
// board name the library reports and the subsystem's element number. One
// class; the subsystem kind is the row. Every value moves through the
// library's single-value calls, one channel per call.
#pragma once

#include "drivers/vendors/datatranslation/DLL_DataTranslation.h"
#include "hardware/framework/LibraryInterface.h"

#include <array>
#include <vector>

// A port of channels made from one model channel.
class TOpenLayerPort : public TIOPort {
    ZK_CLASS(TOpenLayerPort, TIOPort)

public:
    TPin ModelPin;

    // Appends copies of the model pin named with the next indexes, or frees
    // pins from the end, until the port has count pins.
    void SetPinCount(Integer count);
};

class TOpenLayerDevice : public TLibraryInterface {
    ZK_ROW_BASE_CLASS(TOpenLayerDevice, TLibraryInterface, Row() ? &Row()->Class : nullptr)

public:
    // The counter/timer's lists in the order of the settings page.
    enum TCounterSetting : Integer { CTMode, CTClockSource, CTGateType, CTCascade, CTPulseType, CTStartEdge, CTStopEdge };
    static constexpr Integer CounterSettings = 7;
    static constexpr Integer DigitalPorts = 6;   // "Port A" .. "Port F"

    TOpenLayerDevice();
    explicit TOpenLayerDevice(const TDeviceRow& row);

    Integer SubsystemNumber = 0;
    AnsiString BoardName;
    TOlHandle DeviceHandle = 0;
    TOlHandle SubsystemHandle = 0;   // non-zero: configured; every transfer needs it
    Cardinal Encoding = OlStraightBinary;
    Integer Resolution = 12;
    Integer PortNumber = 0;   // digital subsystems: 0 "Port A" .. 5 "Port F"
    Word LastMask = 0;        // digital out: the mask last written
    std::array<Integer, CounterSettings> Counter{};   // list indexes

    TOpenLayerPort& Port() const { return static_cast<TOpenLayerPort&>(*Ports[0]); }
    // The board list every device shares: "Kein" first, then the names the
    // library reports; only "Kein" without the library.
    static const std::vector<AnsiString>& EnumerateBoards();
    std::span<const TDeviceField> Fields() const override;
    void getKonfigData() override;
    void applyKonfigData() override;
    void readFromStream(TStream& stream, TReader& reader) override;
    // Without the library nothing starts; with a board chosen it is opened
    // and its subsystem configured.
    void SimStart() override;
    void SimStop() override;
    void MachEsJetzt() override;

private:
    void ConfigureSubsystem();
    void ConfigureAnalog(bool withChannelType);
    void ReadAnalog();
    void WriteAnalog();
    void TransferCounter();
    // Waits 1 ms as the board needs it; false when the run ended meanwhile.
    bool Pause();
    void EditPin(TPin& pin) override;
};

std::vector<const TDeviceRow*> OpenLayerRows();

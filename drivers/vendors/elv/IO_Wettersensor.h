// The receiver of a family of radio weather sensors: it forwards every
// sensor telegram as an 8-byte record (STX, the sender's address, five data
// bytes, ETX). One device stands for one sensor (or the remote control) and
// shows that sensor's quantities; the devices on one COM number share the
// receive buffer of that number, so each sees every record and keeps those
// of its own address.
#pragma once

#include "drivers/vendors/SerialModule.h"

#include <array>
#include <optional>
#include <vector>

// The sensor types of the settings, in list order, and their base address.
inline constexpr Integer SensorTypeCount = 13;
inline constexpr Byte RemoteControlAddress = 127;
Byte SensorBaseAddress(Integer type);
// The type of an address; none for an address of no type.
std::optional<Integer> SensorTypeOfAddress(Integer address);
std::vector<AnsiString> SensorTypeNames();

// A record of the receiver: byte 0 STX, 1 the address, 2..6 the data, 7 ETX.
using TSensorRecord = std::array<Byte, 8>;

// Off the shared framer: STX and ETX are bytes the data may hold too, so a record is found by position from an STX, byte by byte.
// The receive state of one COM number: bytes folded to 7 bits as they
// come; complete from a record's ETX to the next STX. The last complete
// record stays until the next one completes, so that every device on the
// number sees it, whichever device took its last byte.
struct TSensorReceiver {
    TSensorRecord Record{};
    Integer Index = 0;   // where the next byte goes
    bool Complete = false;
    TSensorRecord Last{};
    bool HasLast = false;

    // The bytes of a record it gave up on: cut short by the next STX, or
    // eight without their ETX.
    std::size_t Take(Byte value);
};
// The receiver of a COM number (0..100), shared by the devices on it for
// the whole program.
TSensorReceiver& SensorReceiver(Integer com);

// The channel values a complete record gives a sensor of that address, in
// channel order; a channel without a value is none.
std::vector<std::optional<Extended>> SensorValues(Byte address, const TSensorRecord& record);

class TWettersensorInPort : public TSerialPort {
    ZK_CLASS(TWettersensorInPort, TSerialPort)
public:
    TWettersensorInPort();
    Byte SensorAddress = 1;
    Integer ComNumber = 0;   // whose receiver the port reads
    TRefusedBytes Refused;   // of the records the port's bytes broke off
    // Name and channels follow the address; an address of no sensor has none.
    void SetSensorAddress(Byte address);
    void SimStart() override;
    void MachEsJetzt() override;
    std::optional<TRefusedReport> RefusedReport() override;
};

class TWettersensor : public TSerialModule {
    ZK_ROW_BASE_CLASS(TWettersensor, TSerialModule, Row() ? &Row()->Class : nullptr)

public:
    TWettersensor();
    explicit TWettersensor(const TDeviceRow& row);

    std::span<const TDeviceField> Fields() const override;

    std::vector<AnsiString> SensorTypes;   // built on first use
    // The rows' values: a type of SensorTypeTable and the address within it.
    Integer SensorType = 1;
    Integer SubAddress = 0;

    TWettersensorInPort& Port() const { return static_cast<TWettersensorInPort&>(*Ports[0]); }
    void SetSensorAddress(Byte address) { Port().SetSensorAddress(address); }
    // The address of the rows' type and sub-address, at once.
    void ApplySensorRows();

    void updatePorts() override;
    void getKonfigData() override;
    void applyKonfigData() override;
};

std::vector<const TDeviceRow*> WettersensorRows();

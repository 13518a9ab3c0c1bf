// The base of every device on a COM port: a COM number, the serial-port
// object of that number shared by every device on it (ComPortTable), the COM
// and line-settings rows of the settings dialog, the "COM" connection key,
// and opening the port at start and closing it at stop.
#pragma once

#include "hardware/framework/Comm.h"
#include "hardware/framework/DeviceFields.h"
#include "hardware/framework/IO_Interface.h"

#include <array>
#include <span>
#include <vector>

class TComTransport;

// The program-wide serial-port objects by COM number 0..100. An object lives
// while a device uses its number; entry 0 belongs to the devices without a
// port and is never opened.
class TComPortTable {
public:
    static constexpr Integer Size = 101;

    // The object of n, created (without the driver's defaults) when missing;
    // nullptr outside 0..100.
    TCate* Get(Integer n);
    // The object of n or nullptr; nothing is created.
    TCate* Find(Integer n) const;
    // One device more or less on n; the last one leaving frees the object
    // (closing its port).
    void AddUser(Integer n);
    void RemoveUser(Integer n);
    Integer Users(Integer n) const;

private:
    struct TEntry {
        std::unique_ptr<TCate> Comm;
        Integer Users = 0;
    };
    TEntry entries_[Size];
};
TComPortTable& ComPortTable();

// The shared choices of the line-settings rows, in the order of the
// settings' indexes.
const std::vector<AnsiString>& BaudRateList();
const std::vector<AnsiString>& ParityList();
const std::vector<AnsiString>& DataBitsList();
const std::vector<AnsiString>& StopBitsList();
// The highest number a COM row offers.
inline constexpr Integer HighestListedCom = 99;
// The translated "Kein", then "COM 1" .. "COM 99": the index is the number.
std::vector<AnsiString> BuildComList();

// A port of a serial device; Comm is the shared object of its device.
class TSerialPort : public TIOPort {
    ZK_CLASS(TSerialPort, TIOPort)
public:
    TCate* Comm = nullptr;

    // The bytes of the port's line: a transport on Comm, or one without a
    // line that is never open while the port has none.
    TComTransport Transport() const;
};

// Eight digital channels "DO0".."DO7" (component inputs) and "DI0".."DI7".
class TSerialDOutPort : public TSerialPort {
    ZK_CLASS(TSerialDOutPort, TSerialPort)
public:
    TSerialDOutPort();
};

class TSerialDInPort : public TSerialPort {
    ZK_CLASS(TSerialDInPort, TSerialPort)
public:
    TSerialDInPort();
};

class TSerialInterface : public TIOInterface {
    ZK_ROW_BASE_CLASS(TSerialInterface, TIOInterface, Row() ? &Row()->Class : nullptr)

public:
    TSerialInterface();
    explicit TSerialInterface(const TDeviceRow& row);
    // Leaves its number's object to the other devices on it.
    ~TSerialInterface() override;

    Integer ComNumber = 0;   // 0 none, 1..100; mirrored into Address
    std::vector<AnsiString> ComList;   // built on first use

    // The shared object of ComNumber, created with the driver's defaults
    // when missing.
    TCate& GetComm();
    // Prepares the object of the device's number for this driver; the base
    // closes it. Drivers set their fixed line settings here.
    virtual void setDefaultComParams();
    // Moves the device to n (0..100), carrying the line settings over.
    void SetComPort(Integer n);

    void resetValues() override;
    void applyKonfigData() override;
    void getKonfigData() override;
    // The COM row (SerialComRow).
    std::span<const TDeviceField> BaseFields() const override;
    void SimStart() override;
    void SimStop() override;
    // A COM number with no line behind it (missing, in use, refusing its
    // settings), once per run; then what the ports refused.
    std::optional<TRefusedReport> RefusedReport() override;
    void getResources() override;
    void updatePorts() override;
    void writeConnection(TCustomIniFile& ini, const AnsiString& section) override;
    void readConnection(TCustomIniFile& ini, const AnsiString& section) override;
    // The stored address is the COM number: the device moves to it before
    // the fields after the device record take the line's settings.
    void readFromStream(TStream& stream, TReader& reader) override;

protected:
    // Whether the device's line is open: the shared line of its COM number,
    // unless the device reads through a line of its own.
    virtual bool LineOpen() { return GetComm().IsOpen(); }

private:
    bool portTold_ = false;
};

// The line's object of a serial device as its record writes it: created
// with the driver's defaults when missing, as the line's rows find it.
inline TCate& LineOf(const TIOPort& device)
{
    return const_cast<TSerialInterface&>(static_cast<const TSerialInterface&>(device)).GetComm();
}

// The line as a record keeps it, after the device record: the COM number,
// then the indexes of baud, parity, data bits and stop bits, each a typed
// integer. Taken in that order: the device moves to the number, then the
// settings go to the line object there. refuse: a value outside its table
// damages the record; else it leaves the present one.
constexpr std::array<TDeviceField, 5> SerialLineFields(bool refuse)
{
    const auto field = [refuse](TFieldAccess access, Integer count) {
        return TDeviceField{.Access = access, .Min = 0, .Max = count - 1, .Outside = refuse ? TOutside::Refuse : TOutside::Keep};
    };
    return {
        field({.Get = [](const TIOPort& device) { return static_cast<const TSerialInterface&>(device).ComNumber; },
               .Set = [](TIOPort& device, Integer com) { static_cast<TSerialInterface&>(device).SetComPort(com); }},
              TComPortTable::Size),
        field({.Get = [](const TIOPort& device) { return Integer(LineOf(device).BaudRate()); },
               .Set = [](TIOPort& device, Integer baud) { LineOf(device).SetBaudRate(baud); }},
              BaudRateCount),
        field({.Get = [](const TIOPort& device) { return static_cast<Integer>(LineOf(device).Parity()); },
               .Set = [](TIOPort& device, Integer parity) { LineOf(device).SetParity(static_cast<TParity>(parity)); }},
              static_cast<Integer>(TParity::Space) + 1),
        field({.Get = [](const TIOPort& device) { return static_cast<Integer>(LineOf(device).Databits()); },
               .Set = [](TIOPort& device,
                         Integer bits) { LineOf(device).SetDatabits(static_cast<TDataBits>(bits)); }},
              static_cast<Integer>(TDataBits::_8) + 1),
        field({.Get = [](const TIOPort& device) { return static_cast<Integer>(LineOf(device).Stopbits()); },
               .Set = [](TIOPort& device,
                         Integer bits) { LineOf(device).SetStopbits(static_cast<TStopBits>(bits)); }},
              static_cast<Integer>(TStopBits::_2) + 1),
    };
}

// The COM number a module's record repeats after the device record, as a
// typed integer or as one raw byte (AsRawByte). Read, the device moves to
// the repeated number (one outside the table keeps the present one).
inline constexpr TFieldAccess RepeatedCom = {
    .Get = [](const TIOPort& device) { return static_cast<const TSerialInterface&>(device).ComNumber; },
    .Set =
        [](TIOPort& device, Integer com) {
            auto& serial = static_cast<TSerialInterface&>(device);
            serial.Address = serial.ComNumber;
            serial.SetComPort(com);
        },
};
std::span<const TDeviceField> RepeatedComFields(bool asInteger);

// The COM row every serial device's page starts with (its base's row); the
// device moves to the number OK takes.
inline constexpr std::array<TDeviceField, 1> SerialComRow = {{
    {.Access = {.Get = [](const TIOPort& device) { return static_cast<const TSerialInterface&>(device).ComNumber; },
                .Set = [](TIOPort& device, Integer com) { static_cast<TSerialInterface&>(device).SetComPort(com); }},
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"COM"},
     .Choices = [](const TIOPort& device) -> const std::vector<AnsiString>& {
         return static_cast<const TSerialInterface&>(device).ComList;
     }},
}};

namespace SerialDetail {

template <const std::vector<AnsiString>& (*List)()>
const std::vector<AnsiString>& LineChoices(const TIOPort&)
{
    return List();
}

constexpr TDeviceField LineRow(const char* caption, TFieldAccess access,
                               const std::vector<AnsiString>& (*choices)(const TIOPort&))
{
    return {.Access = access, .Place = TFieldPlace::InBaseRecord, .Caption = {caption}, .Choices = choices};
}

} // namespace SerialDetail

// The heading "Parameter" and the rows of baud, data bits, parity and stop
// bits on the line's object, for a family that lets them be set: joined into
// its own list where its page shows them.
inline constexpr std::array<TDeviceField, 5> SerialLineRows = {
    TDeviceField{.Place = TFieldPlace::Heading, .Caption = {"Parameter", "Parameter", "Param\xe8tres"}},
    SerialDetail::LineRow("Baud", SerialLineFields(true)[1].Access, SerialDetail::LineChoices<BaudRateList>),
    SerialDetail::LineRow("Data", SerialLineFields(true)[3].Access, SerialDetail::LineChoices<DataBitsList>),
    SerialDetail::LineRow("Parity", SerialLineFields(true)[2].Access, SerialDetail::LineChoices<ParityList>),
    SerialDetail::LineRow("Stop", SerialLineFields(true)[4].Access, SerialDetail::LineChoices<StopBitsList>),
};

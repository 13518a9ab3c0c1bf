// The base of every device on a COM port: a COM number, the serial-port
// object of that number shared by every device on it (ComPortTable), the COM
// and line-settings rows of the settings dialog, the "COM" connection key,
// and opening the port at start and closing it at stop.
#pragma once

#include "hardware/framework/Comm.h"
#include "hardware/framework/IO_Interface.h"

#include <vector>

class TComboPropEditor;
class TPropScrollbox;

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
// settings' indexes, and the indexes the rows edit.
const std::vector<AnsiString>& BaudRateList();
const std::vector<AnsiString>& ParityList();
const std::vector<AnsiString>& DataBitsList();
const std::vector<AnsiString>& StopBitsList();
extern Integer ComBaudIndex;
extern Integer ComParityIndex;
extern Integer ComDataBitsIndex;
extern Integer ComStopBitsIndex;
// The translated "Kein", then "COM 1" .. "COM 99": the index is the number.
std::vector<AnsiString> BuildComList();

// A port of a serial device; Comm is the shared object of its device.
class TSerialPort : public TIOPort {
    ZK_CLASS(TSerialPort, TIOPort)
public:
    TCate* Comm = nullptr;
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

// The line as a record keeps it: the COM number and the line settings'
// indexes (baud, parity, data bits, stop bits), each a typed integer.
struct TStoredLine {
    Integer Com = 0;
    Integer Baud = 0;
    Integer Parity = 0;
    Integer DataBits = 0;
    Integer StopBits = 0;

    // The number and every setting within its table.
    bool Fits() const;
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
    Integer ComChoice = 0;   // the COM row's index while the dialog is open
    TComboPropEditor* ComRow = nullptr;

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
    void SimStart() override;
    void SimStop() override;
    void getResources() override;
    void updatePorts() override;
    void writeConnection(TCustomIniFile& ini, const AnsiString& section) override;
    void readConnection(TCustomIniFile& ini, const AnsiString& section) override;
    // The stored address is the COM number: the device moves to it.
    void readFromStream(TStream& stream, TReader& reader) override;

protected:
    // The caption "Parameter" and the rows of baud, data bits, parity and stop bits.
    void AddLineRows(TPropScrollbox& props);
    void WriteLine(TWriter& writer);
    static TStoredLine ReadLine(TReader& reader);
    // The device moves to the stored number; a setting outside its table
    // leaves the port's own.
    void TakeLine(const TStoredLine& line);
    // The COM number a module's record repeats after the device record: a
    // typed integer or one raw byte. Read, the repeated number decides (one
    // outside the table keeps the present one).
    void WriteRepeatedCom(TWriter& writer, bool asInteger) const;
    void ReadRepeatedCom(TReader& reader, bool asInteger);
};

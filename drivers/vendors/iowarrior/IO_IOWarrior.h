// The IO-Warrior USB I/O chips through "iowkit.dll": plain 8-bit ports,
// written and read as whole bytes in one report per step (byte 0 the report
// id 0), then a 10 ms pause while the circuit steps on. The chip's product
// id, asked at the start, picks the report; a chip the row does not know
// transfers nothing. The IO-Warrior 24/40 row writes only a changed report
// and reads nothing in the first step of a run; the IO-Warrior 56 row has
// three ports more and writes in every step.
#pragma once

#include "drivers/vendors/iowarrior/DLL_IOWKit.h"
#include "hardware/framework/LibraryInterface.h"

#include <span>
#include <vector>

// One port of eight pins, read or written as a whole byte.
class TWarriorDIOPort : public TIOPort {
    ZK_CLASS(TWarriorDIOPort, TIOPort)

public:
    // Names the pins after the port's digit and its direction, set before.
    void Setup(char digit);
};

// A chip a row transfers to: its product id and the ports its report carries.
struct TWarriorChip {
    Word ProductId = 0;
    Byte Ports = 0;               // the report is 1 + Ports bytes
    bool WriteOnChange = true;    // false: written in every step
    bool ReadsFirstStep = false;  // false: the first step of a run reads nothing
};

struct TWarriorRow {
    TDeviceRow Device;
    Byte PortCount = 4;           // write ports, and as many read ports
    const TWarriorChip* Chips = nullptr;
    Byte ChipCount = 0;
    bool PausesWithoutChip = true;
};

class TWarrior : public TLibraryInterface {
    ZK_ROW_BASE_CLASS(TWarrior, TLibraryInterface, Row() ? &Row()->Class : nullptr)

public:
    static constexpr Integer MaxPorts = 7;

    TWarrior();
    explicit TWarrior(const TDeviceRow& row);

    IOWKIT_HANDLE DeviceHandle = nullptr;
    Word ProductId = 0;
    Int64 LastWritten = -1;   // the write ports as last taken by the chip; -1 after a start
    bool FirstStep = false;

    const TWarriorRow& Model() const;
    // Write port n and read port n (0 .. PortCount - 1).
    TIOPort& WritePort(Integer n) const;
    TIOPort& ReadPort(Integer n) const;

    // Opens without the library too: the device list then offers no chip.
    Integer showKonfigDialog() override;
    void getKonfigData() override;
    std::span<const TDeviceField> Fields() const override;
    void applyKonfigData() override;
    // The settings' chip list (built when the settings first open) and the
    // stored number in it (0, none, beyond it).
    const std::vector<AnsiString>& DeviceItems() const { return deviceItems_; }
    Integer ListedAddress() const;
    void SimStart() override;
    void MachEsJetzt() override;
    // The read ports from a report the chip answered (byte 0 the report id):
    // the ports whose byte it holds; a short report leaves the others.
    void TakeReport(std::span<const Byte> report);

private:
    const TWarriorChip* Chip() const;
    std::vector<AnsiString> deviceItems_;
};

std::vector<const TDeviceRow*> WarriorRows();

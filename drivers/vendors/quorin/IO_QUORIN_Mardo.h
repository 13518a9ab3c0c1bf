// The Mardo module on the board: 18 write channels go out in one frame at
// most every request delay, the reply's 18 bytes come back on the read
// channels in the next step. The channels' modes, values, sources and names
// live in the module and are set in its configuration dialog; the device
// reads the modes at the start, as they decide which channel's change
// triggers a pulse, ramp or sweep.
#pragma once

#include "drivers/vendors/quorin/Mardo.h"
#include "drivers/vendors/quorin/QuorinModule.h"

#include <memory>


// "READ B".."READ D" (letters E, F, G) or "WRITE B".."WRITE D" (B, C, D).
class TMardoPort : public TIOPort {
    ZK_CLASS(TMardoPort, TIOPort)
public:
    TMardoPort();
    void SetPortLetter(char letter);
};

// A network module by its base, though it may sit on a COM port instead.
class TQUORIN_Mardo : public TQuorinModule {
    ZK_ROW_BASE_CLASS(TQUORIN_Mardo, TSerialInterface, Row() ? &Row()->Class : nullptr)
public:
    static constexpr Integer MaxRequestDelay = 5300;
    enum : Integer { ReadB, ReadC, ReadD, WriteB, WriteC, WriteD };

    TQUORIN_Mardo();
    explicit TQUORIN_Mardo(const TDeviceRow& row);
    ~TQUORIN_Mardo() override;

    Integer ComIndex = 0;   // 0: none
    bool UseCom = false;
    Integer RequestDelay = 250;
    TMardo Mardo;
    std::unique_ptr<TComTransport> Comm;   // a line of its own between start and stop on a COM port
    Integer DialogResult = 0;

    // The transport chosen, the modes read, then the base's start.
    void SimStart() override;
    void SimStop() override;
    void MachEsJetzt() override;
    // The base's rows (no address rows: the configuration dialog sets the
    // address and transport), then that dialog.
    void getKonfigData() override;
    // "Optionen" with the request delay; the record holds the COM index and
    // transport before the delay (they have no row: the configuration
    // dialog sets them).
    std::span<const TDeviceField> Fields() const override;

    // The dialog shows the device's address and transport, and gives them back on OK.
    void BeforeConfigDialog();
    void AfterConfigDialog();

protected:
    // The start has no pause of its own: the exchange of the modes paused already.
    void StartModule() override {}
    // The write channels, "T" or "S" with the channel whose change triggers.
    void SendStep() override;
    void ReceiveStep() override;
};

std::vector<const TDeviceRow*> MardoRows();

// The HYGROSENS USB cards through their makers' libraries: the relay card
// REL8HC-IN8-USB (eight relays and eight inputs in one call) and the
// IN32-OUT32 (its output and input blocks in alternate steps). The card is
// chosen by its number; before every run the library is searched for the
// slot in which it answers. Each port exchanges data with the card at most
// every 100 ms of the tick count, whatever the step rate; a card that is not
// found is left alone and its inputs keep their values.
#pragma once

#include "drivers/vendors/hygrosens/DLL_HygrosensUSB.h"
#include "hardware/framework/LibraryInterface.h"

#include <vector>

// A port's pace: more than 100 ms since its last exchange.
struct THygrosensGate {
    Cardinal Mark = 0;   // tick count of the last exchange
    // True when due, and the mark moves; a mark ahead of the tick count
    // (it wrapped) is taken back to it first.
    bool Due();
    void Restart();
};

// Eight outputs written and eight inputs answered by one call.
class THT_USB_RELDOutPort : public TDOutPort {
    ZK_ABSTRACT_CLASS(THT_USB_RELDOutPort, TDOutPort)

public:
    THT_USB_RELDOutPort(THygrosensByteExchange exchange, const Byte& slot);
    void MachEsJetzt() override;

    THygrosensGate Gate;   // not restarted by a run: its first step exchanges
    Byte InputByte = 0;    // the inputs of the last exchange

private:
    THygrosensByteExchange exchange_;
    const Byte& slot_;
};

// The inputs of the output port's last exchange, at every step.
class THT_USB_RELDInPort : public TDInPort {
    ZK_ABSTRACT_CLASS(THT_USB_RELDInPort, TDInPort)

public:
    explicit THT_USB_RELDInPort(const Byte& inputByte);
    void MachEsJetzt() override;

private:
    const Byte& inputByte_;
};

// A card of one of the three libraries: its number is the address (0..31 in
// the settings, "Device" in the link file), its slot is searched when the
// run is prepared, opened and enabled at the start.
class THygrosensUSB : public TLibraryInterface {
    ZK_ROW_BASE_CLASS(THygrosensUSB, TLibraryInterface, Row() ? &Row()->Class : nullptr)

public:
    THygrosensUSB();
    THygrosensUSB(const TDeviceRow& row, const THygrosensLibrary& library);

    Byte HygrosensSlot = NoHygrosensSlot;

    // The card row, before a family's own.
    std::span<const TDeviceField> BaseFields() const override;
    void openDevice() override;
    void SimStart() override;
    void SimStop() override;

protected:
    const THygrosensLibrary* Library = nullptr;
};

class THT_USB_REL : public THygrosensUSB {
    ZK_ROW_BASE_CLASS(THT_USB_REL, THygrosensUSB, Row() ? &Row()->Class : nullptr)

public:
    THT_USB_REL();
    explicit THT_USB_REL(const TDeviceRow& row);
};

// 32 outputs in one block of six bytes, the last two zero.
class THT_USB_32In32OutDOutPort : public TDOutPort {
    ZK_ABSTRACT_CLASS(THT_USB_32In32OutDOutPort, TDOutPort)

public:
    explicit THT_USB_32In32OutDOutPort(const Byte& slot);
    void MachEsJetzt() override;

    THygrosensGate Gate;

private:
    const Byte& slot_;
};

// 32 inputs from one block of four bytes; a read the library reports as
// failed leaves them as they were.
class THT_USB_32In32OutDInPort : public TDInPort {
    ZK_ABSTRACT_CLASS(THT_USB_32In32OutDInPort, TDInPort)

public:
    explicit THT_USB_32In32OutDInPort(const Byte& slot);
    void MachEsJetzt() override;

    THygrosensGate Gate;

private:
    const Byte& slot_;
};

class THT_USB_32In32Out : public THygrosensUSB {
    ZK_ROW_BASE_CLASS(THT_USB_32In32Out, THygrosensUSB, Row() ? &Row()->Class : nullptr)

public:
    THT_USB_32In32Out();
    explicit THT_USB_32In32Out(const TDeviceRow& row);

    // The port whose turn it is: 0 outputs, 1 inputs.
    Integer CurrentPort = 0;

    void SimStart() override;
    // One port per step, in turn.
    void MachEsJetzt() override;
};

// Names a port's pins n = first..last: description and short name with n.
void AddHygrosensPins(TIOPort& port, Integer first, Integer last, const AnsiString& description,
                      const AnsiString& shortName);

std::vector<const TDeviceRow*> HygrosensUSBRows();

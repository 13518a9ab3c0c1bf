// The Quancom USB boxes USBREL8 and USBREL8LC (eight relays) and USBOPTO8 and
// USBOPTO8LC (eight opto-isolated inputs) through "QLIB32.dll": one port whose
// pins and direction follow the chosen box type. Relays are written only when
// their pattern changed; inputs are read every step.
#pragma once

#include "hardware/framework/LibraryInterface.h"

#include <vector>

class TQuancom_USBREL8_DOutPort : public TDOutPort {
    ZK_CLASS(TQuancom_USBREL8_DOutPort, TDOutPort)

public:
    Byte CardType = 0;
    Cardinal CardHandle = 0;   // 0: no box open, no transfer
    Word LastMask = 0;         // the relays last written; kept across runs

    // Types 0, 1: eight relay outputs; 2, 3: eight opto inputs.
    void SetCardType(Byte type);
    void MachEsJetzt() override;
    // With a box open: every pin 0 and written at once, so the relays drop.
    void resetValues() override;
};

class TQuancom_USBREL8 : public TLibraryInterface {
    ZK_ROW_BASE_CLASS(TQuancom_USBREL8, TLibraryInterface, Row() ? &Row()->Class : nullptr)

public:
    static constexpr Integer BoxTypes = 4;   // USBREL8, USBREL8LC, USBOPTO8, USBOPTO8LC
    static constexpr Integer CardNumbers = 4;

    TQuancom_USBREL8();
    explicit TQuancom_USBREL8(const TDeviceRow& row);

    Byte CardType = 0;
    Cardinal CardHandle = 0;

    TQuancom_USBREL8_DOutPort& Port() const { return static_cast<TQuancom_USBREL8_DOutPort&>(*Ports[0]); }
    // Limited to the four box types.
    void SetCardType(Integer type);
    // Warns without the library, yet shows the settings.
    Integer showKonfigDialog() override;
    std::span<const TDeviceField> Fields() const override;
    void applyKonfigData() override;
    // The address word of the record carries the box type in its high byte.
    void writeToStream(TStream& stream, TWriter& writer) override;
    void readFromStream(TStream& stream, TReader& reader) override;
    // Opens the box when the library is there; the device starts without one.
    void SimStart() override;
    // Relays off, then the box closed.
    void SimStop() override;
};

std::vector<const TDeviceRow*> QuancomRows();

// The instrument device on a COM port: multimeters, thermometers,
// hygrometers, balances. The user picks the model by name; the name gives a
// type code and the code the decoder (an MM_ class) that speaks the model's
// protocol. The device's one port owns the decoder and shows a pin per
// decoder channel and the error pin. A model of a known protocol is a row of
// a model list; a device with its own model list (and names) is a row of
// the device family.
#pragma once

#include "drivers/instruments/IO_DMMPort.h"
#include "drivers/instruments/MM_DecoderRows.h"
#include "hardware/framework/SerialInterface.h"

#include <span>
#include <vector>

// A device row of the family: the device texts, its model list and what
// differs between the lists' devices.
struct TDMMRow {
    TDeviceRow Device;                // PortName: the model chosen at creation
    std::span<const TMeterModel> Models = {};   // in list order
    Byte UnknownType = 0;             // the type of a name not in the list
    const char* PortCaption[3] = {};  // the channel port's caption
    const char* DialogCaption = "DMM (COM)";
    bool TextPin = false;             // a "$Data" pin with the display text after the error pin
};

class TDMMInterface : public TSerialInterface {
    ZK_ROW_BASE_CLASS(TDMMInterface, TSerialInterface, Row() ? &Row()->Class : nullptr)

public:
    TDMMInterface();
    explicit TDMMInterface(const TDeviceRow& row);

    std::vector<AnsiString> ModelList;         // in list order
    std::vector<AnsiString> SortedModelList;   // made by the settings on first use
    Byte TypeCode = 0;

    TDMMInPort& Port() const { return static_cast<TDMMInPort&>(*Ports[0]); }
    // The port holds a serial meter only.
    TSerialMultimeter& Decoder() const { return static_cast<TSerialMultimeter&>(*Port().Decoder); }
    const TDMMRow& DMMRow() const { return row_; }

    // The code of the last list entry equal to the name (exact); the row's
    // code for a name not in the list.
    Byte ModelToType(const AnsiString& name) const;
    // The decoder of the code in place of the present one, with its pins.
    void SetType(Byte typeCode);

    void resetValues() override {}
    // The decoder's port follows the device's COM number while it runs; it
    // stays closed outside a run.
    void updatePorts() override;
    void SimStart() override;
    void SimStop() override;
    void getKonfigData() override;
    std::span<const TDeviceField> Fields() const override;
    void applyKonfigData() override;
    // The type follows the stored model name, whatever code the record holds.
    void readFromStream(TStream& stream, TReader& reader) override;

protected:
    // The meter reads through its decoder's line, not the shared one.
    bool LineOpen() override { return Port().Decoder && Decoder().Comm().IsOpen(); }

private:
    void MakeSortedList();
    const TDMMRow& row_;
};

// The device rows: the instrument device, the same with its display text,
// and the two with their own model lists (hygrometers and sensors, the
// balance).
std::vector<const TDeviceRow*> DMMRows();

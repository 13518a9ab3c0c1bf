// A device: a port that owns its sub-ports and a flattened channel list in
// two groups. The first group (direction 1, hardware outputs) becomes the
// hardware component's inputs, the second (direction 0, hardware inputs) its
// outputs. Every driver derives from TIOInterface; a device class is a row.
#pragma once

#include "hardware/framework/DeviceFields.h"
#include "hardware/framework/DeviceRow.h"
#include "hardware/framework/IO_Port.h"

#include <limits>
#include <span>

class TCustomIniFile;

// A RowOrder from this on puts a field's row after the rows the sheet
// itself adds below the device's page (the run-time row).
inline constexpr Integer RowsAfterSheet = 1000;

class TIOInterface : public TIOPort, public IDevice {
    ZK_ROW_BASE_CLASS(TIOInterface, TIOPort, row_ ? &row_->Class : nullptr)

public:
    TIOInterface();
    explicit TIOInterface(const TDeviceRow& row);
    ~TIOInterface() override;

    AnsiString AddressText;         // the address row of the settings, 4 hex digits
    Integer KonfigAddress = 0;
    std::vector<std::unique_ptr<TIOPort>> Ports;   // in declaration order: fixes the channel order
    Integer InputCount = 8;         // size of the first channel group
    Integer HelpContext = 35500;
    Byte ListAtEnd = 0;

    const TDeviceRow* Row() const { return row_; }

    // The port operations, routed through the flattened list: the first
    // group by i, the second by InputCount + i.
    Integer getPinCount() const override;
    void MachEsJetzt() override;
    // The first of its ports' reports; the others wait for the next question.
    std::optional<TRefusedReport> RefusedReport() override;
    void setPinValue(Integer i, Extended value) override;
    void setStringValue(Integer i, const AnsiString& text) override;
    Extended getPinValue(Integer i) override;
    Extended getOutputValue(Integer i) override;
    AnsiString getStringInput(Integer i) override;
    Int64 getTimeStamp(Integer i) override;
    void resetValues() override;
    // A family's Fields() (TIOPort's) are also its rows on the settings
    // page, applied on OK (applyKonfigData).
    // Rows a base class gives every family on it (a serial device's COM
    // row), before the family's own; the base's record holds their values.
    virtual std::span<const TDeviceField> BaseFields() const { return {}; }
    // The row of a field of Fields() or BaseFields() (named by its constant)
    // while the page shows it, as the editor its kind makes (a field's
    // Changed hook acting on another row); nullptr without one.
    template <class E = TPropEditor>
    E* FieldEditor(const TDeviceField& field) const
    {
        return fieldRows_.Editor<E>(field);
    }
    // The settings page: the class's own rows (getKonfigData), then the rows
    // of Fields() it did not place itself (AddFieldRows), up to those that
    // stand after the sheet's own rows.
    void BuildKonfigPage();
    // A channel's own page (the pin editor's "Configure") where the family
    // offers one (OfferChannelPages); none here.
    virtual void EditPin(TPin& channel) {}
    // A reset for a device that owns its line: stopped and started again
    // around the ports' reset, so the line is fresh; a device that was not
    // running is left stopped.
    void ResetThroughRestart();
    void applyKonfigData() override;
    void getKonfigData() override;
    // The fields of Fields() before the device record, the device record,
    // the fields after it.
    void writeToStream(TStream& stream, TWriter& writer) override;
    void readFromStream(TStream& stream, TReader& reader) override;
    // Called once a project's record is read: a port or channel name that the
    // program gives (in its language) is written as it was read for as long
    // as the program gives the same name, so the file saves as it was.
    void KeepStoredNames();
    void SimStart() override;
    void SimStop() override;
    void openDevice() override {}
    void getResources() override;
    void startReceive() override;
    void setInputUsed(Integer i, bool used) override;
    void setOutputUsed(Integer i, bool used) override;

    virtual AnsiString getOutputLongName(Integer i);    // "Pin nicht vorhanden!" outside
    virtual AnsiString getInputLongName(Integer i);
    virtual AnsiString getOutputShortName(Integer i);   // "!!!" outside
    virtual AnsiString getInputShortName(Integer i);
    // Shows KonfigDialog modally, with the rows of Fields() that stand after
    // the sheet's own (RowsAfterSheet); any result but OK restores the snapshot.
    virtual Integer showKonfigDialog();
    virtual TDefault_Dlg* createKonfigDialog();
    virtual void restoreKonfigData();
    virtual void updatePorts();
    virtual void clearPorts();
    // "Name" and the address as four hexadecimal digits under AddressKey;
    // reading limits the address to HighestAddress.
    void writeConnection(TCustomIniFile& ini, const AnsiString& section) override;
    void readConnection(TCustomIniFile& ini, const AnsiString& section) override;
    const char* AddressKey = "Basisadresse";   // "Device" for a unit chosen by number
    // The highest address a connection or the sheet gives the device: its
    // units' (a choice of found units) or its place's (a card in the port
    // space); none of its own for an address that is a serial number.
    Integer AddressLimit = std::numeric_limits<Integer>::max();
    // AddressLimit, and the limit of the address field (AddressFieldOf)
    // unless the field keeps what is stored, so no door lets in an address
    // that a record of the device would refuse.
    Integer HighestAddress() const;
    // The message that refuses an address typed on the settings page beyond
    // HighestAddress: the row, the typed address and the highest.
    AnsiString AddressRefusal(Integer typed) const;
    // The address row's check at the sheet's OK: AddressRefusal above HighestAddress.
    TAddressRefusal TypedAddressRefusal() const;
    // The row's designator (in English and French its other one, where it has one).
    AnsiString Praefix() const;
    virtual AnsiString BiboName() const;
    virtual AnsiString Beschriftung() const;
    // What a compiled program takes along from the program's folder for the
    // device: the maker's library it loads and the files that library needs
    // beside it. The compiler asks every device on the board; none by default.
    virtual std::span<const char* const> CompiledFiles() const { return {}; }

    void BuildPinList();
    Integer GetOutputCount();
    // The device or one of its ports is inside WaitMs: a transfer started now
    // would run inside the waiting one.
    bool IsWaiting() const;

    // What the board uses.
    std::vector<IDevicePort*> DevicePorts() const override;
    void WaitMs(double ms) override { TIOPort::WaitMs(ms); }
    bool IsListedAtEnd() const override { return ListAtEnd != 0; }

protected:
    // The device record between the fields: the device's own port record,
    // then its ports' in order. For a family whose record holds more between
    // them than the fields (the COM number a serial device moves to).
    void WriteDeviceRecord(TStream& stream, TWriter& writer);
    void ReadDeviceRecord(TStream& stream, TReader& reader);
    // The rows of Fields() and BaseFields() that are not on the page yet:
    // all of them, those that stand before the row of the field anchor, or
    // the base's own that stand before the family's (a serial device's COM
    // row). The one way to place a row that is no field (a button, a
    // sub-dialog, a caption) among or after the fields, a derived class's
    // too: add the fields before it so, then the row; the page adds the rest
    // after all the rows of getKonfigData.
    void AddFieldRows();
    void AddFieldRowsUpTo(const TDeviceField& anchor);
    void AddBaseFieldRows();
    // The pin editor's configure button opens EditPin on the channel it
    // shows, which then shows (its port listed again) as the page left it.
    void OfferChannelPages();
    // In a family's applyKonfigData, after the base's: whether the OK changed
    // the record the sheet was opened on (true when applied without a
    // sheet); the base has then given the ports the device's settings. A
    // family rebuilds ports, channels or its line only when it did, so an OK
    // without a change leaves channels, values and the project as they were.
    // What a family takes from a form of its own it takes before the base's.
    bool KonfigChanged() const { return konfigChanged_; }

private:
    // The names of one port as read and as the program gave them afterwards.
    class TStoredNames {
    public:
        explicit TStoredNames(const TIOPort& port);
        // Writes the port with the names it was read with where the program
        // still gives the same ones; the port keeps the program's.
        void Write(TIOPort& port, bool own, TStream& stream, TWriter& writer) const;

    private:
        struct TPair {
            std::optional<AnsiString> Stored;
            AnsiString Given;
        };
        TPair name_;
        std::vector<std::pair<TPair, TPair>> pins_;   // description, short name
    };
    const TDeviceRow* row_ = nullptr;
    TFieldRows fieldRows_;   // while the settings page is open
    bool konfigChanged_ = true;
    // The device itself first, then its ports in order; empty when the
    // record was not read from a project.
    std::vector<TStoredNames> storedNames_;
};

// The one settings snapshot of the program (the dialogs are modal); exists
// from getKonfigData until applyKonfigData or restoreKonfigData.
bool KonfigSnapshotExists();
// "Board #0" .. "Board #127", built on first use.
const std::vector<AnsiString>& BoardNumberList();
// A settings text read as a decimal integer (a sign and blanks around it
// allowed); a text that is none raises EConvertError with the conversion's
// message. A typed row's FromText.
Integer DecimalFromText(const AnsiString& text);

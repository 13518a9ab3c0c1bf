// One subdevice of any board the Meilhaus driver system serves, through
// "meIDSmain.dll": the settings list the devices and subdevices the library
// reports, and the pins follow the subdevice's type, channels, capabilities
// and ranges (analogue output and input, digital input, output and I/O, the
// 8254 counter). Each step transfers every channel in lists of single
// transfers, or channel by channel with a pause on a bus that wants it.
#pragma once

#include "drivers/vendors/meilhaus/IdsSubdevice.h"
#include "drivers/vendors/meilhaus/MeilhausCard.h"

#include <array>

class TComboPropEditor;
struct TMeIOSingle;

// The device's single port. Per pin: DriverInts[9] the range, DriverInts[5]
// the range's largest raw value, DriverByte1 the input mode (0 single-ended,
// 1 differential); ChannelMode 1 marks a digital line.
class TIDSPort : public TIOPort {
    ZK_CLASS(TIDSPort, TIOPort)

public:
    TIDSPort();
    Integer SubdeviceType = 0;

    // The pins of a subdevice of the port's type with n channels.
    void BuildPins(Integer n);
};

class TIDSInterface : public TMeilhausCard {
    ZK_ROW_BASE_CLASS(TIDSInterface, TMeilhausCard, Row() ? &Row()->Class : nullptr)

public:
    static constexpr Integer RangeIndex = 9;   // DriverInts of a pin
    static constexpr Integer RangeMaxData = 5;

    TIDSInterface();
    explicit TIDSInterface(const TDeviceRow& row);

    Integer Device = 0;      // 0 none; n: the library's device n - 1
    Integer Subdevice = 0;
    std::array<Integer, 4> Dir{};   // Dir0 .. Dir3: 0 input, 1 output
    Integer DriveMode = 0;   // 0 sink, 1 source, 2 high impedance
    Integer CounterMode = 0;
    Integer ClockReference = 0x40004;
    Integer ClockIndex = 0;
    Integer Reserved = 0;
    Integer TriggerChannel = 0;
    Integer TriggerType = 0;
    Integer TriggerEdge = 0;
    Integer ConfigFlags = 0;
    Integer IOFlags = 0;
    Integer BusType = 0;     // from the library at each configuration; not stored

    TIDSPort& Port() const { return static_cast<TIDSPort&>(*Ports[0]); }

    // Channels configured as the settings say (at the start and after a record is read).
    void ConfigureSubdevice();

    void getKonfigData() override;
    std::span<const TDeviceField> Fields() const override;
    void applyKonfigData() override;
    void readFromStream(TStream& stream, TReader& reader) override;
    void SimStart() override;
    void MachEsJetzt() override;

protected:
    bool PinPages() const override { return true; }
    void EditPin(TPin& channel) override;

public:
    // The settings rows' handlers.
    void DeviceChanged();
    void SubdeviceChanged();
    void ClockSourceChanged();
    // "NONE", then the devices the library found when the page opened.
    const std::vector<AnsiString>& DevicesFound() const { return devicesFound_; }

private:
    // The row of field index field while the page shows it.
    TComboPropEditor* FieldRow(std::size_t field) const;
    void FillSubdeviceList();
    void UpdateSubdeviceRows();
    void UpdateCaption();
    // What the library tells of the chosen subdevice; none without a choice.
    bool Describe(TIdsSubdevice& description) const;
    // The device and subdevice the rows show while the settings are open.
    Integer ChosenDevice() const;
    Integer ChosenSubdevice() const;
    void TakeRange(TPin& pin, Integer range) const;
    void CounterStep();
    void WriteCounter(Integer value) const;
    // One transfer list; the inputs take their entries' values.
    void Transfer(TMeIOSingle* entries, std::size_t count, std::size_t firstPin);
    void TakeInput(TPin& pin, const TMeIOSingle& entry) const;

    std::vector<AnsiString> devicesFound_;
    std::vector<Integer> clockCodes_;
    bool lastLoad_ = false;
    bool lastReset_ = false;
};

std::vector<const TDeviceRow*> IDSRows();

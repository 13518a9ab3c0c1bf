// A stored choice outside its list (a damaged, hand-edited or newer record)
// never becomes another real choice: a counter, a channel, a function, an
// address or a mode the device's rows do not offer damages the record, which
// is refused whole with the stream error.
#include "drivers/vendors/DaqFamilies.h"
#include "drivers/vendors/ModuleFamilies.h"
#include "drivers/vendors/VendorFamilies.h"
#include "drivers/vendors/akmodulbus/IO_AKModulBus.h"
#include "drivers/vendors/meilhaus/IO_Meilhaus_8254_Counter.h"
#include "drivers/vendors/meilhaus/IO_Meilhaus_IDS.h"
#include "platform/Stream.h"
#include "support/DriverBench.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// DeviceClass only points at its text, so it needs storage that outlives the row, such as the
// string literals used below.
struct TStoredChoice {
    std::string Name;
    const char* DeviceClass;
    std::function<void(TIOInterface&)> Store;   // puts the value outside the list into the device
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failing row would be shown as raw bytes.
void PrintTo(const TStoredChoice& row, std::ostream* out)
{
    *out << row.Name;
}

// D is deduced from the member pointer as the class that declares the field, so TWR64 and TRelInt
// rows can both go through TAKOutputs.
template <class D>
std::function<void(TIOInterface&)> Storing(Integer D::*field, Integer value)
{
    // The cast to a reference throws std::bad_cast when a row pairs a field with a device that
    // does not have it, so nothing is written to an unrelated object.
    return [field, value](TIOInterface& device) { dynamic_cast<D&>(device).*field = value; };
}

std::vector<TStoredChoice> StoredChoices()
{
    return {
        {"ME8254Counter30", "TME8254", Storing(&TME8254::Counter, 30)},
        {"ME8254Counter1000", "TME8254", Storing(&TME8254::Counter, 1000)},
        {"ME8254CounterMinus1", "TME8254", Storing(&TME8254::Counter, -1)},
        {"ME8254Mode6", "TME8254", Storing(&TME8254::Mode, 6)},
        {"ME8254ModeMinus1", "TME8254", Storing(&TME8254::Mode, -1)},
        {"ME8254CardType3", "TME8254", Storing(&TME8254::CardType, 3)},
        {"WR64Address0", "TWR64", Storing(&TAKOutputs::DeviceAddress, 0)},
        {"WR64Address256", "TWR64", Storing(&TAKOutputs::DeviceAddress, 256)},
        {"WR64Group0", "TWR64", Storing(&TAKOutputs::Group, 0)},
        {"WR64Group9", "TWR64", Storing(&TAKOutputs::Group, 9)},
        {"RelIntAddress0", "TRelInt", Storing(&TAKOutputs::DeviceAddress, 0)},
        {"IDSDriveMode3", "TIDSInterface", Storing(&TIDSInterface::DriveMode, 3)},
        {"IDSCounterMode6", "TIDSInterface", Storing(&TIDSInterface::CounterMode, 6)},
        {"IDSClockIndex4", "TIDSInterface", Storing(&TIDSInterface::ClockIndex, 4)},
        {"IDSSubdeviceMinus1", "TIDSInterface", Storing(&TIDSInterface::Subdevice, -1)},
    };
}

class StoredChoiceOutsideItsList : public ::testing::TestWithParam<TStoredChoice> {
protected:
    void SetUp() override
    {
        // The benches look devices up by class name, so the rows are registered before the test
        // body builds one. The braced list compiles only while the family functions share one
        // signature.
        for (const auto family : {&VendorDeviceRows, &ModuleDeviceRows, &DaqDeviceRows})
            TDriverBench::RegisterRows(family());
    }
};

TEST_P(StoredChoiceOutsideItsList, IsRefusedWhole)
{
    const TStoredChoice& row = GetParam();
    TDriverBench stored(row.DeviceClass);
    row.Store(stored.Device());
    const std::vector<Byte> record = stored.Record();
    // A second device of the same class does the reading: the first already holds the bad value,
    // so a read that let it through would not show there.
    TDriverBench fresh(row.DeviceClass);
    const std::vector<Byte> before = fresh.Record();
    // EXPECT rather than ASSERT, so the comparison below still runs when nothing is thrown.
    EXPECT_THROW(fresh.ReadRecord(record), EReadError);
    EXPECT_EQ(fresh.Record(), before) << "the refused record changed the device";
}

INSTANTIATE_TEST_SUITE_P(Devices, StoredChoiceOutsideItsList, ::testing::ValuesIn(StoredChoices()), TRowName());

} // namespace

// Every link device class: a fresh device's record reads back into a fresh
// object that writes the same bytes, and the device-record fuzz target has
// its record as a seed, so a record that starts writing another field shows here.
#include "hardware/links/IO_MIDI.h"
#include "hardware/links/IO_ModbusList.h"
#include "hardware/links/LinkFamilies.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

namespace {

TEST(LinkRowsTest, RecordsReadBackAndAreFuzzSeeds)
{
    TDriverBench::RegisterRows(LinkDeviceRows());
    for (const TDeviceRow* row : LinkDeviceRows()) {
        SCOPED_TRACE(row->Class.Name);
        TDriverBench bench(row->Class.Name);
        EXPECT_STREQ(bench.Device().ClassName(), row->Class.Name);
        // What every read does: the request list takes the name its presets
        // give, a MIDI receiver's filter channels follow its stored filters.
        if (auto* list = dynamic_cast<TModbusList*>(&bench.Device()))
            list->PortName = list->BiboName();
        if (auto* midi = dynamic_cast<TMIDIInterface*>(&bench.Device()); midi && midi->Port()) {
            midi->Port()->SetChannelFilter(midi->Port()->ChannelFilter);
            midi->Port()->SetDataFilter(midi->Port()->DataFilter);
            midi->BuildPinList();
        }
        EXPECT_TRUE(bench.RecordReadsBack());
    }
    CheckDeviceRecordSeeds(LinkDeviceRows());
}

} // namespace

// Pictures of the Meilhaus devices' settings and symbols, each over its own
// library's fake (a card whose library is missing shows no page).
#include "drivers/vendors/meilhaus/IO_Meilhaus_8254_Counter.h"
#include "drivers/vendors/meilhaus/IO_Meilhaus_IDS.h"
#include "drivers/vendors/meilhaus/IO_Meilhaus_ME4600.h"
#include "drivers/vendors/meilhaus/IO_Meilhaus_ME630.h"
#include "drivers/vendors/meilhaus/IO_Meilhaus_ME8100.h"
#include "drivers/vendors/meilhaus/IO_Meilhaus_ME9x.h"
#include "tests/drivers/vendors/meilhaus/MeilhausTestSupport.h"

namespace {

TEST_F(MeilhausTest, SettingsAndSymbolsToLookAt)
{
    const auto singlePort = ME8100Rows();
    const struct {
        std::vector<const TDeviceRow*> Rows;
        const char* Library;
    } families[] = {
        {ME4600Rows(), "ME4000"},         {ME630Rows(), "ME630"},           {ME9xRows(), "ME9x"},
        {{singlePort[0]}, "ME1400"},      {{singlePort[1]}, "ME8100"},      {{singlePort[2]}, "ME1000"},
        {ME8254Rows(), "ME1400"},         {IDSRows(), "meIDSmain"},
    };
    for (const auto& family : families)
        if (!LookAtRows(family.Rows, family.Library))
            GTEST_SKIP() << "ZK_LOOK_DIR not set";
}

} // namespace

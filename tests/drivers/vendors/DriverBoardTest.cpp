// The step of a board of drivers on their fake vendor libraries allocates
// nothing once the devices have settled: what the drivers' step benchmark
// measures is the drivers' own path, never the heap.
#include "drivers/vendors/DaqFamilies.h"
#include "drivers/vendors/QuorinFamilies.h"
#include "support/AllocationCount.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

namespace {

TEST(DriverBoardTest, StepsAllocateNothing)
{
    TDriverBench::RegisterRows(DaqDeviceRows());
    TDriverBench::RegisterRows(QuorinDeviceRows());
    TDriverBoard drivers(50, true);
    // The first step switches every relay on (open inputs read high).
    drivers.Board().Step();
    EXPECT_EQ(AllocationsDuring([&] {
                  for (Integer step = 0; step < 1000; ++step)
                      drivers.Board().Step();
              }),
              0);
}

} // namespace

// "K8D.dll" for tests: every entry logs its call; the reads answer the
// scripted replies (0 unless told).
#include "drivers/vendors/velleman/DLL_K8D.h"
#include "fakes/FakeVendorLibrary.h"

// Keeps no card state: each entry hands its own name and arguments to the shared helpers, so a
// written value is never read back and no order of calls is enforced.
ZK_FAKE_VENDOR_EXPORTS(K8D_EXPORTS);

Integer ReadADchannel(Integer channel)
{
    // The channel is logged but is no part of the reply's name, so reads of different channels
    // share one script.
    return FakeAnswer(__func__, 0, channel);
}
void OutputDACchannel(Integer channel, Integer count) { FakeRecord(__func__, channel, count); }
void OutputDAchannel(Integer channel, Integer count) { FakeRecord(__func__, channel, count); }
Integer ReadIOchip(Integer chip)
{
    // After IOoutput(1, 255) this still answers 0 for chip 1 unless a reply is scripted.
    return FakeAnswer(__func__, 0, chip);
}
void IOoutput(Integer chip, Integer value) { FakeRecord(__func__, chip, value); }
void ConfigAllIOasOutput() { FakeRecord(__func__); }
void Start_K8000() { FakeRecord(__func__); }
void Stop_K8000() { FakeRecord(__func__); }
void SelectI2CprinterPort(Integer printerPort) { FakeRecord(__func__, printerPort); }
void SetI2CprinterPortAddress(Integer address) { FakeRecord(__func__, address); }
void ClearIOchannel(Integer channel) { FakeRecord(__func__, channel); }
void SetIOchannel(Integer channel) { FakeRecord(__func__, channel); }

// The data-acquisition folders' library bindings over their fakes: the
// Velleman card library, the Universal Library, the LabJack UD library, the
// Open Layers library and the DELIB library.
#include "drivers/vendors/datatranslation/DLL_DataTranslation.h"
#include "drivers/vendors/deditec/DLL_Delib.h"
#include "drivers/vendors/labjack/DLL_LabJackUD.h"
#include "drivers/vendors/meilhaus/DLL_UniLab.h"
#include "drivers/vendors/velleman/DLL_K8055D.h"
#include "drivers/vendors/velleman/DLL_K8D.h"

#include "support/VendorBindingTest.h"

// Named outside an anonymous namespace: the name tells the cases apart.
struct TK8DBinding {
    using Library = TK8D;
    using Exports = TK8DExports;
    static constexpr const char* Fake = "K8D";
    static bool Load() { return LoadK8DDll(); }
    static bool Loaded() { return K8DDllLoaded(); }
    // The export list is a macro that takes another macro, so these calls come from the list
    // itself and are not written out one by one here.
    static void CallEach() { K8D_EXPORTS(ZK_CALL_WITH_DEFAULTS) }
    // Card 1's channels and chips, as the K8000 drivers number them.
    static void Exchange(TFakeVendorState& fake)
    {
        const TK8DExports& k8d = TK8D::Entries();
        // A reply filed under the bare function name is that function's return value, and it has
        // to be in place before the call that is to return it.
        fake.Replies["ReadADchannel"] = {200};
        fake.Replies["ReadIOchip"] = {0x5A};
        // The helpers turn a card and a place on it into the one number the library takes: channel
        // 2 of card 1 goes out as 6, DAC channel 8 as 16, and chips 0 and 1 as 2 and 3.
        EXPECT_EQ(k8d.ReadADchannel(K8DADChannel(1, 2)), 200);
        k8d.OutputDACchannel(K8DDACChannel(1, 8), 63);
        k8d.OutputDAchannel(K8DDAChannel(1), 255);
        EXPECT_EQ(k8d.ReadIOchip(K8DIOChip(1, 1)), 0x5A);
        k8d.IOoutput(K8DIOChip(1, 0), 0xA5);
        k8d.SelectI2CprinterPort(2);
        // The whole log is compared, in order, so one call too many or two swapped fail the test,
        // and the log must be empty on entry. Numbers are logged in decimal: 0xA5 appears as 165.
        EXPECT_EQ(fake.Calls, (std::vector<std::string>{"ReadADchannel(6)", "OutputDACchannel(16,63)",
                                                        "OutputDAchannel(2,255)", "ReadIOchip(3)", "IOoutput(2,165)",
                                                        "SelectI2CprinterPort(2)"}));
    }
};

struct TK8055DBinding {
    using Library = TK8055D;
    using Exports = TK8055DExports;
    static constexpr const char* Fake = "K8055D";
    static bool Load() { return LoadK8055Dll(); }
    static bool Loaded() { return K8055DllLoaded(); }
    static void CallEach() { K8055D_EXPORTS(ZK_CALL_WITH_DEFAULTS) }
    // Both analogue counts come back through the pointers.
    static void Exchange(TFakeVendorState& fake)
    {
        const TK8055DExports& k8055 = TK8055D::Entries();
        // A key of function, dot and parameter scripts what is written through that pointer, apart
        // from the return value.
        fake.Replies["ReadAllAnalog.data1"] = {17};
        fake.Replies["ReadAllAnalog.data2"] = {250};
        // Both start at 0, so the 17 and 250 below can only have come through the pointers; two
        // different values also show up swapped arguments.
        Integer data1 = 0, data2 = 0;
        k8055.ReadAllAnalog(&data1, &data2);
        EXPECT_EQ(data1, 17);
        EXPECT_EQ(data2, 250);
        k8055.OutputAllAnalog(1, 255);
        k8055.SetCounterDebounceTime(2, 7);
        // This log leaves the two pointers out, hence the empty brackets after ReadAllAnalog.
        EXPECT_EQ(fake.Calls, (std::vector<std::string>{"ReadAllAnalog()", "OutputAllAnalog(1,255)",
                                                        "SetCounterDebounceTime(2,7)"}));
    }
};

struct TUniLabBinding {
    using Library = TUniLab;
    using Exports = TUniLabExports;
    static constexpr const char* Fake = "cbw32";
    static bool Load() { return LoadUniLabDll(); }
    static bool Loaded() { return UniLabLoaded(); }
    static void CallEach() { UNILAB_EXPORTS(ZK_CALL_WITH_DEFAULTS) }
    // A count, volts to a count, a cold-junction temperature, the channel
    // count, and an error code handed back.
    static void Exchange(TFakeVendorState& fake)
    {
        const TUniLabExports& ul = TUniLab::Entries();
        fake.Replies["cbAIn.count"] = {1234};
        fake.Replies["cbFromEngUnits.count"] = {4095};
        // The reply list holds whole numbers elsewhere, so a real goes in through FakeRealReply.
        // 21.5 has an exact binary form, which lets the float be compared for equality below.
        fake.Replies["cbTIn.value"] = {FakeRealReply(21.5)};
        fake.Replies["cbDOut"] = {33};
        Word count = 0;
        // Only the count is scripted for cbAIn, so the call returns the fake's default of 0 while
        // 1234 arrives through the pointer.
        EXPECT_EQ(ul.cbAIn(3, 5, BIP10VOLTS, &count), 0);
        EXPECT_EQ(count, 1234);
        ul.cbFromEngUnits(3, UNI5VOLTS, 2.5f, &count);
        EXPECT_EQ(count, 4095);
        float temperature = 0;
        // The channel is logged as 129, which puts ColdJunctionChannel at 128.
        ul.cbTIn(3, ColdJunctionChannel + 1, KELVIN, &temperature, TInFilterOption);
        EXPECT_EQ(temperature, 21.5f);
        ul.cbSetConfig(BOARDINFO, 3, 0, BINUMADCHANS, 4);
        // The scripted 33 must come back as it is: the binding neither swallows a non-zero code
        // nor turns it into an exception.
        EXPECT_EQ(ul.cbDOut(3, FIRSTPORTCH, 0x0F), 33);
        // The constants are checked here by value, for example BIP10VOLTS as 1 and UNI5VOLTS as
        // 101; an output pointer is logged as "ptr", since its address differs between runs.
        EXPECT_EQ(fake.Calls, (std::vector<std::string>{"cbAIn(3,5,1,ptr)", "cbFromEngUnits(3,101,2.5,ptr)",
                                                        "cbTIn(3,129,2,ptr,1024)", "cbSetConfig(2,3,0,7,4)",
                                                        "cbDOut(3,13,15)"}));
    }
};

struct TLabJackUDBinding {
    using Library = TLabJackUD;
    using Exports = TLabJackUDExports;
    static constexpr const char* Fake = "LabJackUD";
    static bool Load() { return LoadLabJackUDDll(); }
    static bool Loaded() { return LabJackUDLoaded(); }
    static void CallEach() { LABJACKUD_EXPORTS(ZK_CALL_WITH_DEFAULTS) }
    // Opening a UE9 by its address, a range set through eGet, one request
    // list with its result, a DAC set at once.
    static void Exchange(TFakeVendorState& fake)
    {
        const TLabJackUDExports& ud = TLabJackUD::Entries();
        fake.Replies["OpenLabJack.handle"] = {7};
        fake.Replies["GetResult.value"] = {FakeRealReply(1.5)};
        Integer handle = 0;
        ud.OpenLabJack(LJ_dtUE9, LJ_ctETHERNET, "192.168.1.209", 0, &handle);
        // Each later call passes this handle on, so the 7 that leads their log entries shows it
        // was really taken from the pointer.
        EXPECT_EQ(handle, 7);
        // eGet takes its value through a pointer that is an input here: the log shows the 3 it
        // points to, where GetResult's pure output is only "ptr".
        double range = LJ_rgBIP5V;
        ud.eGet(handle, LJ_ioPUT_AIN_RANGE, 0, &range, 0);
        // A request is queued, GoOne carries out the handle's list, and only then is the result
        // fetched, by the same type and channel (15 and 2) as it was queued with.
        ud.AddRequest(handle, LJ_ioGET_AIN_DIFF, 2, 0.0, 3, 0.0);
        ud.GoOne(handle);
        double volts = 0;
        ud.GetResult(handle, LJ_ioGET_AIN_DIFF, 2, &volts);
        EXPECT_EQ(volts, 1.5);
        ud.ePut(handle, LJ_ioPUT_DAC, 1, 2.25, 0);
        EXPECT_EQ(fake.Calls, (std::vector<std::string>{"OpenLabJack(9,2,192.168.1.209,0,ptr)", "eGet(7,2000,0,3,0)",
                                                        "AddRequest(7,15,2,0,3,0)", "GoOne(7)", "GetResult(7,15,2,ptr)",
                                                        "ePut(7,20,1,2.25,0)"}));
    }
};

struct TOldaApiBinding {
    using Library = TOldaApi;
    using Exports = TOldaApiExports;
    static constexpr const char* Fake = "Oldaapi32";
    static bool Load() { return LoadOldaApiDll(); }
    static bool Loaded() { return TOldaApi::Loaded(); }
    static void CallEach() { OLDAAPI_EXPORTS(ZK_CALL_WITH_DEFAULTS) }
    // A board opened by name, a subsystem's handle and a sample handed back.
    static void Exchange(TFakeVendorState& fake)
    {
        const TOldaApiExports& ol = TOldaApi::Entries();
        TOlHandle device = 0, subsystem = 0;
        // No handle is scripted: the fake hands out its own, and the 256 and 594 in the log show
        // each one going into the next call.
        EXPECT_EQ(ol.olDaInitialize("OLBOARD1", &device), 0u);
        EXPECT_EQ(ol.olDaGetDASS(device, OlSubsystemCT, 2, &subsystem), 0u);
        fake.Replies["olDaGetSingleValue.value"] = {-5};
        // One function has two replies, the sample under its parameter and the status under its
        // bare name. The sample of -5 also checks that the sign survives, and it arrives although
        // the status is not 0.
        fake.Replies["olDaGetSingleValue"] = {17};
        Integer value = 0;
        EXPECT_EQ(ol.olDaGetSingleValue(subsystem, &value, 3, 2.5), 17u);
        EXPECT_EQ(value, -5);
        EXPECT_EQ(fake.Calls, (std::vector<std::string>{"olDaInitialize(OLBOARD1)", "olDaGetDASS(256,5,2)",
                                                        "olDaGetSingleValue(594,3,2.5)"}));
    }
};

struct TDelibBinding {
    using Library = TDelib;
    using Exports = TDelibExports;
    static constexpr const char* Fake = "delib";
    static bool Load() { return LoadDelibDll(); }
    static bool Loaded() { return TDelib::Loaded(); }
    static void CallEach() { DELIB_EXPORTS(ZK_CALL_WITH_DEFAULTS) }
    // Two modules of one id sharing a handle, a float written, a float read.
    static void Exchange(TFakeVendorState& fake)
    {
        const TDelibExports& delib = TDelib::Entries();
        const Cardinal first = delib.DapiOpenModule(14, 0);
        // The handle goes by the id, not the module number, yet the log below holds both opens:
        // the second one still reaches the library.
        EXPECT_EQ(delib.DapiOpenModule(14, 1), first);
        // The handle is a literal, not the one opened above, so the log entry is fixed: 0x100E is
        // 4110 in decimal.
        delib.DapiDASetVolt(0x100E, 1, 2.5f);
        fake.Replies["DapiADGetVolt"] = {FakeRealReply(1.25)};
        EXPECT_EQ(delib.DapiADGetVolt(0x100E, 0), 1.25f);
        EXPECT_EQ(fake.Calls, (std::vector<std::string>{"DapiOpenModule(14,0)", "DapiOpenModule(14,1)",
                                                        "DapiDASetVolt(4110,1,2.5)", "DapiADGetVolt(4110,0)"}));
    }
};

using TDaqBindings =
    ::testing::Types<TK8DBinding, TK8055DBinding, TUniLabBinding, TLabJackUDBinding, TOldaApiBinding, TDelibBinding>;

// Runs each case of the shared suite once per binding in the list. A new binding is tested only
// when it is added to TDaqBindings and offers the same member names as the others.
INSTANTIATE_TYPED_TEST_SUITE_P(Daq, VendorBindingTest, TDaqBindings);

// The bindings of the CH341 bridge library and of the Tolva module's
// library over their fakes.
#include "drivers/vendors/quorin/DLL_CH341A.h"
#include "drivers/vendors/quorin/DLL_Tolva.h"

#include "support/VendorBindingTest.h"

// Named outside an anonymous namespace: the name tells the cases apart.
struct TCH341Binding {
    using Library = TCH341;
    using Exports = TCH341Exports;
    static constexpr const char* Fake = "CH341DLL";
    static bool Load() { return LoadCH341Dll(); }
    static bool Loaded() { return CH341DllLoaded(); }
    static void CallEach() { CH341_EXPORTS(ZK_CALL_WITH_DEFAULTS) }
    // The modules' calls: the converter's I2C read, the relay board's lines,
    // the D/A converter's bit stream.
    static void Exchange(TFakeVendorState& fake)
    {
        const TCH341Exports& ch341 = TCH341::Entries();
        fake.Replies["CH341StreamI2C.read"] = {0x0A, 0xBC};
        Byte command[2] = {0x10, 0x8C};
        Byte read[2] = {};
        EXPECT_EQ(ch341.CH341StreamI2C(2, 2, command, 2, read), 1);
        EXPECT_EQ(read[0], 0x0A);
        EXPECT_EQ(read[1], 0xBC);
        ch341.CH341SetOutput(2, 0x3F, 0x3F, 0x15);
        Byte steps[3] = {0x01, 0x00, 0x21};
        fake.Replies["CH341BitStreamSPI"] = {0};
        EXPECT_EQ(ch341.CH341BitStreamSPI(1, 3, steps), 0);
        EXPECT_EQ(fake.Calls, (std::vector<std::string>{"CH341StreamI2C(2,2,108C,2)", "CH341SetOutput(2,63,63,21)",
                                                        "CH341BitStreamSPI(1,3,010021)"}));
    }
};

struct TTolvaBinding {
    using Library = TTolva;
    using Exports = TTolvaExports;
    static constexpr const char* Fake = "TolvaDLL";
    static bool Load() { return LoadTolvaDll(); }
    static bool Loaded() { return TolvaDllLoaded(); }
    static void CallEach() { TOLVA_EXPORTS(ZK_CALL_WITH_DEFAULTS) }
    // The output word with every line enabled as an output.
    static void Exchange(TFakeVendorState& fake)
    {
        const TTolvaExports& tolva = TTolva::Entries();
        tolva.CH341OpenDevice(31);
        EXPECT_EQ(tolva.CH341SetOutput(31, 0xFFFFFFFF, 0xFFFFFFFF, 0x3FF00), 1);
        tolva.CH341CloseDevice(31);
        EXPECT_EQ(fake.Calls, (std::vector<std::string>{"CH341OpenDevice(31)",
                                                        "CH341SetOutput(31,4294967295,4294967295,261888)",
                                                        "CH341CloseDevice(31)"}));
    }
};

using TQuorinBindings = ::testing::Types<TCH341Binding, TTolvaBinding>;
INSTANTIATE_TYPED_TEST_SUITE_P(Quorin, VendorBindingTest, TQuorinBindings);

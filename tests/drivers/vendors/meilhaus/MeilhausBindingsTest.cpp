// The Meilhaus libraries' bindings over their fakes: each card library, the
// counters' own bindings of the same files, and the driver system's library.
#include "drivers/vendors/meilhaus/DLL_Meilhaus.h"
#include "drivers/vendors/meilhaus/DLL_meIDS.h"

#include "support/VendorBindingTest.h"

#include <string>
#include <vector>

using TMeilhausLog = std::vector<std::string>;

// A card library's binding: its loader and flag from the one convention.
template <class L>
struct TMeilhausBinding {
    using Library = L;
    using Exports = std::remove_cvref_t<decltype(L::Entries())>;
    // Found through the library type alone, so the card and counter bindings inherit it unchanged;
    // the driver system's library has a loader of its own and does not derive from here.
    static bool Load() { return LoadMeilhausDll<L>(); }
    static bool Loaded() { return L::Loaded(); }
};

// Named outside an anonymous namespace: the name tells the cases apart.
// Each card's fake holds what it was told: a port written reads back, unless
// the test scripted what it reads.
struct TMe4000Binding : TMeilhausBinding<TMe4000> {
    static constexpr const char* Fake = "ME4000";
    // The export list expands the given macro over its entries, so the calls follow the list and
    // need no second copy of the names here.
    static void CallEach() { ME4000_EXPORTS(ZK_CALL_WITH_DEFAULTS) }
    // The closing comparison covers the whole log, so fake.Calls must be empty on entry and each
    // added call needs its line in the expected list.
    static void Exchange(TFakeVendorState& fake)
    {
        const auto& me = TMe4000::Entries();
        Byte value = 0;
        me.me4000DIOSetByte(3, 2, 0x5A);
        me.me4000DIOGetByte(3, 2, &value);
        EXPECT_EQ(value, 0x5A);
        // The scripted 0x81 differs from the 0x5A still held by the port, so the second read can
        // only pass if the script takes precedence.
        fake.Replies["me4000DIOGetByte"] = {0x81};
        me.me4000DIOGetByte(3, 2, &value);
        EXPECT_EQ(value, 0x81);
        Word count = 0;
        // The reply arrives through the last argument, the pointer to count.
        fake.Replies["me4000AISingle"] = {2048};
        me.me4000AISingle(3, 31, 0x20201, 0x20302, 0x20401, 0, 0, &count);
        EXPECT_EQ(count, 2048);
        // Arguments are logged in decimal and result pointers are left out: 0x5A becomes 90,
        // 0x20201 becomes 131585, and me4000AISingle shows seven of its eight arguments.
        EXPECT_EQ(fake.Calls, (TMeilhausLog{"me4000DIOSetByte(3,2,90)", "me4000DIOGetByte(3,2)", "me4000DIOGetByte(3,2)",
                                            "me4000AISingle(3,31,131585,131842,132097,0,0)"}));
    }
};

struct TMe630Binding : TMeilhausBinding<TMe630> {
    static constexpr const char* Fake = "ME630";
    static void CallEach() { ME630_EXPORTS(ZK_CALL_WITH_DEFAULTS) }
    static void Exchange(TFakeVendorState& fake)
    {
        const auto& me = TMe630::Entries();
        Word relays = 0;
        // 0x8001 sets the highest and the lowest bit of the word, so a value cut to a byte or
        // logged as signed would not match 32769.
        me._me630DOSetRelayWord(31, 0x8001);
        me._me630DIGetRelayWord(31, &relays);
        EXPECT_EQ(relays, 0x8001);
        // Nothing was written under 30, so it reads 0 although 31 holds 0x8001: the fake keeps the
        // relays apart by the first argument. As relays still held 0x8001, the 0 also shows that
        // the call stored its result.
        me._me630DIGetRelayWord(30, &relays);
        EXPECT_EQ(relays, 0);
        EXPECT_EQ(fake.Calls, (TMeilhausLog{"_me630DOSetRelayWord(31,32769)", "_me630DIGetRelayWord(31)",
                                            "_me630DIGetRelayWord(30)"}));
    }
};

struct TMe9xBinding : TMeilhausBinding<TMe9x> {
    static constexpr const char* Fake = "ME9x";
    static void CallEach() { ME9X_EXPORTS(ZK_CALL_WITH_DEFAULTS) }
    static void Exchange(TFakeVendorState& fake)
    {
        const auto& me = TMe9x::Entries();
        Word value = 0;
        me.me95DOSetByte(1, 1, 0xC3);
        // Written through a me95 entry and read through a me96 one: both reach the same stored
        // port when the two numbers agree, here 1 and 1.
        me.me96DIGetByte(1, 1, &value);
        EXPECT_EQ(value, 0xC3);
        EXPECT_EQ(fake.Calls, (TMeilhausLog{"me95DOSetByte(1,1,195)", "me96DIGetByte(1,1)"}));
    }
};

struct TMe1400Binding : TMeilhausBinding<TMe1400> {
    static constexpr const char* Fake = "ME1400";
    static void CallEach() { ME1400_EXPORTS(ZK_CALL_WITH_DEFAULTS) }
    static void Exchange(TFakeVendorState& fake)
    {
        const auto& me = TMe1400::Entries();
        Word value = 0;
        me.me1400DIOSetPortDirection(0, 10, 1);
        me.me1400DOSetByte(0, 10, 0x7F);
        me.me1400DIGetByte(0, 10, &value);
        EXPECT_EQ(value, 0x7F);
        // The direction call has no result to check, so its place in this log is the only proof
        // that it arrived with 0, 10 and 1.
        EXPECT_EQ(fake.Calls, (TMeilhausLog{"me1400DIOSetPortDirection(0,10,1)", "me1400DOSetByte(0,10,127)",
                                            "me1400DIGetByte(0,10)"}));
    }
};

struct TMe8100Binding : TMeilhausBinding<TMe8100> {
    static constexpr const char* Fake = "ME8100";
    static void CallEach() { ME8100_EXPORTS(ZK_CALL_WITH_DEFAULTS) }
    static void Exchange(TFakeVendorState& fake)
    {
        const auto& me = TMe8100::Entries();
        Integer value = 0;
        // Bit 15 is set in 0xBEEF. Read into an Integer it must stay 48879; a sign-extended 16-bit
        // value would come back as -16657.
        me.me8100DOSetWord(2, 1, 0xBEEF);
        me.me8100DIGetWord(2, 1, &value);
        EXPECT_EQ(value, 0xBEEF);
        // The opposite case: a negative reply has to come through whole, not masked to 65535.
        fake.Replies["me8100DIGetWord"] = {-1};
        me.me8100DIGetWord(2, 1, &value);
        EXPECT_EQ(value, -1);
        EXPECT_EQ(fake.Calls,
                  (TMeilhausLog{"me8100DOSetWord(2,1,48879)", "me8100DIGetWord(2,1)", "me8100DIGetWord(2,1)"}));
    }
};

struct TMe1000Binding : TMeilhausBinding<TMe1000> {
    static constexpr const char* Fake = "ME1000";
    static void CallEach() { ME1000_EXPORTS(ZK_CALL_WITH_DEFAULTS) }
    static void Exchange(TFakeVendorState& fake)
    {
        const auto& me = TMe1000::Entries();
        Cardinal value = 0;
        // All 32 bits set: the log must show 4294967295, where a signed argument would appear as
        // -1.
        me.me1000DOSetLong(4, 3, 0xFFFFFFFFu);
        me.me1000DIGetLong(4, 3, &value);
        EXPECT_EQ(value, 0xFFFFFFFFu);
        EXPECT_EQ(fake.Calls, (TMeilhausLog{"me1000DOSetLong(4,3,4294967295)", "me1000DIGetLong(4,3)"}));
    }
};

// The counters of a family: a start value written reads back as the count.
template <class L, auto Write, auto Read>
void CounterExchange(TFakeVendorState& fake, const TMeilhausLog& expected)
{
    // Write and Read are member pointers fixed at compile time and applied to the bound entries,
    // so one body serves three libraries whose entries differ only in name.
    const auto& me = L::Entries();
    Cardinal count = 0;
    (me.*Write)(1, 29, 3, 65535);
    (me.*Read)(1, 29, &count);
    // 65535 is the largest 16-bit value; held in a Cardinal it must not turn negative or be cut.
    // The read names only 1 and 29, so the fake finds the count by these two.
    EXPECT_EQ(count, 65535u);
    EXPECT_EQ(fake.Calls, expected);
}

struct TMe1400CounterBinding : TMeilhausBinding<TMe1400Counter> {
    // The same fake as TMe1400Binding, but TMe1400Counter is a separate library type with its own
    // entries and its own loaded flag.
    static constexpr const char* Fake = "ME1400";
    static void CallEach() { ME1400_COUNTER_EXPORTS(ZK_CALL_WITH_DEFAULTS) }
    static void Exchange(TFakeVendorState& fake)
    {
        CounterExchange<TMe1400Counter, &TMe1400CounterExports::me1400CntWrite, &TMe1400CounterExports::me1400CntRead>(
            fake, {"me1400CntWrite(1,29,3,65535)", "me1400CntRead(1,29)"});
    }
};

struct TMe4000CounterBinding : TMeilhausBinding<TMe4000Counter> {
    static constexpr const char* Fake = "ME4000";
    static void CallEach() { ME4000_COUNTER_EXPORTS(ZK_CALL_WITH_DEFAULTS) }
    static void Exchange(TFakeVendorState& fake)
    {
        CounterExchange<TMe4000Counter, &TMe4000CounterExports::me4000CntWrite, &TMe4000CounterExports::me4000CntRead>(
            fake, {"me4000CntWrite(1,29,3,65535)", "me4000CntRead(1,29)"});
    }
};

struct TMe8100CounterBinding : TMeilhausBinding<TMe8100Counter> {
    static constexpr const char* Fake = "ME8100";
    static void CallEach() { ME8100_COUNTER_EXPORTS(ZK_CALL_WITH_DEFAULTS) }
    static void Exchange(TFakeVendorState& fake)
    {
        // The member pointers must come from the exports type of the library named first, as they
        // are applied to that library's entries.
        CounterExchange<TMe8100Counter, &TMe8100CounterExports::me8100CntWrite, &TMe8100CounterExports::me8100CntRead>(
            fake, {"me8100CntWrite(1,29,3,65535)", "me8100CntRead(1,29)"});
    }
};

// The driver system's library: opened once when bound; a described board's
// queries, and a transfer list whose inputs come back filled.
struct TMeIdsBinding {
    using Library = TMeIds;
    using Exports = TMeIdsExports;
    static constexpr const char* Fake = "meIDSmain";
    // This library has its own loader, so the members that the other bindings inherit are spelled
    // out here.
    static bool Load() { return LoadMeIdsDll(); }
    static bool Loaded() { return TMeIds::Loaded(); }
    static void CallEach() { MEIDS_EXPORTS(ZK_CALL_WITH_DEFAULTS) }
    static void Exchange(TFakeVendorState& fake)
    {
        const auto& me = TMeIds::Entries();
        fake.Replies["subdevices.2"] = {5};
        // The key repeats the first three fields of the list entry it answers: 2, 4 and 1 belong
        // to list[1].
        fake.Replies["value.2.4.1"] = {77};
        Integer count = 0;
        me.meQueryNumberSubdevices(2, &count);
        EXPECT_EQ(count, 5);
        // One entry of each direction: the output carries 9 in its fifth field, and the input
        // starts with 0 there so that the 77 can only come from the transfer.
        TMeIOSingle list[2] = {{2, 4, 0, MeDirOutput, 9, 0, 1, 0}, {2, 4, 1, MeDirInput, 0, 0, 1, 0}};
        me.meIOSingle(list, 2, 0);
        EXPECT_EQ(list[1].Value, 77);
        // The entries are logged after the transfer has filled them, hence 77 in the input's line
        // while the output keeps its 9. The eighth field of an entry is not logged.
        EXPECT_EQ(fake.Calls, (TMeilhausLog{"meQueryNumberSubdevices(2)", "meIOSingle(2,0)",
                                            "entry(2,4,0,983042,9,0,1)", "entry(2,4,1,983041,77,0,1)"}));
        // Bound and opened once: a second load does neither again.
        fake.Calls.clear();
        // The log was emptied just before, so any repeated call to the fake would show up in it.
        EXPECT_TRUE(LoadMeIdsDll());
        EXPECT_TRUE(fake.Calls.empty());
    }
};

using TMeilhausBindings =
    ::testing::Types<TMe4000Binding, TMe630Binding, TMe9xBinding, TMe1400Binding, TMe8100Binding, TMe1000Binding,
                     TMe1400CounterBinding, TMe4000CounterBinding, TMe8100CounterBinding, TMeIdsBinding>;

// Runs the shared suite once for each type in the list; a new binding is not tested until it is
// added there. Each type has to offer the same static members, since the suite knows it only as a
// template parameter.
INSTANTIATE_TYPED_TEST_SUITE_P(Meilhaus, VendorBindingTest, TMeilhausBindings);

namespace {

// Reads the names from the table of a freshly constructed exports object, so no library has to be
// loaded, and keeps the order of the table.
template <class Exports>
std::vector<std::string> MeilhausExportNames()
{
    std::vector<std::string> names;
    for (const auto& entry : Exports{}.Table())
        names.emplace_back(entry.Name);
    return names;
}

} // namespace

// The port libraries of the single-port cards bind their interrupt entries as
// well, though the drivers poll the ports and never call them.
TEST(MeilhausExportListsTest, ThePortLibrariesBindTheirInterruptEntriesToo)
{
    // Whole lists are compared, so an entry added, dropped or moved in the exports type fails here
    // until this list follows.
    EXPECT_EQ(MeilhausExportNames<TMe1400Exports>(),
              (std::vector<std::string>{"me1400DIOSetPortDirection", "me1400DIGetByte", "me1400DOSetByte",
                                        "me1400EnableInt", "me1400DisableInt"}));
    EXPECT_EQ(MeilhausExportNames<TMe8100Exports>(),
              (std::vector<std::string>{"me8100DIGetWord", "me8100DOSetWord", "me8100SetSinkSourceMode",
                                        "me8100DIOSetTristateON", "me8100DIOSetTristateOFF", "me8100EnableInt",
                                        "me8100DisableInt"}));
}

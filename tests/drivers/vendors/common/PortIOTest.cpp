// Direct port access: the permission map, the choice of the access path per
// device and per granted range, the port library as fallback and the one
// warning per run. Every port access goes to the simulated port space or the
// fake port libraries, never to a real port.
#include "PortTestFixture.h"

#include "platform/ClassRegistry.h"
#include "platform/DLL_TVicPort.h"
#include "platform/PortIO.h"
#include "platform/Stream.h"
#include "support/DriverBench.h"

#include <dlfcn.h>

namespace {

using TRange = TFakePortSpace::TRange;
using TAccess = TFakePortSpace::TAccess;

constexpr const char* FakeLibraries = ZK_FAKE_PORT_LIBRARIES;

// A function of the fake library a test loaded.
template <class F>
F* FakeLibraryEntry(const char* library, const char* name)
{
    const std::string path = std::string(FakeLibraries) + "/" + library + "/lib" + library + ".so";
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return nullptr;
    auto* entry = reinterpret_cast<F*>(dlsym(handle, name));
    dlclose(handle);
    return entry;
}

using PortIOTest = PortDeviceTest;

TEST_F(PortIOTest, SetPortRangeReadsAndWritesEachByteOfTheMapOnce)
{
    const struct {
        Integer First, Last;
        std::vector<TRange> Calls;            // one per byte written
        std::vector<std::pair<Integer, Byte>> Bytes;
    } cases[] = {
        {0x378, 0x37A, {{0x378, 0x37A, true}}, {{0x6F, 0xF8}}},
        {0x3F8, 0x3FF, {{0x3F8, 0x3FF, true}}, {{0x7F, 0x00}}},
        {0x27E, 0x281, {{0x27E, 0x27F, true}, {0x280, 0x281, true}}, {{0x4F, 0x3F}, {0x50, 0xFC}}},
        {0x300, 0x2FF, {}, {{0x60, 0xFF}}},   // empty: nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.First);
        ASSERT_EQ(NT40Driver.OpenDevice(), 0);
        Space().AccessCalls.clear();
        EXPECT_EQ(NT40Driver.SetPortRange(c.First, c.Last, true), 0);
        EXPECT_EQ(Space().AccessCalls, c.Calls);
        for (const auto& [index, expected] : c.Bytes) {
            Byte value = 0;
            EXPECT_EQ(NT40Driver.GetPermissionByte(index, value), 0);
            EXPECT_EQ(value, expected) << index;
        }
        // Closing gives every port back.
        NT40Driver.CloseDevice();
        for (Integer port = c.First; port <= c.Last; ++port)
            EXPECT_FALSE(Space().IsOpen(Word(port)));
    }
}

TEST_F(PortIOTest, WithoutABackendTheMapIsClosedAndRangesOutsideThePortsAreRefused)
{
    ASSERT_EQ(NT40Driver.OpenDevice(), 0);
    EXPECT_NE(NT40Driver.SetPortRange(0xFFFE, 0x10001, true), 0);
    EXPECT_NE(NT40Driver.SetPortRange(-1, 2, true), 0);
    EXPECT_TRUE(Space().AccessCalls.empty());
    SetDirectPortIO(nullptr);
    Byte value = 0;
    EXPECT_EQ(NT40Driver.OpenDevice(), PortDeviceNotOpen);
    EXPECT_EQ(NT40Driver.GetPermissionByte(0x6F, value), PortDeviceNotOpen);
    EXPECT_EQ(NT40Driver.SetPortRange(0x378, 0x37A, true), PortDeviceNotOpen);
    EXPECT_FALSE(NT40Driver.Granted(0x378));
}

TEST_F(PortIOTest, ADeviceUsesThePortInstructionsOnlyOnTheRangeGrantedToIt)
{
    // The parallel port opens, the card at 0300h is refused: the refused card
    // must not use the instructions because another device's start succeeded.
    Space().Refused = {{0x300, 0x300, true}};
    TBTHardware* lpt = Place("TLPTInterface", 0x378, 100);
    TBTHardware* card = Place("TwPort", 0x300, 400);
    Start({lpt, card});
    for (const bool clock : {true, false}) {   // a falling clock edge in step 2
        lpt->Calculate();
        Step(card, 8, clock);
    }
    EXPECT_EQ(Space().Violations, 0);
    for (const TAccess& access : Space().Log)
        EXPECT_TRUE(access.Port >= 0x378 && access.Port <= 0x37A) << access.Port;
    EXPECT_FALSE(Space().Log.empty());
    // No library: one warning for the refused card.
    EXPECT_EQ(Boxes(), (std::vector<AnsiString>{"Port access failed!"}));
    Stop({lpt, card});
    EXPECT_FALSE(Space().IsOpen(0x378));
}

TEST_F(PortIOTest, WithoutAnyAccessReadsGiveThreeWritesNothingAndTheWarningComesOncePerRun)
{
    SetDirectPortIO(nullptr);
    TBTHardware* a = Place("TrPort", 0x300, 100);
    TBTHardware* b = Place("TrPort", 0x304, 400);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Start({a, b});
        Step(a, 0, true);
        Step(a, 0, false);
        // 3: bits 0 and 1; D0 is the last output.
        EXPECT_EQ(Device(a).getOutputValue(0), 5.0L);
        EXPECT_EQ(Device(a).getOutputValue(1), 5.0L);
        EXPECT_EQ(Device(a).getOutputValue(2), 0.0L);
        Stop({a, b});
        EXPECT_EQ(Boxes().size(), std::size_t(run + 1));
    }
    // The warning is one text in every language (the program has no other).
    for (int language = 0; language < 3; ++language) {
        LanguageIndex = language;
        TBTHardware* device = Place("TwPort", 0x300, 700 + 300 * language);
        Start({device});
        EXPECT_EQ(Boxes().back(), "Port access failed!") << language;
        Stop({device});
    }
}

TEST_F(PortIOTest, AnAddressOfZeroNeitherClaimsTheLibraryNorWarns)
{
    Space().Refused = {{0, 0xFFFF, true}};
    TBTHardware* device = Place("TwPort", 0, 100);
    Start({device});
    Stop({device});
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(PortDll(), nullptr);
}

// The system's DMA, interrupt and timer controllers live below 00FF: an
// address there (a mistyped one) claims nothing, not even where the process
// could open it, opens no library and reaches no port through one.
TEST_F(PortIOTest, AnAddressBelowTheCardsRangeClaimsAndReachesNothing)
{
    SetProgramFolder(std::string(FakeLibraries) + "/TVicPort/");
    for (const Integer address : {0x001, 0x020, 0x040, 0x0FE}) {
        SCOPED_TRACE(address);
        TBTHardware* device = Place("TwPort", address, 100);
        Start({device});
        Step(device, 8, true);
        Step(device, 8, false);
        EXPECT_NE(Device(device).claimPortRange(), 0);
        Stop({device});
        EXPECT_TRUE(Space().AccessCalls.empty());
        EXPECT_TRUE(Space().Log.empty());
        EXPECT_TRUE(Boxes().empty());
        EXPECT_EQ(PortDll(), nullptr);
    }
    // A device with access reaches no port below 00FF either.
    TPortAccess access;
    access.Grant(0x10, 0x400);
    access.UseLibrary(true);
    ASSERT_EQ(NT40Driver.OpenDevice(), 0);
    ASSERT_EQ(NT40Driver.SetPortRange(0x10, 0x13, true), 0);
    access.PortWriteByte(0x10, 0x55);
    EXPECT_EQ(access.PortReadByte(0x11), 3);
    EXPECT_TRUE(Space().Log.empty());
}

// A port address lies in the 64 K port space: a record beyond it is damaged,
// and a device given such an address claims and reaches nothing.
TEST_F(PortIOTest, AnAddressBeyondThePortSpaceIsRefusedOnReadingAndClaimsNothing)
{
    for (const char* name : {"TwPort", "TLPTInterface"}) {
        SCOPED_TRACE(name);
        TBTHardware* device = Place(name, 0x300, 100);
        Device(device).Address = 0x7FFFFFFF;
        const std::vector<Byte> record = DeviceRecord(Device(device));
        std::unique_ptr<TPersistent> copy(CreateObjectByName(name));
        TMemoryStream stream(record);
        TReader reader(stream);
        EXPECT_THROW(dynamic_cast<TIOInterface&>(*copy).readFromStream(stream, reader), EReadError);
        ASSERT_EQ(NT40Driver.OpenDevice(), 0);
        EXPECT_NE(Device(device).claimPortRange(), 0);
        NT40Driver.CloseDevice();
    }
    // A port of the card reads and writes from its own base: the same limit.
    TBTHardware* lpt = Place("TLPTInterface", 0x378, 400);
    ASSERT_FALSE(Device(lpt).Ports.empty());
    Device(lpt).Ports.front()->Address = 0x7FFFFFFF;
    const std::vector<Byte> record = DeviceRecord(Device(lpt));
    std::unique_ptr<TPersistent> copy(CreateObjectByName("TLPTInterface"));
    TMemoryStream stream(record);
    TReader reader(stream);
    EXPECT_THROW(dynamic_cast<TIOInterface&>(*copy).readFromStream(stream, reader), EReadError);
}

TEST_F(PortIOTest, RefusedRangesGoThroughThePortLibraryWhichTheStopCloses)
{
    const struct {
        const char* Folder;
        const char* Library;
    } cases[] = {{"TVicPort", "TVicPort"}, {"KlibDrv", "KlibDrv"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Library);
        SetProgramFolder(std::string(FakeLibraries) + "/" + c.Folder + "/");
        Space().Refused = {{0, 0xFFFF, true}};
        TBTHardware* write = Place("TwPort16", 0x300, c.Folder[0] == 'T' ? 100 : 700);
        TBTHardware* read = Place("TrPort", 0x310, c.Folder[0] == 'T' ? 400 : 1000);
        Start({write, read});
        ASSERT_NE(PortDll(), nullptr);
        auto* poke = FakeLibraryEntry<void(std::uint16_t, std::uint8_t)>(c.Library, "FakePortLibrary_Poke");
        auto* peek = FakeLibraryEntry<std::uint8_t(std::uint16_t)>(c.Library, "FakePortLibrary_Peek");
        auto* opened = FakeLibraryEntry<int()>(c.Library, "FakePortLibrary_Opened");
        ASSERT_TRUE(poke && peek && opened);
        EXPECT_GE(opened(), 1);
        poke(0x310, 0x81);
        for (Integer i = 0; i < 16; ++i)
            write->Inputs[i].Inverted = i % 4 != 0;   // unconnected: high unless inverted
        for (const bool clock : {true, false}) {
            Step(write, 16, clock);
            Step(read, 0, clock);
        }
        EXPECT_EQ(peek(0x300), 0x11);
        EXPECT_EQ(peek(0x301), 0x11);
        EXPECT_EQ(Device(read).getOutputValue(0), 5.0L);
        EXPECT_EQ(Device(read).getOutputValue(7), 5.0L);
        EXPECT_EQ(Device(read).getOutputValue(1), 0.0L);
        EXPECT_EQ(Space().Violations, 0);
        EXPECT_TRUE(Space().Log.empty());
        EXPECT_TRUE(Boxes().empty());
        Stop({write, read});
        EXPECT_EQ(opened(), 0);
        UnloadPortDll();
    }
}

TEST_F(PortIOTest, ALibraryWhoseDriverDoesNotOpenIsNoAccess)
{
    SetProgramFolder(std::string(FakeLibraries) + "/TVicPort/");
    Space().Refused = {{0, 0xFFFF, true}};
    ASSERT_TRUE(LoadPortDll());
    auto* failOpen = FakeLibraryEntry<void(int)>("TVicPort", "FakePortLibrary_FailOpen");
    ASSERT_NE(failOpen, nullptr);
    failOpen(1);
    TBTHardware* read = Place("TrPort", 0x310, 100);
    Start({read});
    Step(read, 0, true);
    Step(read, 0, false);
    EXPECT_EQ(Device(read).getOutputValue(2), 0.0L);   // 3, not the library's FFh
    EXPECT_EQ(Boxes().size(), 1u);
    Stop({read});
    failOpen(0);
}

// The globals' reset releases every bound vendor library through its own
// release: the next test binds the library it provides.
TEST_F(PortIOTest, GlobalsResetReleasesTheBoundLibraries)
{
    SetProgramFolder(std::string(FakeLibraries) + "/TVicPort/");
    ASSERT_TRUE(LoadPortDll());
    ResetGlobals();
    EXPECT_EQ(PortDll(), nullptr);
    EXPECT_FALSE(TTVicPort::Loaded());
}

} // namespace

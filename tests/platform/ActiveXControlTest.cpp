#include "platform/ActiveXControl.h"

#include "platform/Paths.h"
#include "platform/VendorLibraries.h"
#include "support/FakeVendorState.h"
#include "support/TestNames.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <functional>
#include <string>

namespace {

constexpr const char* MeterId = "{5A4B0001-0000-4000-8000-000000000001}";
constexpr const char* MeterFolder = ZK_FAKE_LIBRARIES "/MeterControl/";
constexpr const char* MeterFile = ZK_FAKE_LIBRARIES "/MeterControl/libActiveX_5A4B0001-0000-4000-8000-000000000001.so";

bool PluginLoaded(const char* file)
{
    void* handle = dlopen(file, RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

class ActiveXControlTest : public ::testing::Test {
protected:
    void SetUp() override { SetProgramFolder(MeterFolder); }
    void TearDown() override
    {
        Meter.reset();
        ReleaseVendorLibraries();
        SetProgramFolder("");
    }
    // The meter control and its fake's state, from a fresh plug-in.
    TFakeControlState& CreateMeter()
    {
        Meter = TActiveXControl::Create(MeterId);
        EXPECT_TRUE(Meter);
        TFakeControlState* state = FakeControlStateOf(MeterId);
        EXPECT_TRUE(state);
        return *state;
    }

    std::unique_ptr<TActiveXControl> Meter;
};

} // namespace

// The class id names the plug-in in the program folder (in any letter case);
// its export makes the control, whose calls reach the fake.
TEST_F(ActiveXControlTest, AControlIsCreatedByItsClassIdThroughItsPlugin)
{
    Meter = TActiveXControl::Create("{5a4b0001-0000-4000-8000-000000000001}");
    ASSERT_TRUE(Meter);
    TFakeControlState* state = FakeControlStateOf(MeterId);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->Created, 1);
    EXPECT_EQ(Meter->Call(1, OleStr("im:10.0.0.7")).As<bool>(), true);
    EXPECT_EQ(Meter->Call(1, OleStr("")).As<bool>(), false);
    EXPECT_TRUE(Meter->Call(2));
    EXPECT_EQ(state->Calls, (std::vector<std::string>{"Open(im:10.0.0.7)", "Open()", "Close()"}));
    // A second control of the same class comes from the plug-in already loaded.
    auto second = TActiveXControl::Create(MeterId);
    ASSERT_TRUE(second);
    EXPECT_EQ(state->Created, 2);
    second.reset();
    EXPECT_EQ(state->Alive, 1);
}

// Every way a control can be missing gives no control, and no crash.
struct TNotInstalledRow {
    const char* Name;
    const char* ClassId;
    std::function<std::string(QTemporaryDir&)> Folder;   // the program folder
};

class ActiveXNotInstalledTest : public ::testing::TestWithParam<TNotInstalledRow> {
protected:
    void TearDown() override
    {
        ReleaseVendorLibraries();
        SetProgramFolder("");
    }
};

TEST_P(ActiveXNotInstalledTest, GivesNoControl)
{
    QTemporaryDir folder;
    SetProgramFolder(GetParam().Folder(folder));
    EXPECT_EQ(TActiveXControl::Create(GetParam().ClassId), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ActiveXNotInstalledTest,
    ::testing::Values(
        TNotInstalledRow{"NoPlugin", MeterId, [](QTemporaryDir& empty) { return empty.path().toStdString() + "/"; }},
        TNotInstalledRow{"NoExport", MeterId,
                         [](QTemporaryDir& folder) {
                             // A library of another kind under the plug-in's name.
                             EXPECT_TRUE(
                                 QFile::copy(ZK_FAKE_LIBRARIES "/TVicPort/libTVicPort.so",
                                             folder.filePath("libActiveX_5A4B0001-0000-4000-8000-000000000001.so")));
                             return folder.path().toStdString() + "/";
                         }},
        TNotInstalledRow{"Refused", "{5A4B0002-0000-4000-8000-000000000002}",
                         [](QTemporaryDir&) { return std::string(ZK_FAKE_LIBRARIES "/RefusingControl/"); }},
        TNotInstalledRow{"Throwing", "{5A4B0003-0000-4000-8000-000000000003}",
                         [](QTemporaryDir&) { return std::string(ZK_FAKE_LIBRARIES "/RefusingControl/"); }},
        TNotInstalledRow{"NoBraces", "5A4B0001-0000-4000-8000-000000000001",
                         [](QTemporaryDir&) { return std::string(MeterFolder); }},
        TNotInstalledRow{"NotHex", "{5A4B0001-0000-4000-8000-00000000000G}",
                         [](QTemporaryDir&) { return std::string(MeterFolder); }},
        TNotInstalledRow{"PathInside", "{5A4B0001-0000-4000-8000/../../../00}",
                         [](QTemporaryDir&) { return std::string(MeterFolder); }}),
    TRowName());

// Each argument and result type crosses as the control declares it: 16- and
// 32-bit integers, single, double, Boolean and text, through methods, plain
// properties and indexed ones.
TEST_F(ActiveXControlTest, EachTypeReachesTheControlAndComesBack)
{
    TFakeControlState& state = CreateMeter();
    EXPECT_TRUE(Meter->Put(3, Integer(7)));
    EXPECT_EQ(Meter->Get(3).As<Integer>(), 7);
    EXPECT_TRUE(Meter->Put(4, Integer(1), Integer(0), 2.5f));
    EXPECT_EQ(Meter->Get(4, Integer(1), Integer(0)).As<float>(), 2.5f);
    EXPECT_EQ(Meter->Get(4, Integer(2), Integer(0)).As<float>(), 0.0f);
    EXPECT_TRUE(Meter->Put(5, OleInt16(2), true));
    EXPECT_EQ(Meter->Get(5, OleInt16(2)).As<bool>(), true);
    EXPECT_EQ(Meter->Get(8, OleInt16(3)).As<SmallInt>(), 1003);
    EXPECT_EQ(Meter->Call(7, 1.25).As<double>(), 2.5);
    EXPECT_EQ(state.Calls, (std::vector<std::string>{"CardId:=7", "CardId", "Analog[1,0]:=2.5", "Analog[1,0]",
                                                     "Analog[2,0]", "Line[2]:=-1", "Line[2]", "Word[3]",
                                                     "Scale(1.25)"}));
    // A result read as another type is no value.
    EXPECT_EQ(Meter->Call(7, 1.25).As<float>(), std::nullopt);
}

// By-reference arguments go in with the variables' values and come back with
// the control's; the others stay as they were.
TEST_F(ActiveXControlTest, ByReferenceArgumentsAreWrittenBack)
{
    TFakeControlState& state = CreateMeter();
    Integer word = 5;
    float reading = 1.5f;
    double count = 3.0;
    const TOleResult result = Meter->Call(6, OleRef(word), Integer(2), OleRef(reading), OleRef(count));
    EXPECT_EQ(result.As<Integer>(), 2);
    EXPECT_EQ(word, 7);
    EXPECT_EQ(reading, 3.0f);
    EXPECT_EQ(count, -3.0);
    EXPECT_EQ(state.CallsOf("Exchange"), (std::vector<std::string>{"Exchange(5,2,1.5,3)"}));
    // A failed call writes nothing back.
    state.Replies["Exchange"].push_back(std::nullopt);
    EXPECT_FALSE(Meter->Call(6, OleRef(word), Integer(2), OleRef(reading), OleRef(count)));
    EXPECT_EQ(word, 7);
    EXPECT_EQ(reading, 3.0f);
    EXPECT_EQ(count, -3.0);
}

// The automation Boolean is -1 or 0 on the control's side; any answer but 0
// reads as true.
TEST_F(ActiveXControlTest, BooleansCrossAsMinusOneAndZero)
{
    TFakeControlState& state = CreateMeter();
    Meter->Put(5, OleInt16(0), true);
    Meter->Put(5, OleInt16(0), false);
    EXPECT_EQ(state.CallsOf("Line"), (std::vector<std::string>{"Line[0]:=-1", "Line[0]:=0"}));
    for (const SmallInt wire : {-1, 1, 0}) {
        state.Replies["Line"].push_back(TOleValue(TOleBool{wire}));
        EXPECT_EQ(Meter->Get(5, OleInt16(0)).As<bool>(), wire != 0) << wire;
    }
}

// A scripted reply answers before the control's own handler, once.
TEST_F(ActiveXControlTest, ScriptedRepliesAnswerFirst)
{
    TFakeControlState& state = CreateMeter();
    state.Replies["Scale"].push_back(TOleValue(9.0));
    EXPECT_EQ(Meter->Call(7, 1.0).As<double>(), 9.0);
    EXPECT_EQ(Meter->Call(7, 1.0).As<double>(), 2.0);
}

// Calls the control does not know, or knows with other arguments, fail
// without harm; so does a control that throws or answers a by-reference
// argument with another type.
struct TFailedCallRow {
    const char* Name;
    std::function<TOleResult(TActiveXControl&)> Call;
};

class ActiveXFailedCallTest : public ::testing::TestWithParam<TFailedCallRow> {
protected:
    void TearDown() override
    {
        ReleaseVendorLibraries();
        SetProgramFolder("");
    }
};

TEST_P(ActiveXFailedCallTest, FailsTheCall)
{
    SetProgramFolder(MeterFolder);
    auto meter = TActiveXControl::Create(MeterId);
    ASSERT_TRUE(meter);
    const TOleResult result = GetParam().Call(*meter);
    EXPECT_FALSE(result);
    EXPECT_EQ(result.As<Integer>(), std::nullopt);
    // The control works on.
    EXPECT_EQ(meter->Call(7, 1.0).As<double>(), 2.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ActiveXFailedCallTest,
    ::testing::Values(
        TFailedCallRow{"UnknownDispatchId", [](TActiveXControl& c) { return c.Call(99); }},
        TFailedCallRow{"MethodCalledAsProperty", [](TActiveXControl& c) { return c.Get(7, 1.0); }},
        TFailedCallRow{"ReadOnlyWritten", [](TActiveXControl& c) { return c.Put(8, OleInt16(1), OleInt16(2)); }},
        TFailedCallRow{"WrongArgumentType", [](TActiveXControl& c) { return c.Get(4, Integer(1), 0.5f); }},
        TFailedCallRow{"Int32ForInt16", [](TActiveXControl& c) { return c.Get(8, Integer(1)); }},
        TFailedCallRow{"MissingIndex", [](TActiveXControl& c) { return c.Get(4, Integer(1)); }},
        TFailedCallRow{"ByValueForByReference",
                       [](TActiveXControl& c) { return c.Call(6, Integer(5), Integer(2), 1.5f, 3.0); }},
        TFailedCallRow{"AnswerOfAnotherType",
                       [](TActiveXControl& c) {
                           Integer word = 4;
                           TOleResult result = c.Call(9, OleRef(word));
                           EXPECT_EQ(word, 4);
                           return result;
                       }},
        TFailedCallRow{"ControlThrows", [](TActiveXControl& c) { return c.Call(10); }},
        TFailedCallRow{"ScriptedFailure",
                       [](TActiveXControl& c) {
                           FakeControlStateOf(MeterId)->Replies["CardId"].push_back(std::nullopt);
                           return c.Get(3);
                       }}),
    TRowName());

// The end releases the plug-ins, but one stays loaded while a control of it
// lives, so a driver that keeps its control never calls into unloaded code.
TEST_F(ActiveXControlTest, APluginIsUnloadedAfterTheReleaseAndItsLastControl)
{
    CreateMeter();
    ReleaseVendorLibraries();
    EXPECT_EQ(ActiveXPlugin(MeterId), nullptr);
    EXPECT_TRUE(PluginLoaded(MeterFile));
    EXPECT_EQ(Meter->Call(7, 1.0).As<double>(), 2.0);
    Meter.reset();
    EXPECT_FALSE(PluginLoaded(MeterFile));

    // Without a control left, the release unloads it.
    TFakeControlState& reloaded = CreateMeter();
    Meter.reset();
    EXPECT_EQ(reloaded.Alive, 0);
    EXPECT_TRUE(PluginLoaded(MeterFile));
    ReleaseVendorLibraries();
    EXPECT_FALSE(PluginLoaded(MeterFile));
}

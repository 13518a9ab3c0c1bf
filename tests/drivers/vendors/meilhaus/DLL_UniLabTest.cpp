// The Universal Library's binding beyond the cases of every binding: a
// library lacking an entry, the unloader, and the driver check of the boxes
// on it, shown on a small box of the test's own placed on a board.
#include "drivers/vendors/meilhaus/DLL_UniLab.h"

#include "dialogs/ModalForm.h"
#include "engine/Globals.h"
#include "hardware/framework/BT_Hardware.h"
#include "hardware/framework/LibraryInterface.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Utf8Literal.h"
#include "support/DriverBench.h"
#include "support/FakeVendorState.h"
#include "support/TestBoard.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>
#include <vector>

namespace {

// A box with one analogue input read by cbAIn each step, as the PMD and
// RedLab boxes are built: the check ends its start.
class TUniLabTestBox : public TLibraryInterface {
    ZK_ROW_BASE_CLASS(TUniLabTestBox, TLibraryInterface, Row() ? &Row()->Class : nullptr)

public:
    TUniLabTestBox() = default;
    explicit TUniLabTestBox(const TDeviceRow& row)
        : TLibraryInterface(row, &LoadUniLabDll, LibraryFiles<TUniLabExports>)
    {
        auto port = std::make_unique<TIOPort>();
        port->AddPin("AIN0", "AIN0", 0, 65535, false);
        port->SetInputPort(true);
        Ports.push_back(std::move(port));
        BuildPinList();
    }
    TPin& Input() const { return *Ports[0]->Pins[0]; }
    void MachEsJetzt() override
    {
        Word count = 0;
        if (TUniLab::Call(&TUniLabExports::cbAIn, Address, 0, BIP10VOLTS, &count))
            Input().SetValue(count);
    }
    void SimStart() override
    {
        TIOInterface::SimStart();
        CheckDriver();
    }
};

const TDeviceRow TestBoxRow{.Class = DeviceRowClass<TUniLabTestBox>("TUniLabTestBox"),
                            .PortName = {"Testbox", "Test box", "Boîte de test"_utf8}};

class UniLabTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterClass(TBTHardware::StaticClass()); }
    void TearDown() override
    {
        ReleaseVendorLibraries();
        SetProgramFolder("");
        ResetGlobals();
    }
    void UseEmptyFolder() { SetProgramFolder(empty_.path().toStdString() + "/"); }
    static void UseFake(const char* fake) { SetProgramFolder(FakeLibraryFolder(fake)); }
    static bool FakeLoaded()
    {
        void* handle = dlopen((FakeLibraryFolder("cbw32") + "libcbw32.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (handle)
            dlclose(handle);
        return handle != nullptr;
    }
    // The box on the board in a hardware component.
    TUniLabTestBox& Place()
    {
        auto* box = new TUniLabTestBox(TestBoxRow);
        hardware_ = TBTHardware::CreateHolding(box);
        hardware_->X = 1000;
        hardware_->Y = 100;
        hardware_->LayoutPins();
        t_.Board().InsertObject(hardware_);
        return *box;
    }
    // A start, steps and a stop of the board.
    void Run(Integer steps)
    {
        t_.Board().PrepareSimulation();
        for (Integer i = 0; i < steps; ++i)
            t_.Board().Step();
        t_.Board().StopSimulation();
    }

    TTestBoard t_;
    TBTHardware* hardware_ = nullptr;

private:
    QTemporaryDir empty_;
};

// cbTIn missing: the library is still bound, a temperature read is a failed
// call that leaves the variable, and the other entries work.
TEST_F(UniLabTest, ALibraryWithoutTheTemperatureEntryLoadsAndItsReadFails)
{
    UseFake("cbw32WithoutTIn");
    ASSERT_TRUE(LoadUniLabDll());
    EXPECT_EQ(TUniLab::Entries().cbTIn, nullptr);
    FakeVendorStateOf<TUniLab>()->Replies["cbAIn.count"] = {77};
    float temperature = -1;
    EXPECT_EQ(TUniLab::Call(&TUniLabExports::cbTIn, 0, 0, CELSIUS, &temperature, 0), std::nullopt);
    EXPECT_EQ(temperature, -1);
    Word count = 0;
    EXPECT_EQ(TUniLab::Call(&TUniLabExports::cbAIn, 0, 0, BIP5VOLTS, &count), std::optional<Integer>(0));
    EXPECT_EQ(count, 77);
}

// Without a library the unloader does nothing; with one it frees it, a later
// load binds it again, and the program's end releases that one too.
TEST_F(UniLabTest, FreeUniLabDllFreesABoundLibraryOnly)
{
    UseEmptyFolder();
    FreeUniLabDll();
    EXPECT_FALSE(UniLabLoaded());
    EXPECT_FALSE(LoadUniLabDll());

    UseFake("cbw32");
    ASSERT_TRUE(LoadUniLabDll());
    EXPECT_TRUE(FakeLoaded());
    FreeUniLabDll();
    EXPECT_FALSE(UniLabLoaded());
    EXPECT_FALSE(FakeLoaded());
    EXPECT_EQ(TUniLab::Entries().cbAIn, nullptr);
    FreeUniLabDll();
    EXPECT_FALSE(UniLabLoaded());

    ASSERT_TRUE(LoadUniLabDll());
    ReleaseVendorLibraries();
    EXPECT_FALSE(UniLabLoaded());
    EXPECT_FALSE(FakeLoaded());
}

// Without the library: placed without a word; its settings warn and cancel
// without a dialog; each start warns once and the run goes on with the
// input at its start value. Once the library is there, the settings open
// and the steps read the box.
TEST_F(UniLabTest, ABoxWithoutItsLibraryIsPlacedSilentlyAndWarnsAtItsSettingsAndEachStart)
{
    UseEmptyFolder();
    TModalHook warnings(std::vector<TModalAnswer>{});
    TFormHook forms(std::vector<TFormHook::TAction>{});
    TUniLabTestBox& box = Place();
    EXPECT_TRUE(warnings.Requests().empty());

    EXPECT_EQ(hardware_->EditProperties(), mrCancel);
    ASSERT_EQ(warnings.Requests().size(), 1u);
    EXPECT_EQ(warnings.Requests()[0].Caption, "Testbox");
    EXPECT_EQ(warnings.Requests()[0].Flags, MB_OK | MB_ICONWARNING);
    EXPECT_TRUE(forms.Shown().empty());

    Run(3);
    EXPECT_EQ(warnings.Requests().size(), 2u);
    EXPECT_EQ(box.Input().Value, 0.0L);
    Run(3);
    EXPECT_EQ(warnings.Requests().size(), 3u);

    UseFake("cbw32");
    hardware_->EditProperties();
    EXPECT_EQ(forms.Shown().size(), 1u);
    ASSERT_TRUE(UniLabLoaded());
    FakeVendorStateOf<TUniLab>()->Replies["cbAIn.count"] = {1000, 2000};
    Run(2);
    EXPECT_EQ(warnings.Requests().size(), 3u);
    EXPECT_EQ(box.Input().Value, 2000.0L);
}

} // namespace

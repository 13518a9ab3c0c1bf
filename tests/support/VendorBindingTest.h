// The cases every binding of a shared vendor library meets, over the fake of
// its library (zk_fake_vendor_library: FakeLibraryFolder(Fake)). A
// binding is described by a type:
//   using Library = TUniLab; using Exports = TUniLabExports;
//   static constexpr const char* Fake = "cbw32";      // the fake's folder
//   static bool Load(); static bool Loaded();         // the binding's loader and flag
//   static void CallEach();    // every entry once in the list's order: UNILAB_EXPORTS(ZK_CALL_WITH_DEFAULTS)
//   static void Exchange(TFakeVendorState& fake);     // the drivers' calls, checked against the fake
// One test source per test folder instantiates the cases for its bindings:
//   INSTANTIATE_TYPED_TEST_SUITE_P(Daq, VendorBindingTest, ::testing::Types<...>);
#pragma once

#include "platform/Paths.h"
#include "platform/VendorLibraries.h"
#include "support/DriverBench.h"
#include "support/FakeVendorState.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

// Calls an entry with value-initialised arguments (pointers null).
template <class R, class... P>
void CallWithDefaults(R (*entry)(P...))
{
    entry(P{}...);
}
#define ZK_CALL_WITH_DEFAULTS(name, result, arguments) CallWithDefaults(Library::Entries().name);

template <class Binding>
class VendorBindingTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        ReleaseVendorLibraries();
        SetProgramFolder("");
    }
    void UseEmptyFolder() { SetProgramFolder(empty_.path().toStdString() + "/"); }
    static void UseFake() { SetProgramFolder(FakeLibraryFolder(Binding::Fake)); }
    // The loaded fake with an empty log.
    static TFakeVendorState& LoadFake()
    {
        UseFake();
        EXPECT_TRUE(Binding::Load());
        TFakeVendorState* fake = FakeVendorStateOf<typename Binding::Library>();
        if (!fake)
            throw std::runtime_error("the fake library is not loaded");
        fake->Clear();
        return *fake;
    }

private:
    QTemporaryDir empty_;
};
TYPED_TEST_SUITE_P(VendorBindingTest);

// Not bound while the file is missing, bound by the next call that finds it,
// and bound once: a later call keeps the library, even when the file is gone.
TYPED_TEST_P(VendorBindingTest, BoundByTheFirstCallThatFindsTheLibraryAndOnlyOnce)
{
    using B = TypeParam;
    this->UseEmptyFolder();
    EXPECT_FALSE(B::Load());
    EXPECT_FALSE(B::Loaded());
    EXPECT_EQ(B::Library::Handle(), nullptr);
    this->UseFake();
    ASSERT_TRUE(B::Load());
    EXPECT_TRUE(B::Loaded());
    void* const handle = B::Library::Handle();
    this->UseEmptyFolder();
    EXPECT_TRUE(B::Load());
    EXPECT_EQ(B::Library::Handle(), handle);
    ReleaseVendorLibraries();
    EXPECT_FALSE(B::Loaded());
}

// Each entry of the list reaches the export of its own name.
TYPED_TEST_P(VendorBindingTest, EveryEntryReachesTheExportOfItsName)
{
    using B = TypeParam;
    TFakeVendorState& fake = this->LoadFake();
    B::CallEach();
    typename B::Exports exports;
    const auto table = exports.Table();
    ASSERT_EQ(fake.Calls.size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(fake.Calls[i].rfind(std::string(table[i].Name) + "(", 0), 0u) << fake.Calls[i];
}

// The calls the drivers make pass their arguments and take back what the
// library answers.
TYPED_TEST_P(VendorBindingTest, TheDriversCallsPassTheirArgumentsAndTakeTheAnswers)
{
    TypeParam::Exchange(this->LoadFake());
}

REGISTER_TYPED_TEST_SUITE_P(VendorBindingTest, BoundByTheFirstCallThatFindsTheLibraryAndOnlyOnce,
                            EveryEntryReachesTheExportOfItsName, TheDriversCallsPassTheirArgumentsAndTakeTheAnswers);

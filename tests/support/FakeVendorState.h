// The test's side of a fake vendor library: its call log and scripted
// replies, reached through the library the binding loaded.
#pragma once

#include "fakes/FakeVendorLibrary.h"
#include "platform/VendorLibraries.h"

// The state of the fake behind a bound library; nullptr when it is not loaded
// or is no fake.
template <class Library>
TFakeVendorState* FakeVendorStateOf()
{
    using TGetState = TFakeVendorState* (*)();
    auto* get = reinterpret_cast<TGetState>(LibraryExport(Library::Handle(), "FakeVendorState"));
    return get ? get() : nullptr;
}

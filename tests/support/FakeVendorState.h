// The test's side of a fake vendor library or control: its call log and
// scripted replies, reached through the library the binding loaded.
#pragma once

#include "fakes/FakeActiveXControl.h"
#include "fakes/FakeVendorLibrary.h"
#include "platform/ActiveXControl.h"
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

// The state of the fake control plug-in of a class id; nullptr while it is not
// loaded (no control of it was created yet) or is no fake.
inline TFakeControlState* FakeControlStateOf(std::string_view classId)
{
    using TGetState = TFakeControlState* (*)();
    auto* get = reinterpret_cast<TGetState>(LibraryExport(ActiveXPlugin(classId), "FakeControlState"));
    return get ? get() : nullptr;
}

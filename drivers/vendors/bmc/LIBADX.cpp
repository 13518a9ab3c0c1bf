/*
 * Wraps the LIBADX control's numbered operations in typed calls and shares one control among the
 * holders of the same device name. A device calls TLibadxHold, which asks the single
 * TLibadxManager for the control; the manager counts holders, opens the device for the first and
 * closes it after the last. Ownership is shared, so a control closed early by ReleaseAll stays a
 * valid object until its holds let go. A hold must therefore check that the registry still lists
 * its own control before it gives back a count.
 */
#include "drivers/vendors/bmc/LIBADX.h"

#include "engine/Globals.h"
#include "platform/VendorLibraries.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The control's dispatch ids.
enum : Integer {
    LibadxOpen = 1,
    LibadxClose = 2,
    LibadxAnalogIn = 15,
    LibadxAnalogOut = 16,
    LibadxDigitalIn = 17,
    LibadxDigitalOut = 18,
    LibadxDigitalInLine = 19,
    LibadxDigitalOutLine = 20,
    LibadxDigitalDirection = 21,
};

std::unique_ptr<TLibadxManager>& TheLibadxManager()
{
    // Made inside the function, so it exists whenever it is first asked for, even while other
    // file-level objects are still being initialised.
    static std::unique_ptr<TLibadxManager> manager;
    return manager;
}

void ReleaseLibadxControls()
{
    // Tests the pointer itself instead of calling LibadxManager(), which would create a registry
    // just to empty it.
    if (TheLibadxManager())
        TheLibadxManager()->ReleaseAll();
}

// A test starts without controls of an earlier one.
const bool LibadxResetAdded = AddGlobalsReset(&ReleaseLibadxControls);

} // namespace

// ---- TLIBADX

TLIBADX::TLIBADX(std::unique_ptr<TActiveXControl> control) : control_(std::move(control)) {}

TLIBADX::~TLIBADX() = default;

std::unique_ptr<TLIBADX> TLIBADX::Create()
{
    std::unique_ptr<TActiveXControl> control = TActiveXControl::Create(ClassId);
    if (!control)
        return nullptr;
    // The constructor is private, which std::make_unique cannot reach, hence the plain new.
    return std::unique_ptr<TLIBADX>(new TLIBADX(std::move(control)));
}

bool TLIBADX::Open(const AnsiString& deviceName)
{
    // A failed call and an answer that does not convert to bool both count as not opened.
    return control_->Call(LibadxOpen, OleStr(deviceName)).As<bool>().value_or(false);
}

void TLIBADX::Close()
{
    control_->Call(LibadxClose);
}

std::optional<float> TLIBADX::AnalogIn(Integer index, Integer range)
{
    // A value that is no number is no reading.
    const std::optional<float> value = control_->Get(LibadxAnalogIn, index, range).As<float>();
    return value && std::isfinite(*value) ? value : std::nullopt;
}

bool TLIBADX::AnalogOut(Integer index, Integer range, float value)
{
    return control_->Put(LibadxAnalogOut, index, range, value).Ok;
}

std::optional<Integer> TLIBADX::DigitalIn(Integer index)
{
    return control_->Get(LibadxDigitalIn, index).As<Integer>();
}

bool TLIBADX::DigitalOut(Integer index, Integer value)
{
    return control_->Put(LibadxDigitalOut, index, value).Ok;
}

std::optional<bool> TLIBADX::DigitalInLine(Integer index, Integer line)
{
    return control_->Get(LibadxDigitalInLine, index, line).As<bool>();
}

bool TLIBADX::DigitalOutLine(Integer index, Integer line, bool value)
{
    return control_->Put(LibadxDigitalOutLine, index, line, value).Ok;
}

bool TLIBADX::DigitalDirection(Integer index, Integer value)
{
    return control_->Put(LibadxDigitalDirection, index, value).Ok;
}

// ---- TLibadxManager

std::shared_ptr<TLIBADX> TLibadxManager::Acquire(const AnsiString& name)
{
    const auto held = std::find_if(entries_.begin(), entries_.end(), [&](const TLibadxDevice& e) { return e.Name == name; });
    if (held != entries_.end()) {
        ++held->RefCount;
        return held->Control;
    }
    // Closed with the vendor libraries at the end, ahead of the plug-in
    // released with them (added first when this is the first control).
    AddVendorLibrary(&ReleaseLibadxControls);
    std::shared_ptr<TLIBADX> control = TLIBADX::Create();
    if (!control)
        return nullptr;
    // The entry is listed with one holder before the device is opened, and it stays even when Open
    // returns false. Later holders of the name then share this control without another attempt to
    // open it.
    entries_.push_back({name, 1, control});
    control->Open(name);
    return control;
}

void TLibadxManager::Release(const AnsiString& name)
{
    const auto held = std::find_if(entries_.begin(), entries_.end(), [&](const TLibadxDevice& e) { return e.Name == name; });
    // With two holders the first release goes from 2 to 1 and returns here; the second reaches 0
    // and goes on to close the control.
    if (held == entries_.end() || --held->RefCount > 0)
        return;
    // Taken out of the entry before the erase, which would otherwise drop the registry's reference
    // before Close is called.
    const std::shared_ptr<TLIBADX> control = std::move(held->Control);
    entries_.erase(held);
    control->Close();
}

void TLibadxManager::ReleaseAll()
{
    // The list is emptied before the first Close, so a lookup made while the controls are closing
    // finds no entry that is about to go.
    std::vector<TLibadxDevice> entries = std::move(entries_);
    entries_.clear();
    for (TLibadxDevice& entry : entries)
        entry.Control->Close();
}

TLibadxManager& LibadxManager()
{
    auto& manager = TheLibadxManager();
    if (!manager)
        manager = std::make_unique<TLibadxManager>();
    return *manager;
}

// ---- TLibadxHold

TLIBADX* TLibadxHold::Acquire(const AnsiString& name)
{
    // The old hold goes first, even for the same name: a sole holder that acquires its name again
    // closes the device and opens it anew.
    Release();
    control_ = LibadxManager().Acquire(name);
    if (control_)
        name_ = name;
    return control_.get();
}

void TLibadxHold::Release()
{
    if (!control_)
        return;
    // After the controls were closed at the end (or a test's reset) the name
    // may belong to a control someone else acquired since: not ours to count.
    const auto& entries = LibadxManager().Entries();
    // Needs control_ for the comparison, so it is worked out before the reset below. A matching
    // name alone is not enough.
    const bool ours = std::any_of(entries.begin(), entries.end(),
                                  [&](const TLibadxDevice& e) { return e.Name == name_ && e.Control == control_; });
    control_.reset();
    if (ours)
        LibadxManager().Release(name_);
}

// BMC's LIBADX control, which reaches a device of the LIBADX generation by a
// device-name text, and the registry that shares one control per name: a
// device must be opened once however many components drive it.
#pragma once

#include "platform/ActiveXControl.h"
#include "platform/SysTypes.h"

#include <memory>
#include <optional>
#include <vector>

// The control's operations by dispatch id. A failed call (no such id, the
// control's error, an answer of another type, an analogue value that is not
// finite) gives nothing or false.
class TLIBADX {
public:
    static constexpr const char* ClassId = "{85D570E9-3167-46DC-B6DE-116150A92B8D}";

    // nullptr when the control is not installed or refuses to be created.
    static std::unique_ptr<TLIBADX> Create();
    ~TLIBADX();

    bool Open(const AnsiString& deviceName);   // true: opened
    void Close();
    std::optional<float> AnalogIn(Integer index, Integer range);
    bool AnalogOut(Integer index, Integer range, float value);
    std::optional<Integer> DigitalIn(Integer index);
    bool DigitalOut(Integer index, Integer value);
    std::optional<bool> DigitalInLine(Integer index, Integer line);
    bool DigitalOutLine(Integer index, Integer line, bool value);
    bool DigitalDirection(Integer index, Integer value);

private:
    explicit TLIBADX(std::unique_ptr<TActiveXControl> control);
    std::unique_ptr<TActiveXControl> control_;
};

// One shared control: its device name (compared exactly) and its holders.
struct TLibadxDevice {
    AnsiString Name;
    Integer RefCount = 0;
    std::shared_ptr<TLIBADX> Control;
};

class TLibadxManager {
public:
    // The control shared under the name, one holder more; a new name gets a
    // control created and opened once with it (whatever the open answers).
    // nullptr when the control cannot be created: then no entry is kept, so a
    // control installed later is found at the next start.
    std::shared_ptr<TLIBADX> Acquire(const AnsiString& name);
    // One holder less; the last one closes the control and drops the entry.
    // A name without an entry does nothing.
    void Release(const AnsiString& name);
    // Closes every control and forgets the entries (the end of the program).
    void ReleaseAll();
    const std::vector<TLibadxDevice>& Entries() const { return entries_; }

private:
    std::vector<TLibadxDevice> entries_;   // in the order the names were first acquired
};

// The one registry of the program, made on first use. Its controls are closed
// with the vendor libraries at the end (and between tests).
TLibadxManager& LibadxManager();

// A device's hold on a shared control from its start to its stop: released
// under the name it was acquired with, and at the latest when the device goes.
class TLibadxHold {
public:
    TLibadxHold() = default;
    ~TLibadxHold() { Release(); }
    TLibadxHold(const TLibadxHold&) = delete;
    TLibadxHold& operator=(const TLibadxHold&) = delete;

    // Releases a control held before; the new one may be none.
    TLIBADX* Acquire(const AnsiString& name);
    void Release();
    TLIBADX* Control() const { return control_.get(); }

private:
    AnsiString name_;
    std::shared_ptr<TLIBADX> control_;
};

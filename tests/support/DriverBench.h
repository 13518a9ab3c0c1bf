// The driver bench: one device of a registered class as the program holds it
// (inside a hardware component), with what every driver test needs around it:
// its fake vendor library as the program folder's, the settings page filled
// and read back row by row, OK and Cancel, the record through the object
// stream, a run (start, steps, stop) on a fake clock whose idle step counts
// and shows a wait never re-enters the waiting device, and every message box
// answered and kept. Its end resets the globals (vendor libraries included).
//
//   TDriverBench bench("TQuancom_USBREL8", "QLIB32");
//   bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.Set("Typ", 3); });
//   bench.Start();
//   bench.Fake<TQLib>().CallsOf("QAPIExtOpenCard");   // {"QAPIExtOpenCard(68,0)"}
//   bench.Stop();
#pragma once

#include <chrono>

#include "engine/Globals.h"
#include "engine/Platine.h"
#include "hardware/framework/BT_Hardware.h"
#include "hardware/framework/IO_Interface.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "support/DeviceRecord.h"
#include "support/FakeVendorState.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TDefault_Dlg;
class TFakePortSpaceScope;
class TProp;

// The folder of a fake vendor library (zk_fake_vendor_library <name>), with a
// trailing "/": the program folder of the tests that load it. EveryFakeLibrary
// names a folder of this process with links to every fake library and
// control (the first of each file name, variants without an export last):
// a program folder where any device class finds its library.
inline constexpr const char* EveryFakeLibrary = "*";
std::string FakeLibraryFolder(const char* name);

// The component input that feeds the device pin of that short name; none
// where no input does.
std::optional<Integer> FindInput(TIOInterface& device, std::string_view shortName);
// The component input of the device pin of that short name, or of that port
// and pin index: a pin no input feeds fails the running test, and input 0 is
// given.
Integer InputNamed(TIOInterface& device, std::string_view shortName);
Integer InputOfPin(TIOInterface& device, Integer port, Integer pin);
// With ZK_LOOK_DIR set, pictures to look at: the open settings page as
// "<name>-dialog-<language>.png" and the component's symbol as
// "<name>-symbol-<language>.png" in that folder; nothing otherwise.
void LookAtSettings(TDefault_Dlg& dialog, const AnsiString& name);
void LookAtSymbol(TBTHardware& hardware, const AnsiString& name);

// One row of the settings page as it stands: its caption and kind, a combo's
// items, a spin's bounds, the editor's value and the value of the variable
// the row is bound to (OK writes the first into the second).
struct TSettingsRow {
    enum class TKind { Heading, Combo, Spin, Edit, Check, Other };

    AnsiString Caption;
    TKind Kind = TKind::Other;
    std::vector<AnsiString> Items;
    Integer Min = 0;
    Integer Max = 0;
    Integer Value = 0;     // combo index, spin value, check 0/1
    Integer Bound = 0;
    AnsiString Text;       // an edit row's text, bound text in BoundText
    AnsiString BoundText;
};

// The open settings page: its rows read back, editor values set by caption.
class TSettingsPage {
public:
    explicit TSettingsPage(TDefault_Dlg& dialog) : dialog_(dialog) {}

    std::vector<TSettingsRow> Rows() const;
    std::vector<AnsiString> Captions() const;
    // A combo's index, a spin's value or a check's state (0/1) by the row's
    // caption; a missing row fails the test.
    void Set(const AnsiString& caption, Integer value);
    void SetText(const AnsiString& caption, const AnsiString& text);
    TDefault_Dlg& Dialog() const { return dialog_; }

private:
    TProp* Find(const AnsiString& caption) const;
    TDefault_Dlg& dialog_;
};

class TDriverBench {
public:
    enum TButton { Ok, Cancel };

    // Registers the rows' classes (with the hardware component).
    static void RegisterRows(const std::vector<const TDeviceRow*>& rows);

    // fakeLibraries: the folder of tests/fakes' vendor library the program
    // folder becomes ("QLIB32"), before the device is made; nullptr: a
    // program folder without any library.
    explicit TDriverBench(const char* deviceClass, const char* fakeLibraries = nullptr);
    ~TDriverBench();
    TDriverBench(const TDriverBench&) = delete;
    TDriverBench& operator=(const TDriverBench&) = delete;

    TBTHardware& Hardware() const { return *hardware_; }
    TIOInterface& Device() const { return *hardware_->Device(); }
    template <class D>
    D& DeviceAs() const
    {
        return dynamic_cast<D&>(Device());
    }

    // ---- Fake vendor libraries
    // The call log and scripted replies of a bound fake library (a test that
    // asks while the library is not bound fails).
    template <class Library>
    TFakeVendorState& Fake() const
    {
        TFakeVendorState* state = FakeVendorStateOf<Library>();
        if (!state)
            ADD_FAILURE() << "the fake library is not bound";
        static TFakeVendorState none;
        return state ? *state : none;
    }
    // The call log and scripted replies of a fake control (a test that asks
    // before one was made fails).
    static TFakeControlState& Control(const char* classId);
    // Replies of one export in order: short counts, error codes, values out
    // of range; the fake's own answer once they are used up.
    template <class Library>
    void Script(const std::string& exportName, std::initializer_list<std::int64_t> replies) const
    {
        auto& queue = Fake<Library>().Replies[exportName];
        queue.insert(queue.end(), replies.begin(), replies.end());
    }

    // ---- Settings
    // Opens the settings as the hardware component does; fill sees the page
    // (its rows are kept in LastRows) before OK or Cancel is pressed. Returns
    // the component's result; no page shown: LastRows stays empty.
    Integer Settings(TButton button, const std::function<void(TSettingsPage&)>& fill = {});
    // Cancel after fill leaves the device's record as it was, byte for byte.
    ::testing::AssertionResult CancelRestores(const std::function<void(TSettingsPage&)>& fill);
    std::vector<TSettingsRow> LastRows;
    // Whether the last OK left the page open (a row refused its text, which
    // the last box names); the page was cancelled then.
    bool StayedOpen = false;

    // ---- Record
    std::vector<Byte> Record() const;   // the device's record
    void ReadRecord(const std::vector<Byte>& bytes) const;
    // Reads a component record into the hardware component as a project file
    // does: a new device of the stored class reads its record.
    void ReadComponentRecord(const std::vector<Byte>& bytes) const;
    // A fresh device of the class reads the record and writes the same bytes.
    ::testing::AssertionResult RecordReadsBack() const;
    // The hardware component's record as a project stores it.
    std::vector<Byte> ComponentRecord() const;
    // The input of the device-record fuzz target for this component.
    std::vector<Byte> FuzzSeed() const;

    // ---- Run
    // The logic level of the component's input i in the steps to come; every
    // input is low until set.
    void SetInput(Integer i, bool high);
    // A value at the component's input i in the steps to come, as a wire from
    // another component brings it (a gain, a PWM value); SetInput undoes it.
    void SetInputValue(Integer i, Extended value);
    // A text at the component's input i, as a wire from a text output brings it.
    void SetInputText(Integer i, const AnsiString& text);
    // Start as the board does: the device's idle step is the bench's.
    void Start();
    // A step of the component (its inputs into the device, the transfer, its
    // outputs) after 1 ms on the clock.
    void Step(Integer steps = 1);
    void Stop();
    TFakeClock& Clock() { return clock_; }
    // Each idle step moves the clock 1 ms, steps the component again (nested,
    // as the board does) and counts it; a transfer made inside it counts as a
    // re-entry: the fake's log grew while the device waited.
    Integer IdleSteps = 0;
    Integer Reentries = 0;
    // The log a re-entry is seen in (the test's fake: &Fake<TLibrary>(), or
    // a control's FakeControlStateOf(classId)).
    TFakeCallLog* Watched = nullptr;
    // Real time each idle step lets pass, for a peer on a thread of its own
    // (a socket's): the fake clock alone would give its answer time in
    // microseconds of the machine's. New benches take PeerIdleRealTime,
    // which a fixture of such peers sets.
    std::chrono::microseconds IdleRealTime = PeerIdleRealTime;
    static inline std::chrono::microseconds PeerIdleRealTime{0};

    // ---- Message boxes: answered with OK, never shown
    std::vector<AnsiString> Boxes() const;
    // The boxes' captions, in the same order.
    std::vector<AnsiString> BoxCaptions() const;
    // Driver-missing warnings shown for the device name.
    Integer DriverMissing(const AnsiString& deviceName) const;

private:
    void Idle();
    // The component's step with the inputs at the levels set.
    void Calculate();

    QTemporaryDir emptyFolder_;
    TFakeClock clock_;
    TScopedClock clockScope_{clock_};
    TModalHook boxes_{[](const TModalRequest&) { return TModalAnswer::Button(IDOK); }};
    // The outputs that drive inputs set to a value; they outlive the component.
    std::map<Integer, std::unique_ptr<TBauteilPin>> sources_;
    std::unique_ptr<TBTHardware> hardware_;
    std::vector<bool> inputs_;
};

// A board of hardware components, each holding a device on its fake vendor
// library, prepared for a run the way the program runs it (the idle step of
// every device is the board's step; waits do not sleep): the board of the
// drivers' step benchmark and of its allocation check.
class TDriverBoard {
public:
    struct TKind {
        const char* DeviceClass;
        const char* FakeLibrary;   // its folder in the fakes' build folder
        // The control a device creates at its start: its plug-in is loaded
        // from the folder when the device is placed, as an installed one is.
        const char* ClassId = nullptr;
        // A card on direct port I/O at this base address: the board runs it
        // on a simulated port space of its own (which keeps no log).
        Integer Address = 0;
    };
    // The drivers placed on the board, in turn.
    static const std::vector<TKind>& Kinds();
    // Cards on direct port I/O (their classes registered by the caller).
    static const std::vector<TKind>& PortCardKinds();

    // count components; without devices: the same components and pins
    // without their device, whose step then returns at once.
    TDriverBoard(Integer count, bool withDevices, const std::vector<TKind>& kinds = Kinds());
    ~TDriverBoard();
    TDriverBoard(const TDriverBoard&) = delete;
    TDriverBoard& operator=(const TDriverBoard&) = delete;

    TPlatine& Board() { return *board_; }

private:
    std::unique_ptr<TFakePortSpaceScope> ports_;
    std::unique_ptr<TPlatine> board_;
};

// The device-record fuzz target's seed of every row's class
// (tests/fuzz/corpus/deviceRecord/<class>) equals what the bench writes;
// ZK_WRITE_CORPUS=1 writes them instead.
void CheckDeviceRecordSeeds(const std::vector<const TDeviceRow*>& rows);
// Each seed (its path under tests/fuzz/corpus/, its bytes) is in the source
// tree's corpus as given; ZK_WRITE_CORPUS=1 writes them instead.
void CheckFuzzSeeds(const std::vector<std::pair<std::string, std::string>>& seeds);
// With ZK_LOOK_DIR set: every row's settings page and symbol in German,
// English and French as pictures in that folder (a fresh device each, over
// the fake library of that name where one is given: a device whose library
// is missing may show no page). False without ZK_LOOK_DIR.
bool LookAtRows(const std::vector<const TDeviceRow*>& rows, const char* fakeLibrary = nullptr);

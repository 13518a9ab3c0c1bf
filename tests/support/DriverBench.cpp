/*
 * Drives a single device class, or a board holding many, as the program would: it creates devices
 * by class name, works their settings dialog, streams their records and runs their calculation on
 * a fake clock. A bench sets the program folder before it creates its device, and at its end stops
 * a running device, frees it and only then resets the globals. Settings work inside a form hook,
 * through a page that finds rows by caption. Stepping and a driver's idle waits both advance the
 * clock by one millisecond and then calculate, with the inputs wired anew from the stored levels
 * and sources. The last functions write fresh records as fuzz seeds or compare them with the
 * stored ones.
 */
#include "support/DriverBench.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/ModalForm.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/Language.h"
#include "engine/Platine.h"
#include "fakes/FakePortSpace.h"
#include "hardware/framework/DLG_PinPort.h"
#include "platform/Canvas.h"
#include "platform/ActiveXControl.h"
#include "platform/AnsiText.h"
#include "platform/ClassRegistry.h"
#include "platform/FileHeader.h"
#include "platform/Paths.h"
#include "platform/Stream.h"
#include "ui/controls/UCLSpinEdit.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QImage>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace {

// Value and Text come from the control, Bound and BoundText from the variable behind the row, so a
// test can tell a change still in the dialog from one already taken over. A row of none of these
// types keeps just its caption.
TSettingsRow ReadRow(const TProp& prop)
{
    TSettingsRow row;
    row.Caption = prop.Caption;
    if (prop.IsHeading()) {
        row.Kind = TSettingsRow::TKind::Heading;
    } else if (const auto* combo = dynamic_cast<const TComboProp*>(&prop)) {
        row.Kind = TSettingsRow::TKind::Combo;
        const QComboBox& box = *combo->Ed().Combo;
        for (int i = 0; i < box.count(); ++i)
            row.Items.push_back(QStringToAnsi(box.itemText(i)));
        // With nothing selected the index is -1.
        row.Value = box.currentIndex();
        row.Bound = *combo->Value;
    } else if (const auto* spin = dynamic_cast<const TSpinProp*>(&prop)) {
        row.Kind = TSettingsRow::TKind::Spin;
        TUCLSpinEdit& edit = *spin->Ed().Spin;
        row.Min = edit.MinValue();
        row.Max = edit.MaxValue();
        row.Value = edit.Value();
        row.Bound = *spin->Value;
    } else if (const auto* check = dynamic_cast<const TCheckProp*>(&prop)) {
        row.Kind = TSettingsRow::TKind::Check;
        row.Value = check->Ed().Check->isChecked() ? 1 : 0;
        row.Bound = *check->Value ? 1 : 0;
    } else if (const auto* edit = dynamic_cast<const TEditProp*>(&prop)) {
        row.Kind = TSettingsRow::TKind::Edit;
        row.Text = QStringToAnsi(edit->Ed().Edit->text());
        row.BoundText = *edit->Value;
    }
    return row;
}

} // namespace

// The lowest index wins when several inputs share a short name. Nothing is reported for an unknown
// one, so a test can ask whether an input exists.
std::optional<Integer> FindInput(TIOInterface& device, std::string_view shortName)
{
    for (Integer i = 0; i < device.InputCount; ++i)
        if (device.getInputShortName(i) == shortName)
            return i;
    return std::nullopt;
}

// The failure does not end the test: the caller goes on with input 0, so what fails after this
// message may only follow from it.
Integer InputNamed(TIOInterface& device, std::string_view shortName)
{
    if (const auto input = FindInput(device, shortName))
        return *input;
    ADD_FAILURE() << "no input feeds " << shortName;
    return 0;
}

// Finds an input by its place on a port instead of its name. The inputs' pins are taken to be the
// first InputCount entries of Pins.
Integer InputOfPin(TIOInterface& device, Integer port, Integer pin)
{
    for (Integer i = 0; i < device.InputCount; ++i)
        if (device.Pins[std::size_t(i)]->PortIndex == port && device.Pins[std::size_t(i)]->PinIndex == pin)
            return i;
    ADD_FAILURE() << "no input feeds port " << port << " pin " << pin;
    return 0;
}

// The path ends in a slash, so callers can append a file name or hand it on as the program folder.
std::string FakeLibraryFolder(const char* name)
{
    // The joint folder is made on the first call and shared until the process ends; its static
    // QTemporaryDir then removes it. A file that one test writes there is seen by the next.
    if (std::string_view(name) == EveryFakeLibrary) {
        static const QTemporaryDir every;
        static const bool linked = [] {
            QStringList folders = QDir(ZK_FAKE_LIBRARIES).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
            // Variants that hide an export or rename one come after the whole fakes.
            std::stable_partition(folders.begin(), folders.end(), [](const QString& folder) {
                // True puts a folder in front. The partition is stable, so the order by name holds
                // within both groups.
                return !folder.contains("Without") && !folder.contains("OtherNames");
            });
            // QFile::link fails when the name is taken, so the first folder with a given file name
            // supplies it. That is why the order of the folders matters.
            for (const QString& folder : folders) {
                const QDir dir(QString(ZK_FAKE_LIBRARIES) + "/" + folder);
                for (const QFileInfo& file : dir.entryInfoList({"*.so"}, QDir::Files | QDir::System))
                    QFile::link(file.absoluteFilePath(), every.filePath(file.fileName()));
            }
            return true;
        }();
        // The variable exists only for its initialiser, which runs once; this use keeps the
        // compiler from calling it unused.
        static_cast<void>(linked);
        return QStringToAnsi(every.path()) + "/";
    }
    return std::string(ZK_FAKE_LIBRARIES) + "/" + name + "/";
}

namespace {

// An empty result means that no pictures are wanted, and the callers then draw nothing. With the
// folder "look", the name TK8055, "dialog" and language 1 it gives look/TK8055-dialog-1.png.
QString LookFile(const AnsiString& name, const char* what)
{
    const QString look = qEnvironmentVariable("ZK_LOOK_DIR");
    if (look.isEmpty())
        return {};
    return look + "/" + AnsiToQString(name) + "-" + what + "-" + QString::number(LanguageIndex) + ".png";
}

} // namespace

void LookAtSettings(TDefault_Dlg& dialog, const AnsiString& name)
{
    const QString file = LookFile(name, "dialog");
    if (file.isEmpty())
        return;
    // Lets pending layout and paint events run first, so the picture shows the dialog as laid out.
    QCoreApplication::processEvents();
    dialog.grab().save(file);
}

void LookAtSymbol(TBTHardware& hardware, const AnsiString& name)
{
    const QString file = LookFile(name, "symbol");
    if (file.isEmpty())
        return;
    // The symbol is moved for the picture alone; its place is kept here and put back at the end.
    const Integer x = hardware.X;
    const Integer y = hardware.Y;
    hardware.X = 400;
    hardware.Y = 300;
    hardware.LayoutPins();
    TPlatine board;
    board.Zoom = 254.0 / 16 / 2;
    const TRect bounds = hardware.GetBounds();
    // The picture starts at the origin, not at the symbol: a right edge at 600 gives 600 / 2 + 60
    // = 360 pixels of width.
    QImage image(bounds.Right / 2 + 60, bounds.Bottom / 2 + 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    board.PrepareCanvas(canvas);
    hardware.Draw(canvas);
    image.save(file);
    hardware.X = x;
    hardware.Y = y;
    // Pins are laid out again after the move back, or they would stay where the picture had them.
    hardware.LayoutPins();
}

// ---- TSettingsPage

std::vector<TSettingsRow> TSettingsPage::Rows() const
{
    // A snapshot: changes made on the page later need another call.
    std::vector<TSettingsRow> rows;
    for (const auto& prop : dialog_.Props->Rows)
        rows.push_back(ReadRow(*prop));
    return rows;
}

std::vector<AnsiString> TSettingsPage::Captions() const
{
    std::vector<AnsiString> captions;
    for (const auto& prop : dialog_.Props->Rows)
        captions.push_back(prop->Caption);
    return captions;
}

// Gives the first row with that caption. The null for an unknown one is passed on by the callers'
// dynamic_cast, which yields null for null.
TProp* TSettingsPage::Find(const AnsiString& caption) const
{
    for (const auto& prop : dialog_.Props->Rows)
        if (prop->Caption == caption)
            return prop.get();
    ADD_FAILURE() << "no settings row \"" << caption << "\"";
    return nullptr;
}

// Works the control and not the variable behind it, so a changed value sends the control's own
// signals. The number is an index for a combo box, the value for a spin box, and on or off for a
// check box. A caption not found falls through all branches, as Find has already reported it.
void TSettingsPage::Set(const AnsiString& caption, Integer value)
{
    TProp* prop = Find(caption);
    if (auto* combo = dynamic_cast<TComboProp*>(prop))
        combo->Ed().Combo->setCurrentIndex(value);
    else if (auto* spin = dynamic_cast<TSpinProp*>(prop))
        spin->Ed().Spin->SetValue(value);
    else if (auto* check = dynamic_cast<TCheckProp*>(prop))
        check->Ed().Check->setChecked(value != 0);
    else if (prop)
        ADD_FAILURE() << "settings row \"" << caption << "\" takes no number";
}

// QLineEdit's setText sends textChanged but not textEdited, which is kept for typing by the user.
void TSettingsPage::SetText(const AnsiString& caption, const AnsiString& text)
{
    if (auto* edit = dynamic_cast<TEditProp*>(Find(caption)))
        edit->Ed().Edit->setText(AnsiToQString(text));
    else
        ADD_FAILURE() << "settings row \"" << caption << "\" is no text row";
}

// ---- TDriverBench

void TDriverBench::RegisterRows(const std::vector<const TDeviceRow*>& rows)
{
    // Registration has to come before a bench is constructed, because the bench creates its device
    // from the class name alone.
    RegisterClass(TBTHardware::StaticClass());
    for (const TDeviceRow* row : rows)
        RegisterClass(row->Class);
}

TDriverBench::TDriverBench(const char* deviceClass, const char* fakeLibraries)
{
    // Waits run on the fake clock through the idle step, never asleep.
    SimSpeedFast = true;
    // As in the program: the end of a device's settings takes its handlers
    // out of the pin editor, so none outlives its device.
    if (!PinPortDialogLink().ClearHandlers)
        InstallPinPortDialogLink();
    // Set before the device is created, so that a driver looking for its library then finds the
    // fake. Without fakes the folder is the bench's own empty one.
    SetProgramFolder(fakeLibraries ? FakeLibraryFolder(fakeLibraries) : QStringToAnsi(emptyFolder_.path()) + "/");
    TPersistent* object = CreateObjectByName(deviceClass);
    auto* device = dynamic_cast<TIOInterface*>(object);
    if (!device) {
        // The destructor does not run when a constructor throws, so an object of another class is
        // freed here. Deleting null for an unknown name does nothing.
        delete object;
        throw std::logic_error(std::string("no device class ") + deviceClass);
    }
    // The bench keeps the component only and reaches the device through it.
    hardware_.reset(TBTHardware::CreateHolding(device));
}

// The order matters: stopping needs the device alive, and the globals are reset once nothing of
// the bench's hardware can use them. The check for a null device allows for a component whose
// driver was freed.
TDriverBench::~TDriverBench()
{
    if (hardware_->Device() && hardware_->Device()->Running)
        Stop();
    hardware_.reset();
    SetProgramFolder("");
    ResetGlobals();
    LanguageIndex = 0;
}

// For an unknown class the failure is recorded and a shared empty state returned, so the test can
// go on without a null reference. What is written to that state stays for later calls.
TFakeControlState& TDriverBench::Control(const char* classId)
{
    TFakeControlState* state = FakeControlStateOf(classId);
    if (!state)
        ADD_FAILURE() << "no control " << classId << " was made";
    static TFakeControlState none;
    return state ? *state : none;
}

// EditProperties opens the dialog modally and does not return until it closes, so all work on the
// page happens in the hook, called from within it. The hook must therefore exist before that call
// and live until it returns; its result is passed on.
Integer TDriverBench::Settings(TButton button, const std::function<void(TSettingsPage&)>& fill)
{
    LastRows.clear();
    StayedOpen = false;
    TFormHook hook({[&](TModalForm& form) {
        auto& dialog = static_cast<TDefault_Dlg&>(form);
        LookAtSettings(dialog, Device().ClassName());
        TSettingsPage page(dialog);
        // Read before the fill, so that the rows are known even when there is no fill, and again
        // after it to show what one setting did to the others.
        LastRows = page.Rows();
        if (fill) {
            fill(page);
            LastRows = page.Rows();
        }
        // A page the fill closed already is left as it closed.
        if (!dialog.isVisible())
            return;
        // A dialog still visible after OK has refused its input, which StayedOpen tells the test.
        // Cancel never sets it.
        QTest::mouseClick(button == Ok ? dialog.OKBtn : dialog.CancelBtn, Qt::LeftButton);
        StayedOpen = button == Ok && dialog.isVisible();
    }});
    LookAtSymbol(*hardware_, Device().ClassName());
    return hardware_->EditProperties();
}

::testing::AssertionResult TDriverBench::CancelRestores(const std::function<void(TSettingsPage&)>& fill)
{
    // Compares the bytes of the record, so a setting the record does not store can change without
    // being noticed here.
    const std::vector<Byte> before = Record();
    Settings(Cancel, fill);
    if (Record() == before)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "Cancel changed the device's record";
}

std::vector<Byte> TDriverBench::Record() const
{
    return DeviceRecord(Device());
}

void TDriverBench::ReadRecord(const std::vector<Byte>& bytes) const
{
    ReadDeviceRecord(Device(), bytes);
}

// Reads the whole component and not just its device, as ComponentRecord writes it. The bytes are
// taken to be in the layout of the current file version.
void TDriverBench::ReadComponentRecord(const std::vector<Byte>& bytes) const
{
    TMemoryStream stream(bytes);
    TReader reader(stream);
    hardware_->ReadData(stream, reader, Byte(FileVersion));
}

::testing::AssertionResult TDriverBench::RecordReadsBack() const
{
    // Writes, reads into a fresh device and writes again. Equal bytes show that reading loses
    // nothing that was written; a field that is never written is not covered.
    const std::vector<Byte> bytes = Record();
    std::unique_ptr<TPersistent> object(CreateObjectByName(Device().ClassName()));
    auto* copy = dynamic_cast<TIOInterface*>(object.get());
    if (!copy)
        return ::testing::AssertionFailure() << "no fresh device of " << Device().ClassName();
    TMemoryStream stream(bytes);
    {
        TReader reader(stream);
        copy->readFromStream(stream, reader);
    }
    if (DeviceRecord(*copy) != bytes)
        return ::testing::AssertionFailure() << "the record read back writes other bytes";
    return ::testing::AssertionSuccess();
}

std::vector<Byte> TDriverBench::ComponentRecord() const
{
    TMemoryStream stream;
    TWriter writer(stream);
    hardware_->WriteData(stream, writer);
    // The writer is still alive when the bytes are taken, so what it buffers must be flushed
    // first. DeviceRecord ends the writer's scope before it takes them.
    writer.FlushBuffer();
    return stream.Bytes();
}

// The component's record starts at offset 2. The version takes one byte, so the cast keeps only
// its low eight bits.
std::vector<Byte> TDriverBench::FuzzSeed() const
{
    // Selector 0: today's record with the device class; then the file version.
    std::vector<Byte> seed{0, Byte(FileVersion)};
    const std::vector<Byte> record = ComponentRecord();
    seed.insert(seed.end(), record.begin(), record.end());
    return seed;
}

// The idle handlers go to the device and to each of its ports before the reset, because a driver
// may already wait while it starts. They hold a pointer to the bench, which must outlive the
// device.
void TDriverBench::Start()
{
    IdleSteps = 0;
    Reentries = 0;
    TIOInterface& device = Device();
    const auto idle = [this] { Idle(); };
    device.OnIdle = idle;
    for (const auto& port : device.Ports)
        port->OnIdle = idle;
    hardware_->ResetForStart();
}

// Dropping the source lets the level count again after a value or text. Setting input 3 on an
// empty list adds inputs 0 to 2 as false, which Calculate treats like inputs never set. The change
// reaches the device at the next calculation.
void TDriverBench::SetInput(Integer i, bool high)
{
    if (i >= Integer(inputs_.size()))
        inputs_.resize(std::size_t(i) + 1);
    inputs_[std::size_t(i)] = high;
    sources_.erase(i);
}

// The pin is made once for each input and then reused. While it exists it takes precedence over a
// level given to SetInput.
void TDriverBench::SetInputValue(Integer i, Extended value)
{
    auto& source = sources_[i];
    if (!source)
        source = std::make_unique<TBauteilPin>();
    source->SetValue(value);
}

// Shares the input's pin with SetInputValue, so an input has one source at a time whichever of the
// two was called.
void TDriverBench::SetInputText(Integer i, const AnsiString& text)
{
    auto& source = sources_[i];
    if (!source)
        source = std::make_unique<TBauteilPin>();
    source->Name = "$";
    source->SetText(text);
}

// Time moves before each calculation: Step(5) calculates at 1, 2, 3, 4 and 5 ms from now, later if
// a driver's waits advance the clock in between.
void TDriverBench::Step(Integer steps)
{
    for (Integer i = 0; i < steps; ++i) {
        clock_.AdvanceMs(1);
        Calculate();
    }
}

void TDriverBench::Calculate()
{
    // An open input reads high; its inversion makes it low.
    for (Integer i = 0; i < hardware_->InputCount; ++i) {
        const auto source = sources_.find(i);
        TBauteilPin& input = hardware_->Inputs[i];
        // Set before every calculation, so the device does not compute with a pin that SetInput
        // has erased.
        input.Source = source != sources_.end() ? source->second.get() : nullptr;
        // With a source the value passes unchanged. Without one, true leaves the open input high,
        // while false or an index beyond the list inverts it to low.
        input.Inverted = !input.Source && !(i < Integer(inputs_.size()) && inputs_[std::size_t(i)]);
    }
    hardware_->Calculate();
}

void TDriverBench::Stop()
{
    hardware_->SimulationStopped();
}

// Runs inside a driver's wait, often within a calculation that has not returned, so the
// calculation below is a nested one. If it adds calls to the watched log, the driver was entered
// again while waiting, and that counts as a reentry. Without the clock's advance a wait on the
// fake clock would not end.
void TDriverBench::Idle()
{
    ++IdleSteps;
    // Real time is spent only on request, for drivers that depend on other threads getting on.
    if (IdleRealTime.count() > 0)
        std::this_thread::sleep_for(IdleRealTime);
    clock_.AdvanceMs(1);
    const std::size_t before = Watched ? Watched->Calls.size() : 0;
    Calculate();
    if (Watched && Watched->Calls.size() != before)
        ++Reentries;
}

std::vector<AnsiString> TDriverBench::Boxes() const
{
    std::vector<AnsiString> texts;
    for (const TModalRequest& request : boxes_.Requests())
        texts.push_back(request.Text);
    return texts;
}

std::vector<AnsiString> TDriverBench::BoxCaptions() const
{
    std::vector<AnsiString> captions;
    for (const TModalRequest& request : boxes_.Requests())
        captions.push_back(request.Caption);
    return captions;
}

// Shows the warning once more under a probe that keeps its text and answers OK. The probe is gone
// before the count, which needs both the caption and that text to match, so the test holds in any
// language.
Integer TDriverBench::DriverMissing(const AnsiString& deviceName) const
{
    // The warning's own text in the current language, asked of it.
    AnsiString text;
    {
        TModalHook probe([&](const TModalRequest& request) {
            text = request.Text;
            return TModalAnswer::Button(IDOK);
        });
        ShowDriverMissing(deviceName);
    }
    return Integer(std::count_if(boxes_.Requests().begin(), boxes_.Requests().end(), [&](const TModalRequest& r) {
        return r.Caption == deviceName && r.Text == text;
    }));
}

// ---- TDriverBoard

const std::vector<TDriverBoard::TKind>& TDriverBoard::Kinds()
{
    // Entries without an address leave it zero, and the board then makes no port space for them.
    static const std::vector<TKind> kinds = {
        {"TQuancom_USBREL8", "QLIB32"},
        {"TME8100", "ME8100"},
        {"TBMC_LIBADX", "Libadx", "{85D570E9-3167-46DC-B6DE-116150A92B8D}"},
        {"TQUORIN_DAC", "CH341DLL"},
        {"TBMCMEMADDA", "MemADDAControl", "{5653F80C-009B-11D4-831F-00105A3831C1}"},
        {"TK8055", "K8055D"},
    };
    return kinds;
}

const std::vector<TDriverBoard::TKind>& TDriverBoard::PortCardKinds()
{
    // These have an address in place of a library or control, which makes the board set up the
    // fake port space.
    static const std::vector<TKind> kinds = {
        {"T8255Interface", nullptr, nullptr, 0x300},    {"TPIO32", nullptr, nullptr, 0x310},
        {"TPCIAnalogkarte", nullptr, nullptr, 0xC000},  {"TPCIDigitalkarte", nullptr, nullptr, 0xC040},
        {"TAD12LC", nullptr, nullptr, 0x320},           {"TADGVT", nullptr, nullptr, 0x330},
        {"TOpto3", nullptr, nullptr, 0x340},            {"TCounter1", nullptr, nullptr, 0xC100},
        {"TDAC416", nullptr, nullptr, 0xC200},
        {"TSerai812", nullptr, nullptr, 0x3F8},
    };
    return kinds;
}

// Kinds are taken in turn: with six of them, devices 0 and 6 are of the same kind. The list must
// not be empty when count is above zero, since its size is the divisor.
TDriverBoard::TDriverBoard(Integer count, bool withDevices, const std::vector<TKind>& kinds)
    : board_(std::make_unique<TPlatine>())
{
    RegisterClass(TBTHardware::StaticClass());
    SimSpeedFast = true;
    if (std::any_of(kinds.begin(), kinds.end(), [](const TKind& kind) { return kind.Address != 0; })) {
        ports_ = std::make_unique<TFakePortSpaceScope>();
        ports_->Space().Logging = false;
    }
    for (Integer i = 0; i < count; ++i) {
        const TKind& kind = kinds[std::size_t(i) % kinds.size()];
        // A driver binds its library when it is made.
        SetProgramFolder(kind.FakeLibrary ? FakeLibraryFolder(kind.FakeLibrary) : std::string());
        auto* device = dynamic_cast<TIOInterface*>(CreateObjectByName(kind.DeviceClass));
        if (!device)
            throw std::logic_error(std::string("no device class ") + kind.DeviceClass);
        // The fake's state can be looked up once a control of the class was made, so one is
        // created before its logging is turned off.
        if (kind.ClassId) {
            TActiveXControl::Create(kind.ClassId);
            // A control called in every step would grow its log without end.
            if (TFakeControlState* state = FakeControlStateOf(kind.ClassId))
                state->Logging = false;
        }
        if (kind.Address) {
            // Assigned first, because updatePorts takes no argument and has to find the address in
            // the device.
            device->Address = kind.Address;
            device->updatePorts();
        }
        TBTHardware* hardware = TBTHardware::CreateHolding(device);
        // Ten to a row, 600 apart: device 23 is at X = 200 + 3 * 600 = 2000 and Y = 200 + 2 * 600
        // = 1400.
        hardware->X = 200 + i % 10 * 600;
        hardware->Y = 200 + i / 10 * 600;
        hardware->LayoutPins();
        hardware->Board = board_.get();
        board_->Objects.Append(hardware);
        board_->CreatePinStubs(hardware);
        hardware->SetNumber(i + 1);
        // Leaves the component on the board with its pins and number but without its device, so a
        // board can be run without drivers.
        if (!withDevices)
            hardware->FreeDriver();
    }
    SetProgramFolder("");
    board_->PrepareSimulation();
}

// The simulation stops while all objects are still there. Each object is then taken off the list
// before it is deleted, so the board never holds a freed one.
TDriverBoard::~TDriverBoard()
{
    board_->StopSimulation();
    while (!board_->Objects.empty()) {
        TBauteil* object = board_->Objects.back();
        board_->Objects.Detach(object);
        delete object;
    }
    board_.reset();
    ResetGlobals();
}

bool LookAtRows(const std::vector<const TDeviceRow*>& rows, const char* fakeLibrary)
{
    if (qEnvironmentVariable("ZK_LOOK_DIR").isEmpty())
        return false;
    for (const TDeviceRow* row : rows)
        for (const Byte language : {0, 1, 2}) {
            // Set in every round, before the bench is made: the bench's destructor puts the
            // language back to 0.
            LanguageIndex = language;
            TDriverBench bench(row->Class.Name, fakeLibrary);
            bench.Settings(TDriverBench::Cancel);
        }
    return true;
}

// ---- Fuzz seeds

void CheckDeviceRecordSeeds(const std::vector<const TDeviceRow*>& rows)
{
    std::vector<std::pair<std::string, std::string>> seeds;
    for (const TDeviceRow* row : rows) {
        // A bench of its own for each row, without fake libraries, so every seed is the record of
        // a fresh device and no state passes from one row to the next.
        TDriverBench bench(row->Class.Name);
        const std::vector<Byte> seed = bench.FuzzSeed();
        seeds.emplace_back(std::string("deviceRecord/") + row->Class.Name, std::string(seed.begin(), seed.end()));
    }
    CheckFuzzSeeds(seeds);
}

// Either writes the seeds or compares them, by the environment. A file that cannot be opened ends
// the loop, as ASSERT_TRUE returns from the function; a seed that differs is reported and the rest
// are still checked.
void CheckFuzzSeeds(const std::vector<std::pair<std::string, std::string>>& seeds)
{
    const bool write = qEnvironmentVariableIntValue("ZK_WRITE_CORPUS") == 1;
    for (const auto& [name, seed] : seeds) {
        SCOPED_TRACE(name);
        const QString path = QString(ZK_SOURCE_DIR "/tests/fuzz/corpus/") + QString::fromStdString(name);
        QFile file(path);
        if (write) {
            // The name holds a folder, as in deviceRecord/TK8055, and opening a file does not
            // create it.
            QDir().mkpath(QFileInfo(path).path());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(seed.data(), qint64(seed.size()));
            continue;
        }
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no seed: run the test with ZK_WRITE_CORPUS=1";
        EXPECT_EQ(file.readAll().toStdString(), seed)
            << "the seed differs from what is written now: look, then run the test with ZK_WRITE_CORPUS=1";
    }
}

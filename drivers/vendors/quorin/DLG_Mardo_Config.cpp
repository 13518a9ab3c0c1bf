/*
 * Lets the user set up a Mardo module channel by channel, over a serial port or over UDP, and
 * shows its channels in a grid. The form owns a model that caches the module's modes, values,
 * sources and names; handlers change the cache, send the change and redraw the grid from the
 * cache. A timer that runs while the form is shown finds the network module, refreshes the values
 * and retries a silent link. The model waits through a pause that keeps events running, so a busy
 * flag turns away ticks that arrive during an exchange. As a tool of its own the dialog also keeps
 * its language and connection settings in a recent file.
 */
#include "drivers/vendors/quorin/DLG_Mardo_Config.h"

#include "dialogs/TextLengthValidator.h"
#include "drivers/vendors/quorin/DLG_SelectRavlin.h"
#include "drivers/vendors/quorin/QuorinModule.h"
#include "drivers/vendors/quorin/Ravlin.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "hardware/framework/Comm.h"
#include "platform/AnsiText.h"
#include "platform/Paths.h"
#include "platform/SafeSave.h"
#include "platform/Stream.h"
#include "platform/Utf8Literal.h"

#include <QCoreApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QTableWidget>
#include <QThread>

#include <algorithm>
#include <fstream>
#include <iterator>

// Points at the model of the form built last. The form's destructor clears it only while it still
// points at that form's own model.
TMardo* MardoDialogModel = nullptr;

namespace {

// Made by MardoConfigForm on first use and owned here; the reset below deletes it.
TMardoConfigForm* MardoFormInstance = nullptr;

// The constant exists for its initializer, which registers the reset during static initialization.
// Clearing the pointer after the delete lets MardoConfigForm build a new form instead of returning
// a dead one.
const bool MardoFormResetAdded = AddGlobalsReset([] {
    delete MardoFormInstance;
    MardoFormInstance = nullptr;
});

// Pixel widths in grid column order. BeforeShow adds them up (555) to size the grid, so a changed
// width also changes the width of the form.
constexpr int MardoColumnWidths[TMardoConfigForm::Columns] = {25, 35, 160, 70, 65, 200};
// Left edge of the grid. The controls beside it end at x = 8 + 184 = 192, so a wider control would
// run under the grid.
constexpr int MardoPanelWidth = 200;
constexpr int MardoRecentTextLimit = 255;

// The module's answers may take a while; meanwhile timers run, but no user
// input reaches the dialog, so no change overlaps an exchange.
void MardoDialogPause(Integer ms)
{
    // A wait of zero or less returns without handling events. Otherwise each round handles pending
    // events and sleeps 1 ms, so the wait does not use a whole processor core.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(1);
    }
}

// Sets a combo's index without running its handler.
void MardoSetIndex(QComboBox& combo, int index)
{
    const QSignalBlocker blocked(combo);
    combo.setCurrentIndex(index);
}

} // namespace

// ---- The recent file

AnsiString MardoConfigFolder()
{
    // The folder ends in a slash because the recent file's name is appended to it directly.
    // Without a documents folder the home folder takes its place.
    AnsiString folder = QStringToAnsi(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    if (folder.empty())
        folder = QStringToAnsi(QDir::homePath());
    folder += "/MARDO_CONFIG/";
    QDir().mkpath(AnsiToQString(folder));
    return folder;
}

// Reads the fields in the order WriteMardoRecent puts them. It is all or nothing: if the reader
// throws, the caller gets no settings rather than half of them.
std::optional<TMardoRecent> ReadMardoRecent(std::string_view bytes)
{
    TMemoryStream stream(std::vector<Byte>(bytes.begin(), bytes.end()));
    TMardoRecent recent;
    try {
        TReader reader(stream);
        // The leading integer is not used, but it has to be read to bring the reader to the
        // language that follows.
        reader.ReadInteger();
        recent.LanguageIndex = reader.ReadInteger() == 0 ? 0 : 1;
        // The port list has 100 lines, index 0 to 99, so a stored 150 becomes 99 and a stored -3
        // becomes 0.
        recent.ComIndex = std::clamp(reader.ReadInteger(), 0, 99);
        recent.Host = reader.ReadString().substr(0, MardoRecentTextLimit);
        recent.Port = reader.ReadString().substr(0, MardoRecentTextLimit);
        recent.UseCom = reader.ReadBoolean();
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return recent;
}

// The order and kinds of these writes are the file format. A change here needs the same change in
// ReadMardoRecent, and files already saved would no longer read correctly.
std::string WriteMardoRecent(const TMardoRecent& recent)
{
    TMemoryStream stream;
    {
        // The inner block ends the writer before the stream's bytes are taken, so nothing it might
        // still hold is left out.
        TWriter writer(stream);
        writer.WriteInteger(0);
        writer.WriteInteger(recent.LanguageIndex);
        writer.WriteInteger(recent.ComIndex);
        writer.WriteString(recent.Host);
        writer.WriteString(recent.Port);
        writer.WriteBoolean(recent.UseCom);
    }
    return std::string(stream.Bytes().begin(), stream.Bytes().end());
}

// ---- The form

TMardoConfigForm::TMardoConfigForm(QWidget* parent)
    : TModalForm(parent), Timer1(2000, [this] { Timer1Timer(); })
{
    setObjectName("MardoConfigForm");
    SetCaption("Mardo");
    SetFormFont(*this, "Tahoma", -11);
    resize(587, 261);
    const int x = 8;
    // Both radio buttons have the form as parent, so Qt keeps them exclusive. The rest of the code
    // relies on this and treats "not rbNET" as serial.
    rbUSB = Place(new QRadioButton("Ulmo:", this), "rbUSB", x, 8, 60, 21);
    ComCombo = Place(new QComboBox(this), "ComCombo", x + 64, 8, 120, 21);
    rbNET = Place(new QRadioButton("Ravlin:", this), "rbNET", x, 34, 60, 21);
    IP_Edit = Place(new QLineEdit("192.168.2.222", this), "IP_Edit", x + 64, 34, 94, 21);
    SelectRavlinBtn = Place(new QPushButton("...", this), "SelectRavlinBtn", x + 160, 34, 24, 21);
    Port_Edit = Place(new QLineEdit("37155", this), "Port_Edit", x + 64, 58, 60, 21);
    SpracheBtn = Place(new QPushButton("DE", this), "SpracheBtn", x + 148, 58, 36, 21);
    NoResponseLabel = Place(new QLabel(" NO RESPONSE! ", this), "NoResponseLabel", x, 84, 184, 18);
    NoResponseLabel->setStyleSheet("QLabel { color: white; background: red; font-weight: bold; }");
    NoResponseLabel->setAlignment(Qt::AlignCenter);
    NoResponseLabel->hide();
    Progress = Place(new QProgressBar(this), "Progress", x, 104, 184, 8);
    Progress->setTextVisible(false);
    Label1 = Place(new QLabel("CHANNEL CONFIGURATION", this), "Label1", x, 116, 184, 16);
    ChannelCombo = Place(new QComboBox(this), "ChannelCombo", x, 132, 60, 21);
    VrefCombo = Place(new QComboBox(this), "VrefCombo", x + 64, 132, 120, 21);
    ModeCombo = Place(new QComboBox(this), "ModeCombo", x, 156, 184, 21);
    ParamCombo = Place(new QComboBox(this), "ParamCombo", x, 180, 90, 21);
    SourceCombo = Place(new QComboBox(this), "SourceCombo", x + 94, 180, 90, 21);
    NameCombo = Place(new QComboBox(this), "NameCombo", x, 204, 184, 21);
    // This must come before lineEdit() is used: a combo box that is not editable has no line edit
    // and returns null.
    NameCombo->setEditable(true);
    NameCombo->setInsertPolicy(QComboBox::NoInsert);
    // 17 characters as the module keeps them, one byte each (an emoji is
    // one, not Qt's two units).
    LimitTextLength(*NameCombo->lineEdit(), MardoNameSize - 1);
    // The filter sits on the box and on its line edit, so Enter is caught whichever of them gets
    // the key.
    NameCombo->installEventFilter(this);
    NameCombo->lineEdit()->installEventFilter(this);
    SaveExitBtn = Place(new QPushButton("SAVE AND &EXIT", this), "SaveExitBtn", x, 232, 90, 23);
    ExitBtn = Place(new QPushButton("E&XIT", this), "ExitBtn", x + 94, 232, 90, 23);
    // Qt's own headers are hidden and row 0 serves as the heading, so channel n stands in row n.
    sGrid = Place(new QTableWidget(Rows, Columns, this), "sGrid", MardoPanelWidth, 0, 387, 261);
    sGrid->horizontalHeader()->hide();
    sGrid->verticalHeader()->hide();
    sGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    sGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    sGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A table widget returns null for a cell without an item. RefreshGrid writes to the cells
    // without a check, so each one gets its item here.
    for (int row = 0; row < Rows; ++row)
        for (int column = 0; column < Columns; ++column)
            sGrid->setItem(row, column, new QTableWidgetItem);
    for (int row = 0; row < Rows; ++row)
        for (int column = 0; column < Columns; ++column)
            if (row == 0 || column < 2)
                sGrid->item(row, column)->setBackground(palette().button());

    rbNET->setChecked(true);
    for (QComboBox* combo : {ChannelCombo, ModeCombo, ParamCombo, SourceCombo, NameCombo, VrefCombo})
        combo->setEnabled(false);
    SaveExitBtn->setEnabled(false);
    sGrid->setEnabled(false);
    // The line index is the channel number less one. The model's arrays count from 0 like the
    // index, while its methods take the channel from 1, hence the c + 1 in the handlers.
    for (Integer channel = 1; channel <= Integer(MardoChannels); ++channel)
        ChannelCombo->addItem(AnsiToQString(TMardo::PinName(channel)));
    // The line index is the model's Vref byte: 0 external, 1 for 5V, 2 for 1.1V. Reordering the
    // texts would send the wrong reference.
    for (const char* vref : {"Vref ext.", "Vref 5V", "Vref 1.1V"})
        VrefCombo->addItem(vref);
    VrefCombo->hide();

    // FormCreate
    ComCombo->addItem("---");
    // With "---" at index 0, index n is COMn. ComComboChange casts the index straight to a port
    // and the recent file stores it, so no line may be inserted or left out.
    for (int n = 1; n <= 99; ++n)
        ComCombo->addItem(QString("COM%1").arg(n));
    MardoDialogModel = &model_;
    // A tick that comes while an exchange waits finds the dialog busy.
    model_.Pause = [this](Integer ms) {
        // The old state is restored rather than set to false, because pauses can nest: an inner
        // one that ends must leave the outer one still busy.
        const bool busy = busy_;
        busy_ = true;
        MardoDialogPause(ms);
        busy_ = busy;
    };
    MardoProgressBar = Progress;
    model_.UdpReadTimeoutMs = 2000;
    // The tool first sets its defaults, then lets the recent file replace them. This happens
    // before SetzeSprache below, so the first texts already follow the stored language.
    if (IsStandalone()) {
        folder_ = MardoConfigFolder();
        LanguageIndex = 1;
        IP_Edit->setText("192.168.2.221");
        IP_Edit->setToolTip("192.168.2.221");
        Port_Edit->setText("37155");
        LoadRecentConfig(folder_ + MardoRecentFileName);
    }

    // These signals come from the user's actions, not from setCurrentIndex or setChecked, so
    // filling the controls in code sends nothing to the module. Choosing the same line again does
    // emit activated, so picking the same COM port reopens it.
    connect(ComCombo, &QComboBox::activated, this, [this] { ComComboChange(); });
    connect(ChannelCombo, &QComboBox::activated, this, [this] { ChannelComboChange(); });
    connect(ModeCombo, &QComboBox::activated, this, [this] { ModeComboChange(); });
    connect(ParamCombo, &QComboBox::activated, this, [this] { ParamComboChange(); });
    connect(SourceCombo, &QComboBox::activated, this, [this] { SourceComboChange(); });
    connect(NameCombo, &QComboBox::activated, this, [this] { NameComboSelect(); });
    connect(VrefCombo, &QComboBox::activated, this, [this] { VrefComboSelect(); });
    connect(sGrid, &QTableWidget::cellClicked, this, [this] { sGridClick(); });
    connect(SpracheBtn, &QPushButton::clicked, this, [this] { SpracheBtnClick(); });
    connect(SelectRavlinBtn, &QPushButton::clicked, this, [this] { SelectRavlinBtnClick(); });
    connect(rbUSB, &QRadioButton::clicked, this, [this] { rbUSBClick(); });
    connect(rbNET, &QRadioButton::clicked, this, [this] { rbNETClick(); });
    connect(SaveExitBtn, &QPushButton::clicked, this, [this] { SaveExitBtnClick(); });
    connect(ExitBtn, &QPushButton::clicked, this, [this] { ExitBtnClick(); });

    // Needs all controls and grid items to exist, since it sets their texts and redraws the grid.
    SetzeSprache();
    ComComboChange();
    UpdateEnabled();
}

TMardoConfigForm::~TMardoConfigForm()
{
    // Stops the timer and drops the serial line first, so no tick can work on a form that is being
    // taken apart.
    FormClose();
    model_.Udp = nullptr;
    if (MardoDialogModel == &model_)
        MardoDialogModel = nullptr;
    if (MardoProgressBar == Progress)
        MardoProgressBar = nullptr;
}

// The program's file name decides, in any letter case. Under another name the dialog neither reads
// nor writes the recent file.
bool TMardoConfigForm::IsStandalone()
{
    return AnsiUpperCase(ProgramFileName()) == "MARDO_CONFIG_TOOL";
}

// The reference is good until the globals reset deletes the form, so callers should ask again
// rather than keep it.
TMardoConfigForm& MardoConfigForm()
{
    if (!MardoFormInstance)
        MardoFormInstance = new TMardoConfigForm;
    return *MardoFormInstance;
}

// ---- Life

void TMardoConfigForm::BeforeShow()
{
    // Ticks run only while the form is shown: they start here and FormClose ends them.
    Timer1.SetEnabled(true);
    // Row height follows the form's font, so the sizes are worked out at each show. They replace
    // the provisional ones from the constructor.
    const int rowHeight = fontMetrics().height() + 4;
    for (int row = 0; row < Rows; ++row)
        sGrid->setRowHeight(row, rowHeight);
    int width = 0;
    for (const int w : MardoColumnWidths)
        width += w;
    const int frame = 2 * sGrid->frameWidth();
    // With a frame width of 1 the grid becomes 555 + 2 + 12 = 569 wide and the form 200 + 569 =
    // 769. The minimum height of 261 keeps the buttons, which end at 255, in view.
    sGrid->setGeometry(MardoPanelWidth, 0, width + frame + 12, Rows * rowHeight + frame + 24);
    resize(MardoPanelWidth + sGrid->width(), std::max(sGrid->height(), 261));
    // Has to follow the resize, because the centre is taken from the form's new size.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    UpdateControls();
}

// However the dialog is left, by a button or by closing the window, it gets hidden, so the
// connections are let go here. Handlers must finish their exchange with the module before they
// call done.
void TMardoConfigForm::hideEvent(QHideEvent* event)
{
    FormClose();
    TModalForm::hideEvent(event);
}

void TMardoConfigForm::FormClose()
{
    // The timer stops first, so no new tick starts an exchange on a line that is about to go.
    Timer1.SetEnabled(false);
    CloseComm();
    // The socket opens again with the next exchange.
    Link.Close();
}

void TMardoConfigForm::CloseComm()
{
    // The model only borrows the transport that comm_ owns, so its pointer is cleared before the
    // object is destroyed.
    model_.Comm = nullptr;
    comm_.reset();
}

bool TMardoConfigForm::eventFilter(QObject* watched, QEvent* event)
{
    // Enter sends the name and is then swallowed. Passed on, it could reach the dialog and press a
    // default button, closing the form in the middle of naming.
    if (event->type() == QEvent::KeyPress) {
        const auto key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            NameComboKeyDown();
            return true;
        }
    }
    return TModalForm::eventFilter(watched, event);
}

// ---- Transport

void TMardoConfigForm::rbUSBClick()
{
    // Dropping the UDP link and the probed module means that a later return to the network starts
    // with a new probe.
    model_.Udp = nullptr;
    module_.reset();
    if (!comm_) {
        // ComComboChange does nothing without a transport. This one on no port lets it pass that
        // test, and it is then replaced by one for the chosen number.
        comm_ = std::make_unique<TComTransport>(NoPort);
        model_.Pause(500);
    }
    ComComboChange();
    UpdateEnabled();
}

void TMardoConfigForm::rbNETClick()
{
    // The port is closed and given half a second before its object goes. Nothing is probed here;
    // the next tick does that through ConnectNetwork.
    if (comm_) {
        comm_->Close();
        model_.Pause(500);
        CloseComm();
    }
    UpdateEnabled();
}

void TMardoConfigForm::UpdateEnabled()
{
    ComCombo->setEnabled(rbUSB->isChecked());
    for (QWidget* widget : std::initializer_list<QWidget*>{IP_Edit, Port_Edit, SelectRavlinBtn})
        widget->setEnabled(rbNET->isChecked());
}

// Reads the names and the reference after a new connection. Ticks are off meanwhile, so the
// periodic reading does not mix with this longer exchange.
void TMardoConfigForm::ReadModule()
{
    Timer1.SetEnabled(false);
    model_.ReadAllNames();
    model_.ReadVref();
    // A Vref byte beyond the list selects the last line: 7 becomes index 2 of the three.
    MardoSetIndex(*VrefCombo, std::min<int>(model_.Vref, VrefCombo->count() - 1));
    Timer1.SetEnabled(true);
    RefreshGrid();
    sGrid->setCurrentCell(sGrid->currentRow(), 1);
}

void TMardoConfigForm::ComComboChange()
{
    // Because of this test the method may be called in either mode; Timer1Timer does so after any
    // failed tick, and in network mode nothing happens.
    if (!rbUSB->isChecked() || !comm_)
        return;
    // A line of its own on the chosen number; the one before is closed first.
    model_.Comm = nullptr;
    // Assigning the new transport alone would create it before the old one is destroyed. The
    // explicit reset frees the port first, which matters when the same number is opened again.
    comm_.reset();
    comm_ = std::make_unique<TComTransport>(TPort(ComCombo->currentIndex()));
    comm_->SetLine(UlmoLine);
    comm_->Open();
    model_.Comm = comm_.get();
    // The new line gets half a second before the first question. Ticks that fall into the wait
    // return at once, since Pause marks the dialog busy.
    model_.Pause(500);
    ReadModule();
}

// Runs on each network tick and does its work only when needed. While module_ matches the host and
// port fields it returns early; an edited field drops module_, which leads to a new probe.
void TMardoConfigForm::ConnectNetwork()
{
    const AnsiString host = QStringToAnsi(IP_Edit->text());
    // A port text that is no port is probed nowhere: no module answers.
    const std::optional<Integer> port = RavlinPortText(QStringToAnsi(Port_Edit->text()));
    if (module_ && (!port || RavlinHost(*module_) != host || RavlinPort(*module_) != *port))
        module_.reset();
    if (!port) {
        model_.Udp = nullptr;
        // Setting NoResponse keeps the tick from reading values and makes UpdateControls show the
        // warning.
        model_.NoResponse = true;
        return;
    }
    if (module_)
        return;
    module_ = RavlinProbe(host, *port, true);
    if (!module_)
        return;
    TUdpTransport& link = Link.To(host, *port);
    // Only a Mardo gets the dialog's frames; any other module is left alone.
    if (!RavlinIsUsable(module_.get()) || module_->Version.Type() != rmtPwmServo) {
        // module_ stays set on purpose of the early return above: a module of another type is not
        // probed again on each tick, but only after Timer1Timer has dropped it.
        model_.Udp = nullptr;
        model_.NoResponse = true;
        return;
    }
    model_.Udp = &link;
    ReadModule();
}

void TMardoConfigForm::SelectRavlinBtnClick()
{
    AnsiString host;
    Integer port = RavlinUdpPort;
    if (!RavlinSelect(rmtPwmServo, host, port))
        return;
    // Only the fields change here. The next tick sees that they no longer match the probed module
    // and connects to the new one.
    IP_Edit->setText(AnsiToQString(host));
    Port_Edit->setText(QString::number(port));
}

void TMardoConfigForm::Timer1Timer()
{
    // A tick that comes while a change is being sent waits for the next one.
    if (busy_)
        return;
    if (rbNET->isChecked()) {
        ConnectNetwork();
        if (!model_.NoResponse) {
            model_.ReadValues();
        } else if (failedTicks_ >= FailedTicksBeforeProbe) {
            // After enough silent ticks the module is forgotten, so the next tick probes again.
            // Counting from 0 with a limit of 3, ticks one to three raise the count, the fourth
            // drops the module and the fifth probes.
            failedTicks_ = 0;
            module_.reset();
        } else {
            ++failedTicks_;
        }
    } else {
        model_.ReadValues();
    }
    RefreshGrid();
    // On the serial side a failed read reopens the port and reads the module again. UpdateControls
    // comes after it, so the controls show the result of the retry.
    if (model_.NoResponse)
        ComComboChange();
    UpdateControls();
    const Integer c = Channel();
    if (c >= 0) {
        // In modes 5 and 6 the value box is shown only while source 0 is selected. FillValueCombo
        // shows it whatever the source, so each tick settles it again.
        const Byte mode = model_.Modes[std::size_t(c)];
        if (mode == 5 || mode == 6)
            ParamCombo->setVisible(SourceCombo->currentIndex() == 0);
    }
}

void TMardoConfigForm::UpdateControls()
{
    const bool answering = !model_.NoResponse;
    NoResponseLabel->setVisible(!answering);
    for (QWidget* widget : std::initializer_list<QWidget*>{ChannelCombo, ModeCombo, ParamCombo, SourceCombo,
                                                           NameCombo, sGrid, SaveExitBtn})
        widget->setEnabled(answering);
}

// ---- Channel editing

Integer TMardoConfigForm::Channel() const
{
    const int c = ChannelCombo->currentIndex();
    return c >= 0 && c < int(MardoChannels) ? c : -1;
}

// Loads the chosen channel into the controls. The mode is read first, because it decides which
// lines the value and source boxes hold; only then can the read bytes be selected in them.
void TMardoConfigForm::ChannelComboChange()
{
    const Integer c = Channel();
    if (c < 0)
        return;
    {
        const QSignalBlocker blocked(sGrid);
        sGrid->setCurrentCell(c + 1, 1);
    }
    ModeCombo->clear();
    // Lines are added until the first empty text, so the index in the box is the mode number that
    // ModeComboChange sends.
    for (Integer m = 0;; ++m) {
        const AnsiString text = TMardo::ModeText(c + 1, m, true);
        if (text.empty())
            break;
        ModeCombo->addItem(AnsiToQString(text));
    }
    NameCombo->setEditText(AnsiToQString(model_.Name(c + 1)));
    model_.ReadModes();
    const Byte mode = model_.Modes[std::size_t(c)];
    // A mode number beyond the list shows as no selection instead of a wrong one.
    MardoSetIndex(*ModeCombo, mode < ModeCombo->count() ? mode : -1);
    model_.ReadValues();
    FillValueCombo(mode);
    // The value is selected only if the list has it. In mode 4, with its two lines, a value of 1
    // selects HIGH, while 200 leaves the box as FillValueCombo left it.
    if (model_.Values[std::size_t(c)] < ParamCombo->count())
        MardoSetIndex(*ParamCombo, model_.Values[std::size_t(c)]);
    model_.ReadSources();
    FillSourceCombo(mode);
    if (model_.Sources[std::size_t(c)] < SourceCombo->count())
        MardoSetIndex(*SourceCombo, model_.Sources[std::size_t(c)]);
    FillNameSuggestions();
    RefreshGrid();
}

void TMardoConfigForm::ModeComboChange()
{
    const Integer c = Channel();
    if (c < 0 || ModeCombo->currentIndex() < 0)
        return;
    Integer m = ModeCombo->currentIndex();
    // A mode the channel cannot run is no mode.
    if (TMardo::ModeText(c + 1, m, false) == "-")
        m = 0;
    const auto k = std::size_t(c);
    // The cache is changed before the write, which takes just the channel number and so finds the
    // new mode in the model.
    model_.Modes[k] = Byte(m);
    model_.WriteModes(c + 1);
    FillValueCombo(m);
    // Value and source start at 0 for the new mode, in the cache and in the boxes. Only the mode
    // is sent here.
    model_.Values[k] = 0;
    MardoSetIndex(*ParamCombo, ParamCombo->count() > 0 ? 0 : -1);
    FillSourceCombo(m);
    model_.Sources[k] = 0;
    if (SourceCombo->count() > 0)
        MardoSetIndex(*SourceCombo, 0);
    FillNameSuggestions();
    RefreshGrid();
}

void TMardoConfigForm::ParamComboChange()
{
    const Integer c = Channel();
    if (c < 0 || ParamCombo->currentIndex() < 0)
        return;
    // The index is the value itself. The longest list has 256 lines, 0 to 255, so the cast to Byte
    // loses nothing.
    model_.Values[std::size_t(c)] = Byte(ParamCombo->currentIndex());
    model_.WriteValues(c + 1);
    RefreshGrid();
}

void TMardoConfigForm::SourceComboChange()
{
    const Integer c = Channel();
    if (c < 0 || SourceCombo->currentIndex() < 0)
        return;
    model_.Sources[std::size_t(c)] = Byte(SourceCombo->currentIndex());
    model_.WriteSources(c + 1);
    RefreshGrid();
    // Brings the value box back in line with the model's byte after the source has changed.
    if (model_.Values[std::size_t(c)] < ParamCombo->count())
        MardoSetIndex(*ParamCombo, model_.Values[std::size_t(c)]);
}

void TMardoConfigForm::NameComboKeyDown()
{
    NameComboSelect();
}

void TMardoConfigForm::NameComboSelect()
{
    const Integer c = Channel();
    if (c < 0)
        return;
    // The name goes out as the module keeps it, 17 single bytes (a name
    // that keeps the same bytes does not go again); the box and the grid
    // then show what the module holds.
    if (model_.SetName(c + 1, QStringToAnsi(NameCombo->currentText())))
        model_.WriteName(c + 1);
    NameCombo->setEditText(AnsiToQString(model_.Name(c + 1)));
    RefreshGrid();
}

// Needs a selected channel, since it indexes the modes without a test; both callers check that
// first. Offers the pin, the mode and the two joined as "pin: mode".
void TMardoConfigForm::FillNameSuggestions()
{
    const Integer c = Channel();
    const AnsiString pin = TMardo::PinName(c + 1);
    const AnsiString mode = TMardo::ModeText(c + 1, model_.Modes[std::size_t(c)], false);
    // Clearing and refilling the list changes the edit text, so the text is kept and put back at
    // the end.
    const QString text = NameCombo->currentText();
    NameCombo->clear();
    for (const AnsiString& suggestion : {pin, mode, pin + ": " + mode})
        NameCombo->addItem(AnsiToQString(suggestion));
    NameCombo->setEditText(text);
}

void TMardoConfigForm::sGridClick()
{
    // Row 3 gives c = 2, the third channel. A click on heading row 0 gives -1: the channel stays
    // and is simply read again.
    const int c = sGrid->currentRow() - 1;
    if (c >= 0 && c < int(MardoChannels))
        MardoSetIndex(*ChannelCombo, c);
    ChannelComboChange();
}

void TMardoConfigForm::VrefComboSelect()
{
    // With nothing selected the index is -1, which the lower bound turns into 0 before the cast;
    // otherwise it would become 255.
    model_.Vref = Byte(std::max(VrefCombo->currentIndex(), 0));
    model_.WriteVref();
}

// Modes 1 and 5 upwards get all 256 values and mode 4 gets two; the rest get an empty list. Mode 1
// fills the list but keeps it hidden, as the box appears from mode 4 on.
void TMardoConfigForm::FillValueCombo(Integer mode)
{
    VrefCombo->setVisible(mode == 1);
    ParamCombo->clear();
    if (mode == 1 || mode >= 5) {
        for (Integer n = 0; n < 256; ++n)
            ParamCombo->addItem(AnsiToQString(TMardo::ValueText(mode, n)));
    } else if (mode == 4) {
        ParamCombo->addItem("LOW");
        ParamCombo->addItem("HIGH");
    }
    ParamCombo->setVisible(mode >= 4 && ParamCombo->count() > 0);
}

void TMardoConfigForm::FillSourceCombo(Integer mode)
{
    SourceCombo->clear();
    // At most seven lines, ending at the first empty text, so the index stays the source number
    // that SourceComboChange sends. A mode without sources leaves the box empty and hidden.
    for (Integer s = 0; s <= 6; ++s) {
        AnsiString text = TMardo::SourceText(mode, s);
        if (text.empty())
            break;
        // The list names the pins without the edge.
        if (mode != 5 && mode != 6 && s > 0)
            text = "B" + std::to_string(s - 1);
        SourceCombo->addItem(AnsiToQString(text));
    }
    SourceCombo->setVisible(SourceCombo->count() > 0);
}

// Draws from the cached data and sends nothing, so it can be called after any change, even with no
// module connected.
void TMardoConfigForm::RefreshGrid()
{
    const bool german = LanguageIndex == 0;
    const char* headers[Columns] = {"ID", "I/O", german ? "MODUS" : "MODE", german ? "WERT" : "VALUE", "TRIGGER",
                                    "NAME"};
    for (int column = 0; column < Columns; ++column) {
        sGrid->setColumnWidth(column, MardoColumnWidths[column]);
        sGrid->item(0, column)->setText(headers[column]);
    }
    for (Integer channel = 1; channel <= Integer(MardoChannels); ++channel) {
        const auto k = std::size_t(channel - 1);
        const Byte mode = model_.Modes[k];
        // The other cells start empty, so while the module is silent just the pin names remain and
        // no old data looks current.
        QString cells[Columns] = {AnsiToQString(TMardo::PinName(channel))};
        if (!model_.NoResponse) {
            cells[1] = mode == 2 || mode == 3 ? "IN" : "OUT";
            cells[2] = AnsiToQString(TMardo::ModeText(channel, mode, false));
            cells[3] = AnsiToQString(TMardo::ValueText(mode, model_.Values[k]));
            cells[4] = AnsiToQString(TMardo::SourceText(mode, model_.Sources[k]));
            cells[5] = AnsiToQString(model_.Name(channel));
        }
        for (int column = 0; column < Columns; ++column)
            sGrid->item(channel, column)->setText(cells[column]);
    }
}

// ---- Leaving

void TMardoConfigForm::SaveExitBtnClick()
{
    // The model must finish first: done hides the form, and hiding closes the connections it talks
    // through.
    model_.SaveAndExit();
    if (IsStandalone())
        SaveRecentConfig(folder_ + MardoRecentFileName);
    done(mrOk);
}

void TMardoConfigForm::ExitBtnClick()
{
    // Ticks stop before the module is told to leave, so no reading follows that message.
    Timer1.SetEnabled(false);
    model_.ExitWithoutSave();
    done(mrCancel);
}

// ---- Language

void TMardoConfigForm::SpracheBtnClick()
{
    // The button names the language a click changes to: "DE" while English is shown, "UK" while
    // German is. Its text is the switch's state, so it has to agree with LanguageIndex.
    if (SpracheBtn->text() == "DE") {
        SpracheBtn->setText("UK");
        LanguageIndex = 0;
    } else {
        SpracheBtn->setText("DE");
        LanguageIndex = 1;
    }
    SetzeSprache();
}

void TMardoConfigForm::SetzeSprache()
{
    // With any other language index the controls keep their present texts. The grid is redrawn
    // regardless and uses English headings for every index but 0.
    if (LanguageIndex == 0 || LanguageIndex == 1) {
        const bool german = LanguageIndex == 0;
        const auto text = [german](const char* de, const char* en) { return QString::fromUtf8(german ? de : en); };
        Label1->setText(text("KANAL-KONFIGURATION", "CHANNEL CONFIGURATION"));
        NoResponseLabel->setText(text(" KEINE VERBINDUNG ", " NO RESPONSE! "));
        ExitBtn->setText(text("&Abbrechen", "&Cancel"));
        SaveExitBtn->setText("&OK");
        ChannelCombo->setToolTip(text("Kanalauswahl", "channel select"));
        sGrid->setToolTip(text("Kanalauswahl", "channel select"));
        ModeCombo->setToolTip(text("Modusauswahl", "mode select"));
        SourceCombo->setToolTip(text("Trigger wählen"_utf8, "trigger select"));
        ParamCombo->setToolTip(text("Wert wählen"_utf8, "value"));
        NameCombo->setToolTip(text("Benutzdefinierte Kanalname", "user-defined channel name"));
        VrefCombo->setToolTip(text("Vref (für alle ADC-Kanäle)"_utf8, "Vref (for all adc channels)"));
    }
    RefreshGrid();
    sGrid->setCurrentCell(sGrid->currentRow(), 1);
}

void TMardoConfigForm::LoadRecentConfig(const AnsiString& fileName)
{
    // A file that cannot be opened gives no bytes and goes through the same parsing as any other
    // content.
    std::ifstream file(LocalFileName(ResolvePath(fileName)), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const auto recent = ReadMardoRecent(bytes);
    if (!recent)
        return;
    // The controls are touched only after the whole file has been read, so a rejected file leaves
    // the defaults in place.
    LanguageIndex = recent->LanguageIndex;
    ComCombo->setCurrentIndex(recent->ComIndex);
    IP_Edit->setText(AnsiToQString(recent->Host));
    IP_Edit->setToolTip(AnsiToQString(recent->Host));
    Port_Edit->setText(AnsiToQString(recent->Port));
    (recent->UseCom ? rbUSB : rbNET)->setChecked(true);
    // Keeps the button in step with the loaded language, because SpracheBtnClick decides by its
    // text.
    SpracheBtn->setText(LanguageIndex != 0 ? "DE" : "UK");
}

bool TMardoConfigForm::SaveRecentConfig(const AnsiString& fileName)
{
    // The values fill TMardoRecent by position. Host and port are both texts, so swapping them
    // would still compile and store each in the other's place.
    const std::string bytes = WriteMardoRecent({LanguageIndex, ComCombo->currentIndex(),
                                                QStringToAnsi(IP_Edit->text()), QStringToAnsi(Port_Edit->text()),
                                                rbUSB->isChecked()});
    // Written beside and renamed over it: a save that fails keeps the old file.
    return SaveFileBytes(fileName, QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

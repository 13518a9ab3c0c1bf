// The program's windows that take numbers and are no component's sheet (the
// Modbus request list editor, the Kalvo configuration dialog, the memory
// editor in each of its views, the correction table's fields for a pair to
// add, a chart annotation's point, the number format and frame dialogs, the
// I2C program's loop count, the LCD insert's format, the OPC client's update
// rate, the week clock's switching time, the switch's rim, a channel's range
// on the shared settings dialog), each field found
// from the window's own controls (every edit that
// shows a number, every spin edit, the memory grid's cell), typed key by key
// in a real window (Xvfb, a window manager; Return and the pointer through
// XTest) with the project's number table. A text the field shows as a number
// does what its plain ASCII digits typed into the same field do (the same
// data afterwards, the same closing, the same boxes); any other text is told
// once and changes nothing (a spin edit tells it in the sheets' words as it
// is left or Return is pressed, and shows its value again). Each field gets
// every text of the table that is
// no number in one window, alternately taken by Return and by the mouse where
// the field has both; the numbers of the table go round the fields, two a
// field. The memory editor's hexadecimal cell takes the ASCII hexadecimal
// digits only: a digit of another script is no hexadecimal digit there.
#include "ShellFixture.h"

#include "components/analog/DLG_Korrekturtabelle.h"
#include "components/digital/BT_I2C.h"
#include "components/digital/DLG_I2C.h"
#include "components/digital/DLG_Speicher.h"
#include "dialogs/DLG_Default.h"
#include "dialogs/DLG_Format.h"
#include "dialogs/DLG_Frame.h"
#include "drivers/vendors/quorin/DLG_KalvoConfig.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/IO_Port.h"
#include "hardware/links/DLG_LCD.h"
#include "hardware/links/DLG_ModbusRequestList.h"
#include "hardware/links/DLG_OPCclient.h"
#include "hardware/links/IO_LCD.h"
#include "panel/elements/DLG_Schalter_Taster.h"
#include "panel/elements/IAgaloLED.h"
#include "panel/instruments/DLG_Kommentar.h"
#include "panel/instruments/DLG_WochenUhr.h"
#include "panel/instruments/FP_WochenSchaltuhr.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/NumberText.h"
#include "platform/Utf8Literal.h"
#include "support/KeyboardLayouts.h"
#include "support/TypedNumbers.h"
#include "ui/controls/UCLSpinEdit.h"

#include <QAbstractItemModel>
#include <QKeyEvent>
#include <QPointer>
#include <QTableView>
#include <QTreeWidget>

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

namespace {

// A text that holds a number the window shows.
bool ShowsNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?[0-9]+([.,][0-9]*)?([eE][-+]?[0-9]+)?\\s*$"));
    return number.match(text).hasMatch();
}

QString AsciiDigitsOf(Extended value)
{
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, static_cast<double>(value)).ptr;
    return QString::fromLatin1(text, end - text);
}

void UserClicks(QWidget* widget)
{
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    UserInput({"mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", "1"});
}

// A field of a shown window that takes a number.
struct TField {
    std::string Name;
    std::function<void()> Ready;      // the focus on it, its text marked for the keys
    std::function<QString()> Shown;   // what it shows
    // Its text taken: by Return, or by the mouse (OK, Add, Fill).
    QPointer<QWidget> Button;         // the mouse's button
    bool ByReturn = true;
    // Done without a box or a close (a cell stored, a pair added).
    std::function<bool()> Taken = [] { return false; };
    // The button that takes the text is greyed out: a click does nothing.
    std::function<bool()> Greyed = [] { return false; };
    bool KeepsText = true;            // shows a refused text until it is typed anew
    // A spin edit: a text that is no number (a minus alone) is told and the
    // spin shows its value again.
    bool Reverts = false;
};

TField EditField(QLineEdit* edit, QWidget* ok)
{
    return {edit->objectName().toStdString(),
            [edit] {
                edit->setFocus(Qt::MouseFocusReason);
                edit->selectAll();
            },
            [edit] { return edit->text(); }, ok};
}

TField SpinField(TUCLSpinEdit* spin, QWidget* ok)
{
    TField field{spin->objectName().toStdString(),
                 [spin] {
                     spin->setFocus(Qt::MouseFocusReason);
                     spin->SelectAll();
                 },
                 [spin] { return spin->GetTextWithoutSuffix(); }, ok};
    field.Reverts = true;
    field.KeepsText = false;
    return field;
}

// Every edit of the window that shows a number and every spin edit, shown
// and taking keys, in the order of the window's controls; free texts that
// happen to show digits are named in freeTexts.
std::vector<TField> NumberFields(TModalForm& window, QWidget* ok, const std::vector<QWidget*>& freeTexts = {})
{
    std::vector<TField> fields;
    const auto taking = [&](QWidget* w) {
        return w->isVisible() && w->isEnabled() && std::find(freeTexts.begin(), freeTexts.end(), w) == freeTexts.end();
    };
    for (QLineEdit* edit : window.findChildren<QLineEdit*>())
        if (taking(edit) && !edit->isReadOnly() && ShowsNumber(edit->text()))
            fields.push_back(EditField(edit, ok));
    for (TUCLSpinEdit* spin : window.findChildren<TUCLSpinEdit*>())
        if (taking(spin))
            fields.push_back(SpinField(spin, ok));
    return fields;
}

// A window of the program with numbers to type, its data made anew for each
// showing.
class TNumberWindow {
public:
    virtual ~TNumberWindow() = default;
    // Shows the window over fresh data and runs the action while it is shown.
    virtual void Open(const std::function<void(TModalForm&)>& action) = 0;
    virtual std::vector<TField> Fields(TModalForm& window) = 0;
    // What the window's texts change, after or while it is shown.
    virtual QByteArray State() const = 0;
    // Texts of the window's own notation that are none of its numbers.
    virtual std::vector<TTypedNumber> MoreRefused() const { return {}; }
    // Only a text of ASCII characters can be a number here.
    virtual bool AsciiOnly() const { return false; }
};

QByteArray Numbers(std::initializer_list<double> values)
{
    QByteArray bytes;
    for (const double v : values)
        bytes += QByteArray::number(v, 'g', 17) + ";";
    return bytes;
}

class TModbusWindow : public TNumberWindow {
public:
    void Open(const std::function<void(TModalForm&)>& action) override
    {
        devices_.clear();
        presets_.clear();
        sequence_.clear();
        sequence_.push_back(std::make_unique<TModbusRequest>());
        sequence_.back()->RegisterAddress = 3;
        TModbusRequestListDlg& dlg = ModbusRequestListDlg();
        dlg.SetLists(devices_, presets_, sequence_);
        TFormHook hook({[&](TModalForm& form) {
            // The request chosen: its connection's and its own fields show.
            dlg.Tree->setCurrentItem(dlg.NodeOf(TModbusRequestListDlg::Request, sequence_.back().get()));
            action(form);
        }});
        dlg.ShowModal();
    }
    std::vector<TField> Fields(TModalForm&) override
    {
        TModbusRequestListDlg& dlg = ModbusRequestListDlg();
        return NumberFields(dlg, dlg.btnOK, {dlg.edRequestName, dlg.edDeviceName, dlg.edHost, dlg.edWriteValue});
    }
    QByteArray State() const override
    {
        if (sequence_.empty())
            return {};
        const TModbusRequest& r = *sequence_.back();
        return Numbers({double(r.RegisterAddress), double(r.VarCount), double(r.UnitId), double(r.ResponseTimeout),
                        double(r.PauseAfter), double(r.Connection->Port), double(r.Connection->ConnectTimeout)});
    }

private:
    TModbusConnectDataList devices_;
    TModbusRequestList presets_, sequence_;
};

class TKalvoWindow : public TNumberWindow {
public:
    void Open(const std::function<void(TModalForm&)>& action) override
    {
        // OK keeps the configuration as the recent file, which the next
        // form would read.
        QFile::remove(AnsiToQString(ProgramFolder() + "Recent_Config.Kalvo"));
        form_ = std::make_unique<TKalvoConfigForm>();
        TFormHook hook({[&](TModalForm& form) {
            // An analogue channel: limits, scaling and reference show.
            form_->channel_combo->setCurrentIndex(8);
            emit form_->channel_combo->activated(8);
            form_->Mode_Combo->setCurrentIndex(kmAdc);
            emit form_->Mode_Combo->activated(kmAdc);
            action(form);
        }});
        form_->ShowModal();
    }
    std::vector<TField> Fields(TModalForm&) override
    {
        return NumberFields(*form_, form_->OKBtn, {form_->Name_Edit, form_->SensUnit_Edit});
    }
    QByteArray State() const override
    {
        QByteArray state;
        for (Integer k = 0; k < KalvoChannels; ++k) {
            const TChannelData& c = form_->Config.Channel(k);
            state += Numbers({c.HighLimit, c.LowLimit, c.Factor, c.Offset, double(c.VrefMillivolts)});
        }
        return state + Numbers({double(form_->com_Spin->Value())});
    }

private:
    std::unique_ptr<TKalvoConfigForm> form_;
};

class TMemoryWindow : public TNumberWindow {
public:
    explicit TMemoryWindow(Integer mode) : mode_(mode) {}
    void Open(const std::function<void(TModalForm&)>& action) override
    {
        editor_ = std::make_unique<THexEditor>();
        editor_->Memory[0] = 3;
        editor_->SetDisplayMode(mode_);
        TFormHook hook({[&](TModalForm& form) { action(form); }});
        editor_->ShowModal();
    }
    std::vector<TField> Fields(TModalForm&) override
    {
        QTableView* grid = editor_->HexGrid;
        const QModelIndex cell = grid->model()->index(0, 0);
        const auto editor = [grid, cell] { return qobject_cast<QLineEdit*>(grid->indexWidget(cell)); };
        // The grid's first cell: the first key opens its editor with it, or
        // the open editor (a refused text) gets the keys; Return stores it,
        // OK closes the editor and stores it.
        TField field{std::string("cell, view ") + std::to_string(mode_),
                     [grid, cell, editor] {
                         grid->setFocus(Qt::MouseFocusReason);
                         grid->setCurrentIndex(cell);
                         if (QLineEdit* open = editor()) {
                             open->setFocus(Qt::MouseFocusReason);
                             open->selectAll();
                         }
                     },
                     [editor] { return editor() ? editor()->text() : QString(); }, editor_->Button1};
        field.Taken = [editor] { return !editor(); };
        field.KeepsText = false;
        std::vector<TField> fields{field};
        // The fill byte, taken by Fill (after its question); Return is the
        // window's OK.
        if (mode_ == 0) {
            TField fill = SpinField(editor_->SE_Fill, editor_->Button5);
            fill.ByReturn = false;
            fields.push_back(fill);
        }
        return fields;
    }
    QByteArray State() const override
    {
        return QByteArray(reinterpret_cast<const char*>(editor_->Memory.get()), editor_->MemorySize());
    }
    // The hexadecimal view's digits are "0" to "9" and "A" to "F" of ASCII:
    // other scripts write no "A" to "F", and a digit of theirs is none.
    std::vector<TTypedNumber> MoreRefused() const override
    {
        if (mode_ != 0)
            return {};
        return {{"\u0661\u0662"_utf8, std::nullopt}, {"\u06F1\u06F2"_utf8, std::nullopt}, {"\u0967"_utf8, std::nullopt},
                {"\uFF11\uFF21"_utf8, std::nullopt}, {"\uFF21"_utf8, std::nullopt}, {"$1F", std::nullopt},
                {"1G", std::nullopt}, {"0x1F", std::nullopt}};
    }
    bool AsciiOnly() const override { return mode_ == 0; }

private:
    Integer mode_;
    std::unique_ptr<THexEditor> editor_;
};

class TCorrectionWindow : public TNumberWindow {
public:
    void Open(const std::function<void(TModalForm&)>& action) override
    {
        dlg_ = std::make_unique<TKorrekturtabelleDlg>();
        TFormHook hook({[&](TModalForm& form) {
            // A pair between the table's points, so that Add takes it.
            dlg_->E_Edit->setText("0.5");
            dlg_->A_Edit->setText("0.5");
            action(form);
        }});
        dlg_->ShowModal();
    }
    // Return is the window's OK: the pair is added by the Add button.
    std::vector<TField> Fields(TModalForm&) override
    {
        std::vector<TField> fields;
        for (QLineEdit* edit : {dlg_->E_Edit, dlg_->A_Edit}) {
            TField field = EditField(edit, dlg_->AddBtn);
            field.ByReturn = false;
            const Integer count = dlg_->Values.Count();
            QPointer<QPushButton> add = dlg_->AddBtn;
            // A pair added; or Add greyed out, which a click does nothing with.
            field.Taken = [this, count, add] { return dlg_->Values.Count() != count || (add && !add->isEnabled()); };
            field.Greyed = [add] { return add && !add->isEnabled(); };
            fields.push_back(field);
        }
        return fields;
    }
    QByteArray State() const override
    {
        QByteArray state;
        for (Integer k = 0; k < dlg_->Values.Count(); ++k)
            state += Numbers({double(dlg_->Values[k].Input), double(dlg_->Values[k].Output)});
        return state;
    }

private:
    std::unique_ptr<TKorrekturtabelleDlg> dlg_;
};

// A chart annotation's point.
class TAnnotationWindow : public TNumberWindow {
public:
    void Open(const std::function<void(TModalForm&)>& action) override
    {
        dlg_ = std::make_unique<TKommentarDlg>();
        dlg_->PointX = 3;
        dlg_->PointY = 4;
        dlg_->Text = "note";
        TFormHook hook({[&](TModalForm& form) { action(form); }});
        dlg_->ShowModal();
    }
    std::vector<TField> Fields(TModalForm&) override
    {
        return NumberFields(*dlg_, dlg_->Button1, {dlg_->KommentarEdit});
    }
    QByteArray State() const override
    {
        return Numbers({double(dlg_->PointX), double(dlg_->PointY)}) + QByteArray(dlg_->Text.c_str());
    }

private:
    std::unique_ptr<TKommentarDlg> dlg_;
};

// A dialog made anew for each showing, whose OK hands its numbers on: what
// it hands on is read from it after OK (the data as it was shown otherwise),
// or at any time where its spins apply each change at once (Live).
template <class Dialog>
class TDialogWindow : public TNumberWindow {
public:
    struct TSetup {
        std::function<std::unique_ptr<Dialog>()> Make;          // made and loaded
        std::function<QByteArray(Dialog&)> Taken;              // what OK hands on
        std::function<QWidget*(Dialog&)> Ok;
        std::function<std::vector<QWidget*>(Dialog&)> FreeTexts = [](Dialog&) { return std::vector<QWidget*>{}; };
        std::function<void(Dialog&)> Shown = [](Dialog&) {};   // once shown: a row chosen
        bool Live = false;
    };
    explicit TDialogWindow(TSetup setup) : setup_(std::move(setup)) {}
    void Open(const std::function<void(TModalForm&)>& action) override
    {
        dlg_ = setup_.Make();
        taken_ = setup_.Taken(*dlg_);
        TFormHook hook({[&](TModalForm& form) {
            setup_.Shown(*dlg_);
            action(form);
        }});
        if (dlg_->ShowModal() == mrOk)
            taken_ = setup_.Taken(*dlg_);
    }
    std::vector<TField> Fields(TModalForm& window) override
    {
        return NumberFields(window, setup_.Ok(*dlg_), setup_.FreeTexts(*dlg_));
    }
    QByteArray State() const override { return setup_.Live ? setup_.Taken(*dlg_) : taken_; }

private:
    TSetup setup_;
    std::unique_ptr<Dialog> dlg_;
    QByteArray taken_;
};

template <class Dialog>
std::unique_ptr<TNumberWindow> DialogWindow(typename TDialogWindow<Dialog>::TSetup setup)
{
    return std::make_unique<TDialogWindow<Dialog>>(std::move(setup));
}

// The number format dialog showing the kind's spins.
std::unique_ptr<TNumberWindow> FormatWindow(TFormatOption kind)
{
    return DialogWindow<TFormatDlg>({
        .Make =
            [kind] {
                auto dlg = std::make_unique<TFormatDlg>();
                TFormat format;
                format.Options = TFormatOptions{kind};
                format.Digits = 4;
                format.Decimals = 2;
                dlg->LoadFormat(format);
                return dlg;
            },
        .Taken =
            [kind](TFormatDlg& dlg) {
                TFormat format;
                format.Options = TFormatOptions{kind};
                dlg.StoreFormat(format);
                return Numbers({double(format.Digits), double(format.Decimals)});
            },
        .Ok = [](TFormatDlg& dlg) -> QWidget* { return dlg.Button1; },
        .FreeTexts = [](TFormatDlg& dlg) { return std::vector<QWidget*>{dlg.PrefixEdit, dlg.SuffixEdit}; },
    });
}

// A channel's range on the shared settings dialog, which the pin editor's
// configure button opens.
class TPinRangeWindow : public TNumberWindow {
public:
    void Open(const std::function<void(TModalForm&)>& action) override
    {
        edit_.reset();
        port_ = std::make_unique<TIOPort>();
        port_->PortName = "Analog";
        pin_ = &port_->AddPin("Spannung", "AI0", -1, 9, true);
        edit_ = std::make_unique<TPinEdit>();
        edit_->SetPortliste({port_.get()});
        TFormHook hook({[&](TModalForm& form) { action(form); }});
        edit_->KonfigBtn->click();
    }
    std::vector<TField> Fields(TModalForm& window) override
    {
        return NumberFields(window, static_cast<TDefault_Dlg&>(window).OKBtn);
    }
    QByteArray State() const override { return Numbers({double(pin_->Min), double(pin_->Max)}); }

private:
    std::unique_ptr<TIOPort> port_;
    TPin* pin_ = nullptr;
    std::unique_ptr<TPinEdit> edit_;
};

std::size_t Boxes(const TModalHook& person)
{
    return person.Requests().size();
}

// What came of one text typed into a field and taken.
struct TOutcome {
    bool Closed = false;
    std::size_t Boxes = 0;
    QByteArray Start, State;   // the data before and after
};

const struct {
    const char* Name;
    std::function<std::unique_ptr<TNumberWindow>()> Make;
} Windows[] = {
    {"ModbusRequestList", [] { return std::make_unique<TModbusWindow>(); }},
    {"KalvoConfig", [] { return std::make_unique<TKalvoWindow>(); }},
    {"MemoryHexView", [] { return std::make_unique<TMemoryWindow>(0); }},
    {"MemoryBinaryView", [] { return std::make_unique<TMemoryWindow>(1); }},
    {"MemoryDecimalView", [] { return std::make_unique<TMemoryWindow>(2); }},
    {"CorrectionTableAdd", [] { return std::make_unique<TCorrectionWindow>(); }},
    {"ChartAnnotation", [] { return std::make_unique<TAnnotationWindow>(); }},
    {"NumberFormatFixed", [] { return FormatWindow(TFormatOption::Fixed); }},
    {"NumberFormatDigits", [] { return FormatWindow(TFormatOption::Float); }},
    {"ElementFrame",
     [] {
         return DialogWindow<TPanelDlg>({
             .Make =
                 [] {
                     auto dlg = std::make_unique<TPanelDlg>();
                     TPanelLook look;
                     look.BorderWidth = 3;
                     look.BevelWidth = 2;
                     dlg->LoadLook(look);
                     return dlg;
                 },
             .Taken =
                 [](TPanelDlg& dlg) {
                     TPanelLook look;
                     dlg.StoreLook(look);
                     return Numbers({double(look.BorderWidth), double(look.BevelWidth)});
                 },
             .Ok = [](TPanelDlg& dlg) -> QWidget* { return dlg.OKBtn; },
         });
     }},
    {"I2CLoop",
     [] {
         return DialogWindow<TI2C_Dlg>({
             .Make =
                 [] {
                     auto dlg = std::make_unique<TI2C_Dlg>();
                     dlg->LoopSpin->SetValue(3);
                     return dlg;
                 },
             // As the component takes it.
             .Taken =
                 [](TI2C_Dlg& dlg) {
                     return Numbers({double(std::clamp<Integer>(dlg.LoopSpin->Value(), 1, TBT_I2C_Master::MaxLoopCount))});
                 },
             .Ok = [](TI2C_Dlg& dlg) -> QWidget* { return dlg.OKBtn; },
         });
     }},
    {"LcdInsertPlace",
     [] {
         // An insert of the first page chosen: its line and column change as
         // they are typed.
         return DialogWindow<TLCDDlg>({
             .Make =
                 [] {
                     auto dlg = std::make_unique<TLCDDlg>();
                     dlg->cbScreen->setCurrentIndex(0);
                     TInsert& insert = *dlg->Screens[0].Inserts.emplace_back(std::make_unique<TInsert>());
                     insert.Row = 2;
                     insert.Column = 5;
                     return dlg;
                 },
             .Taken =
                 [](TLCDDlg& dlg) {
                     const TInsert& insert = *dlg.Screens[0].Inserts.front();
                     return Numbers({double(insert.Row), double(insert.Column)});
                 },
             .Ok = [](TLCDDlg& dlg) -> QWidget* { return dlg.OKBtn; },
             .FreeTexts = [](TLCDDlg& dlg) { return std::vector<QWidget*>{dlg.TextEdit}; },
             .Shown = [](TLCDDlg& dlg) { dlg.LoadInsert(); },
             .Live = true,
         });
     }},
    {"LcdInsertFormat",
     [] {
         return DialogWindow<TLCDFormatDLG>({
             .Make =
                 [] {
                     auto dlg = std::make_unique<TLCDFormatDLG>(nullptr);
                     TInsert insert;
                     insert.InsertType = ikFixed;
                     insert.Digits = 6;
                     insert.Decimals = 2;
                     dlg->LoadInsert(insert, 11);
                     return dlg;
                 },
             .Taken =
                 [](TLCDFormatDLG& dlg) {
                     TInsert insert;
                     dlg.StoreInsert(insert);
                     return Numbers({double(insert.Digits), double(insert.Decimals)});
                 },
             .Ok = [](TLCDFormatDLG& dlg) -> QWidget* { return dlg.OKBtn; },
             .FreeTexts = [](TLCDFormatDLG& dlg) { return std::vector<QWidget*>{dlg.HTextEdit, dlg.LTextEdit}; },
         });
     }},
    {"OpcClientRate",
     [] {
         return DialogWindow<TOPCclientDlg>({
             .Make = [] { return std::make_unique<TOPCclientDlg>(); },
             // As the device takes it.
             .Taken =
                 [](TOPCclientDlg& dlg) {
                     return Numbers({double(std::clamp(dlg.seUpdateRate->Value(), dlg.seUpdateRate->MinValue(),
                                                       dlg.seUpdateRate->MaxValue()))});
                 },
             .Ok = [](TOPCclientDlg& dlg) -> QWidget* { return dlg.OKBtn; },
             .FreeTexts = [](TOPCclientDlg& dlg) { return std::vector<QWidget*>{dlg.HostEdit}; },
         });
     }},
    {"WeekClockTime",
     [] {
         // A switching time chosen: the spins change it as they are typed.
         return DialogWindow<TWochenUhr_Dlg>({
             .Make =
                 [] {
                     auto dlg = std::make_unique<TWochenUhr_Dlg>();
                     TSchaltZeit entry;
                     entry.Hour = 8;
                     entry.Minute = 30;
                     entry.Second = 15;
                     entry.Selected = 1;
                     dlg->Zeiten = {entry};
                     return dlg;
                 },
             .Taken =
                 [](TWochenUhr_Dlg& dlg) {
                     QByteArray state;
                     for (const TSchaltZeit& entry : dlg.Zeiten)
                         state += Numbers({double(entry.Hour), double(entry.Minute), double(entry.Second)});
                     return state;
                 },
             .Ok = [](TWochenUhr_Dlg& dlg) -> QWidget* { return dlg.OKBtn; },
             .FreeTexts = [](TWochenUhr_Dlg& dlg) { return std::vector<QWidget*>{dlg.HintEdit}; },
             .Shown = [](TWochenUhr_Dlg& dlg) { dlg.ZeitenListboxClick(); },
             .Live = true,
         });
     }},
    {"PinRange", [] { return std::make_unique<TPinRangeWindow>(); }},
    {"SwitchRim",
     [] {
         return DialogWindow<TSchalterDlg>({
             .Make =
                 [] {
                     // The lamp's look, whose design has the rim.
                     auto dlg = std::make_unique<TSchalterDlg>();
                     dlg->TypCombo->setCurrentIndex(3);
                     return dlg;
                 },
             .Taken = [](TSchalterDlg& dlg) { return Numbers({double(dlg.Lampe->OuterBorderDepth())}); },
             .Ok = [](TSchalterDlg& dlg) -> QWidget* { return dlg.Button1; },
             .FreeTexts = [](TSchalterDlg& dlg) { return std::vector<QWidget*>{dlg.Text, dlg.HintEdit}; },
         });
     }},
};

class WindowNumbersSweep : public TShellFixture, public ::testing::WithParamInterface<std::size_t> {
protected:
    void SetUp() override
    {
        TShellFixture::SetUp();
        LanguageIndex = 1;
    }

    // Takes the field's text and waits until the window closed, told a box
    // more or took it; false when none of them came.
    static bool Take(TModalForm& window, const TField& field, bool byMouse, const TModalHook& person)
    {
        const std::size_t before = Boxes(person);
        if (byMouse) {
            if (!field.Button)
                return false;
            UserClicks(field.Button);
        } else {
            UserInput({"key", "Return"});
        }
        const bool answered = QTest::qWaitFor(
            [&] { return !window.isVisible() || Boxes(person) > before || field.Taken(); }, RealXServerBound);
        QCoreApplication::processEvents();
        return answered;
    }
};

TEST_P(WindowNumbersSweep, EveryNumberFieldTakesTheNumberTheTextShowsOrTellsOnceAndChangesNothing)
{
    if (!OnRealXServer())
        return;
    const auto window = Windows[GetParam()].Make();
    std::vector<const TTypedNumber*> numbers, refused;
    for (const auto& c : TypedNumbers)
        (c.Number ? numbers : refused).push_back(&c);
    const std::vector<TTypedNumber> more = window->MoreRefused();
    for (const auto& c : more)
        refused.push_back(&c);

    std::size_t fieldCount = 0;
    window->Open([&](TModalForm& form) { fieldCount = window->Fields(form).size(); });
    ASSERT_GT(fieldCount, 0u);
    std::vector<std::string> differences;
    std::size_t numbersGiven = 0;
    for (std::size_t f = 0; f < fieldCount; ++f) {
        // Every text that is no number, in one window while it stays open; a
        // window that told and closed is opened again.
        for (std::size_t k = 0; k < refused.size();) {
            const std::size_t from = k;
            TModalHook person([](const TModalRequest&) { return TModalAnswer::Button(IDOK); });
            QByteArray start;
            std::string told;
            std::optional<std::size_t> closedWith;
            bool left = false;   // a text that showed a number ended the window
            window->Open([&](TModalForm& form) {
                ASSERT_TRUE(ShowWithKeyboard(form)) << "the window did not get the keyboard";
                start = window->State();
                const std::vector<TField> fields = window->Fields(form);
                ASSERT_LT(f, fields.size());
                const TField& field = fields[f];
                for (; k < refused.size() && form.isVisible(); ++k) {
                    const QString typed = QString::fromUtf8(refused[k]->Utf8);
                    const bool byMouse = !field.ByReturn || k % 2 == 1;
                    told = field.Name + (byMouse ? ", mouse: " : ", Return: ") + refused[k]->Utf8;
                    const QString earlier = field.Shown();
                    field.Ready();
                    TypeCharacters(typed);
                    const QString shown = field.Shown();
                    // A field that takes fewer keys (digits only, a length)
                    // shows another text, which may be a number (which a
                    // window that applies each key has taken: the window is
                    // left and the next text gets a new one); one that took
                    // no key holds no text to tell.
                    if (shown != typed && (shown.isEmpty() || ReadTypedNumber(QStringToAnsi(shown)).has_value())) {
                        ++k;
                        left = true;
                        form.reject();
                        break;
                    }
                    const std::size_t boxes = Boxes(person);
                    if (!Take(form, field, byMouse, person)) {
                        differences.push_back(told + ": neither taken, closed nor told");
                        continue;
                    }
                    if (field.Reverts) {
                        // Told once in the sheets' words as the spin is left
                        // or Return pressed, the value shown again; a click
                        // then goes on to its button with that value (OK
                        // closes, Fill asks and fills with it).
                        const auto& asked = person.Requests();
                        const auto refusals = std::count_if(asked.begin() + boxes, asked.end(), [&](const TModalRequest& r) {
                            return r.Text == RefusedNumberText(QStringToAnsi(shown));
                        });
                        if (refusals != 1)
                            differences.push_back(told + ": told " + std::to_string(refusals) + " times");
                        if (!form.isVisible())
                            continue;
                        if (field.Shown() != earlier)
                            differences.push_back(told + ": the spin shows " + field.Shown().toStdString() +
                                                  ", not its " + earlier.toStdString());
                        if (byMouse)
                            start = window->State();
                        else if (Boxes(person) != boxes + 1)
                            differences.push_back(told + ": " + std::to_string(Boxes(person) - boxes) + " boxes");
                        continue;
                    }
                    if (!form.isVisible()) {
                        closedWith = boxes;
                        continue;
                    }
                    if (Boxes(person) != boxes + 1 && !field.Greyed())
                        differences.push_back(told + ": " + std::to_string(Boxes(person) - boxes) + " boxes");
                    if (window->State() != start)
                        differences.push_back(told + ": a text that is no number changed the data");
                    if (field.KeepsText && field.Shown() != shown)
                        differences.push_back(told + ": the field no longer holds " + shown.toStdString());
                }
            });
            if (closedWith && Boxes(person) != *closedWith + 1)
                differences.push_back(told + ": closed with " + std::to_string(Boxes(person) - *closedWith) + " boxes");
            if (!left && window->State() != start)
                differences.push_back(told + ": a text that is no number changed the data (" + start.toStdString() +
                                      " to " + window->State().toStdString() + ")");
            ASSERT_GT(k, from) << "the window did not open again";
        }
        // Two numbers of the table, by Return and by the mouse, each against
        // its ASCII digits typed into the same field.
        for (const bool mouse : {false, true}) {
            const TTypedNumber& c = *numbers[numbersGiven++ % numbers.size()];
            const auto enter = [&](const QString& typed, QString* shownOut) {
                TOutcome outcome;
                TModalHook person([](const TModalRequest&) { return TModalAnswer::Button(IDOK); });
                window->Open([&](TModalForm& form) {
                    ASSERT_TRUE(ShowWithKeyboard(form)) << "the window did not get the keyboard";
                    outcome.Start = window->State();
                    const std::vector<TField> fields = window->Fields(form);
                    ASSERT_LT(f, fields.size());
                    const TField& field = fields[f];
                    field.Ready();
                    TypeCharacters(typed);
                    if (shownOut)
                        *shownOut = field.Shown();
                    const bool byMouse = mouse || !field.ByReturn;
                    if (!Take(form, field, byMouse, person))
                        differences.push_back(field.Name + ": " + typed.toStdString() + " neither taken, closed nor told");
                    outcome.Closed = !form.isVisible();
                });
                outcome.Boxes = Boxes(person);
                outcome.State = window->State();
                return outcome;
            };
            const QString typed = QString::fromUtf8(c.Utf8);
            QString shown;
            const TOutcome typedOutcome = enter(typed, &shown);
            const std::string what = "field " + std::to_string(f) + (mouse ? ", mouse: " : ", Return: ") + c.Utf8;
            const bool ascii = std::all_of(shown.begin(), shown.end(), [](QChar ch) { return ch.unicode() < 0x80; });
            const std::optional<Extended> shows = window->AsciiOnly() && !ascii ? std::nullopt
                                                : shown == typed              ? c.Number
                                                                              : ReadTypedNumber(QStringToAnsi(shown));
            if (!shows) {
                // Told once, nothing changed (the memory editor's OK closes
                // after its warning, as it does for any refused cell).
                if (!shown.isEmpty() && (typedOutcome.Boxes != 1 || typedOutcome.State != typedOutcome.Start))
                    differences.push_back(what + ": shown as " + shown.toStdString() +
                                          ", no number, yet not told once with nothing changed");
                continue;
            }
            const TOutcome reference = enter(AsciiDigitsOf(*shows), nullptr);
            if (typedOutcome.Closed != reference.Closed || typedOutcome.Boxes != reference.Boxes ||
                typedOutcome.State != reference.State)
                differences.push_back(what + ": not as " + AsciiDigitsOf(*shows).toStdString() + " typed (closed " +
                                      std::to_string(typedOutcome.Closed) + "/" + std::to_string(reference.Closed) +
                                      ", boxes " + std::to_string(typedOutcome.Boxes) + "/" +
                                      std::to_string(reference.Boxes) + ")");
        }
    }
    std::string found;
    for (const std::string& difference : differences)
        found += "\n" + difference;
    EXPECT_TRUE(differences.empty()) << differences.size() << " found:" << found;
}

INSTANTIATE_TEST_SUITE_P(Window, WindowNumbersSweep, ::testing::Range<std::size_t>(0, std::size(Windows)),
                         [](const ::testing::TestParamInfo<std::size_t>& info) { return Windows[info.param].Name; });

} // namespace

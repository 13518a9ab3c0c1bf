// The fields that take a number, typed key by key in a real window as a
// user's keyboard or input method sends the keys (Xvfb, a window manager;
// the pointer, Return and the focus through XTest), with the project's number table, closed by the mouse and by
// Return: each takes the number the text shows, or tells the refusal once
// and changes nothing. The constant's sheet, the Modbus request editor's
// register address, the correction table's output, the memory editor's decimal cells and
// the font size of a sheet's font row.
#include "ShellFixture.h"

#include "components/analog/BT_Konstanten.h"
#include "components/analog/BT_Korrekturtabelle.h"
#include "components/analog/DLG_Korrekturtabelle.h"
#include "components/digital/BT_Speicher.h"
#include "components/digital/DLG_Speicher.h"
#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "hardware/links/DLG_ModbusRequestList.h"
#include "platform/Dialogs.h"
#include "support/KeyboardLayouts.h"
#include "support/TypedNumbers.h"
#include "ui/controls/UCLFontPickers.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace {

// What came of one typing.
struct TOutcome {
    Extended Value = 0;     // the field's number afterwards
    std::size_t Boxes = 0;  // messages told
    bool StayedOpen = false;
};

std::string Number(int v)
{
    return std::to_string(v);
}

void UserClicks(QWidget* widget, QPoint at)
{
    const QPoint global = widget->mapToGlobal(at);
    UserInput({"mousemove", Number(global.x()), Number(global.y()), "click", "1"});
}

void UserClicks(QWidget* widget)
{
    UserClicks(widget, widget->rect().center());
}

// The text typed one key at a time into the widget that has the keyboard,
// each key bringing its character as a keyboard layout or an input method
// does (XTest can send only the keys of the server's keymap), each waited
// for until the field shows it; shown gives what the field holds.
void UserTypes(const QString& typed, const std::function<QString()>& shown)
{
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const qsizetype n = typed.at(i).isHighSurrogate() ? 2 : 1;
        QWidget* keys = QApplication::focusWidget();
        ASSERT_NE(keys, nullptr);
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, typed.mid(i, n));
        QApplication::sendEvent(keys, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, typed.mid(i, n));
        QApplication::sendEvent(keys, &release);
        const QString expected = typed.left(i + n);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown() == expected; }, RealXServerBound))
            << "typed " << typed.toStdString() << ", the field shows " << shown().toStdString();
        i += n - 1;
    }
}

// The form shown with the keyboard, the field clicked and its text marked
// so that the keys replace it.
void ReadyToType(QWidget& form, QWidget* field)
{
    ASSERT_TRUE(ShowWithKeyboard(*form.window())) << "the window did not get the keyboard";
    UserClicks(field);
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, RealXServerBound));
    UserInput({"key", "ctrl+a"});
}

// Until the form closed or a box was told.
void AwaitAnswer(QWidget& form, const TModalHook& person)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible() || !person.Requests().empty(); }, RealXServerBound));
    QCoreApplication::processEvents();
}

bool IsWhole(Extended v, Extended min, Extended max)
{
    return v == std::trunc(v) && v >= min && v <= max;
}

class TypedNumbersSweep : public TShellFixture {
protected:
    void SetUp() override
    {
        TShellFixture::SetUp();
        TForm1::RegisterComponentClasses();
        LanguageIndex = 1;
    }

    TTestBoard Board;
};

// Every field with every row of the table, closed by the mouse and, where
// Return closes or takes it, by Return.
TEST_F(TypedNumbersSweep, EveryFieldTakesTheNumberTheTextShowsOrTellsOnceAndChangesNothing)
{
    if (!OnRealXServer())
        return;
    constexpr Extended Before = 3;
    const struct {
        const char* Name;
        bool ByReturn;
        // The number the field takes from a row; none: refused.
        std::function<std::optional<Extended>(const TTypedNumber&)> Takes;
        std::function<TOutcome(const QString& typed, bool byMouse)> Enter;
    } fields[] = {
        {"constant", true, [](const TTypedNumber& c) { return c.Number; },
         [&](const QString& typed, bool byMouse) {
             auto* fixed = static_cast<TBTFest*>(Board.Place("TBTFest", 100, 100));
             fixed->Value = Before;
             TOutcome outcome;
             TModalHook person([](const TModalRequest&) { return TModalAnswer::Button(IDOK); });
             TFormHook hook({[&](TModalForm& form) {
                 auto& sheet = dynamic_cast<TDefault_Dlg&>(form);
                 QLineEdit* edit = nullptr;
                 for (const auto& row : sheet.Props->Rows)
                     if (auto* number = dynamic_cast<TEditPropEditor*>(row->Editor); number && !edit)
                         edit = number->Edit;
                 ASSERT_NE(edit, nullptr);
                 ReadyToType(form, edit);
                 UserTypes(typed, [edit] { return edit->text(); });
                 if (byMouse)
                     UserClicks(sheet.OKBtn);
                 else
                     UserInput({"key", "Return"});
                 AwaitAnswer(form, person);
                 outcome.StayedOpen = form.isVisible();
             }});
             fixed->EditProperties();
             outcome.Value = fixed->Value;
             outcome.Boxes = person.Requests().size();
             return outcome;
         }},
        {"Modbus register", true,
         [](const TTypedNumber& c) {
             return c.Number && IsWhole(*c.Number, 0, 65536) ? c.Number : std::nullopt;
         },
         [&](const QString& typed, bool byMouse) {
             TModbusConnectDataList devices;
             TModbusRequestList presets, sequence;
             sequence.push_back(std::make_unique<TModbusRequest>());
             TModbusRequest& request = *sequence.back();
             request.RegisterAddress = static_cast<Integer>(Before);
             TModbusRequestListDlg& dlg = ModbusRequestListDlg();
             dlg.SetLists(devices, presets, sequence);
             TOutcome outcome;
             TModalHook person([](const TModalRequest&) { return TModalAnswer::Button(IDOK); });
             TFormHook hook({[&](TModalForm& form) {
                 ASSERT_TRUE(ShowWithKeyboard(form));
                 QTreeWidgetItem* node = dlg.NodeOf(TModbusRequestListDlg::Request, &request);
                 ASSERT_NE(node, nullptr);
                 UserClicks(dlg.Tree->viewport(), dlg.Tree->visualItemRect(node).center());
                 ASSERT_TRUE(QTest::qWaitFor([&] { return dlg.edStartRegister->isVisible(); }, RealXServerBound));
                 ReadyToType(form, dlg.edStartRegister);
                 UserTypes(typed, [&] { return dlg.edStartRegister->text(); });
                 if (byMouse)
                     UserClicks(dlg.btnOK);
                 else
                     UserInput({"key", "Return"});
                 AwaitAnswer(form, person);
                 outcome.StayedOpen = form.isVisible();
             }});
             dlg.ShowModal();
             outcome.Value = request.RegisterAddress;
             outcome.Boxes = person.Requests().size();
             return outcome;
         }},
        // Return is the sheet's OK, not Add: the pair is added by the mouse.
        {"correction table output", false, [](const TTypedNumber& c) { return c.Number; },
         [&](const QString& typed, bool) {
             auto* table = static_cast<TBTKorrekturtabelle*>(Board.Place("TBTKorrekturtabelle", 300, 100));
             TOutcome outcome;
             TModalHook person([](const TModalRequest&) { return TModalAnswer::Button(IDOK); });
             TFormHook hook({[&](TModalForm& form) {
                 auto& dlg = dynamic_cast<TKorrekturtabelleDlg&>(form);
                 dlg.E_Edit->setText("0.5");
                 ReadyToType(form, dlg.A_Edit);
                 UserTypes(typed, [&] { return dlg.A_Edit->text(); });
                 UserClicks(dlg.AddBtn);
                 EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.Values.Count() == 3 || !person.Requests().empty(); },
                                             RealXServerBound));
                 // The added output, or the one in its place before.
                 outcome.Value = dlg.Values.Count() == 3 ? dlg.Values[1].Output : Before;
                 UserClicks(dlg.OKBtn);
                 EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, RealXServerBound));
             }});
             table->EditProperties();
             outcome.Boxes = person.Requests().size();
             return outcome;
         }},
        {"memory cell, decimal view", true,
         [](const TTypedNumber& c) -> std::optional<Extended> {
             // The view takes up to three digits: no sign, group or point.
             const QString typed = QString::fromUtf8(c.Utf8);
             const bool digits = std::all_of(typed.begin(), typed.end(), [](QChar ch) { return ch.isDigit(); });
             return c.Number && digits && IsWhole(*c.Number, 0, 255) ? c.Number : std::nullopt;
         },
         [&](const QString& typed, bool byMouse) {
             THexEditor editor;
             editor.Memory[0] = static_cast<Byte>(Before);
             editor.SetDisplayMode(2);
             TOutcome outcome;
             TModalHook person([](const TModalRequest&) { return TModalAnswer::Button(IDOK); });
             TFormHook hook({[&](TModalForm& form) {
                 ASSERT_TRUE(ShowWithKeyboard(form));
                 QTableView* grid = editor.HexGrid;
                 const QModelIndex cell = grid->model()->index(0, 0);
                 UserClicks(grid->viewport(), grid->visualRect(cell).center());
                 ASSERT_TRUE(QTest::qWaitFor([&] { return grid->currentIndex() == cell; }, RealXServerBound));
                 // The first key opens the cell's editor with it.
                 const auto shown = [&] {
                     auto* edit = qobject_cast<QLineEdit*>(grid->indexWidget(cell));
                     return edit ? edit->text() : QString();
                 };
                 UserTypes(typed, shown);
                 if (byMouse)
                     UserClicks(grid->viewport(), grid->visualRect(grid->model()->index(1, 3)).center());
                 else
                     UserInput({"key", "Return"});
                 EXPECT_TRUE(QTest::qWaitFor([&] { return !grid->indexWidget(cell) || !person.Requests().empty(); },
                                             RealXServerBound));
                 QCoreApplication::processEvents();
                 outcome.StayedOpen = grid->indexWidget(cell) != nullptr;
             }});
             editor.ShowModal();
             outcome.Value = editor.Memory[0];
             outcome.Boxes = person.Requests().size();
             return outcome;
         }},
    };
    for (const auto& field : fields)
        for (const bool byMouse : {true, false}) {
            if (!byMouse && !field.ByReturn)
                continue;
            for (const auto& c : TypedNumbers) {
                SCOPED_TRACE(std::string(field.Name) + (byMouse ? ", mouse: " : ", Return: ") + c.Utf8);
                const std::optional<Extended> takes = field.Takes(c);
                const TOutcome outcome = field.Enter(QString::fromUtf8(c.Utf8), byMouse);
                EXPECT_EQ(outcome.Value, takes.value_or(Before));
                EXPECT_EQ(outcome.Boxes, takes ? 0u : 1u);
                if (field.ByReturn) {
                    EXPECT_EQ(outcome.StayedOpen, !takes);
                }
            }
        }
}

// The font row's size typed in digits of other scripts, closed by the mouse
// (the size box loses the keys first) and by Return: the size it shows. The
// box admits digits and signs as keys only.
TEST_F(TypedNumbersSweep, AFontSizeIsTheSizeItShowsOnEitherWayOfClosing)
{
    if (!OnRealXServer())
        return;
    FontSource().Families = [] { return std::vector<std::pair<QString, int>>{{"Outline Sans", TrueTypeFontType}}; };
    FontSource().Faces = [](const QString&) { return std::vector<TUCLFontFace>{{true, 0}}; };
    const struct {
        const char* Typed;
        int Size;   // 0: refused
    } cases[] = {
        {"\u06F1\u06F2"_utf8, 12}, {"\uFF12\uFF13"_utf8, 23}, {"\u0967\u0966"_utf8, 10}, {"\u0661\u0664"_utf8, 14},
        {"\u06F1\u06F2\u06F3\u06F4"_utf8, 0}, {"-5", 0},
    };
    for (const bool byMouse : {true, false})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(byMouse ? "mouse: " : "Return: ") + c.Typed);
            TFont font;
            font.Name = "Outline Sans";
            font.Height = -16;   // 12 points
            TDefault_Dlg dlg;
            dlg.Props->AddFontName("Schrift", font);
            TModalHook person([](const TModalRequest&) { return TModalAnswer::Button(IDOK); });
            TFormHook hook({[&](TModalForm& form) {
                TUCLFontSizeComboBox* size = dynamic_cast<TFontNamePropEditor&>(*dlg.Props->Rows.at(0)->Editor).SizeCombo;
                ReadyToType(form, size->lineEdit());
                UserTypes(QString::fromUtf8(c.Typed), [size] { return size->currentText(); });
                if (byMouse)
                    UserClicks(dlg.OKBtn);
                else
                    UserInput({"key", "Return"});
                AwaitAnswer(form, person);
            }});
            dlg.ShowModal();
            EXPECT_EQ(font.Height, c.Size ? FontHeightForSize(c.Size) : -16);
            EXPECT_EQ(person.Requests().size(), c.Size ? 0u : 1u);
        }
    ResetFontSource();
}

} // namespace

// Numbers typed or pasted from outside under an English, a German and a
// French locale and program language: the texts a user of each would type,
// the texts the program itself shows and gives back, a spin edit of a real
// dialog left every way a user leaves it, and the Modbus editor's write value.
#include "components/analog/BT_Konstanten.h"
#include "dialogs/DLG_Format.h"
#include "dialogs/ModalForm.h"
#include "engine/AnsiLiteral.h"
#include "engine/Formats.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "engine/Publics.h"
#include "hardware/links/DLG_ModbusRequestList.h"
#include "hardware/links/ModbusRequest.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/NumberText.h"
#include "ui/controls/UCLSpinEdit.h"

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

struct TLocaleCase {
    const char* Name;
    QLocale::Language Language;
    QLocale::Territory Territory;
    Integer ProgramLanguage;   // 0 German, 1 English, 2 French
};

const TLocaleCase Locales[] = {
    {"en", QLocale::English, QLocale::UnitedStates, 1},
    {"de", QLocale::German, QLocale::Germany, 0},
    {"fr", QLocale::French, QLocale::France, 2},
};

// The locale and the program's language of one user for the scope.
class TUserLocale {
public:
    explicit TUserLocale(const TLocaleCase& c) : before_(QLocale())
    {
        QLocale::setDefault(QLocale(c.Language, c.Territory));
        LanguageIndex = c.ProgramLanguage;
    }
    ~TUserLocale()
    {
        QLocale::setDefault(before_);
        LanguageIndex = 0;
    }
    TUserLocale(const TUserLocale&) = delete;
    TUserLocale& operator=(const TUserLocale&) = delete;

private:
    QLocale before_;
};

AnsiString Ansi(const char* utf8)
{
    return QStringToAnsi(QString::fromUtf8(utf8));
}

std::string Shown(const std::optional<Extended>& value)
{
    return value ? std::to_string(static_cast<double>(*value)) : std::string("refused");
}

// What a user of each locale means by a text: the number, or none where it
// is no number to them. MayRefuse: a text a user would read as the number
// but which may be refused with the message (never read as another number).
struct TMeant {
    std::optional<double> En, De, Fr;
    bool MayRefuse = false;
};

struct TTypedCase {
    const char* Utf8;
    TMeant Meant;
};

const TTypedCase TypedCases[] = {
    // Separators
    {"1,5", {1.5, 1.5, 1.5}},
    {"0,125", {0.125, 0.125, 0.125}},
    {"1234,567", {1234.567, 1234.567, 1234.567}},
    {"1.5", {1.5, 1.5, 1.5}},
    {"-1,000", {std::nullopt, -1, -1}},
    {"+1,000", {std::nullopt, 1, 1}},
    {"1,000", {std::nullopt, 1, 1}},
    {"1.000", {1, std::nullopt, 1}},
    {"1,000.5", {1000.5, std::nullopt, std::nullopt, true}},
    {"1.000,5", {std::nullopt, 1000.5, std::nullopt, true}},
    {"1,0000", {1, 1, 1}},
    {"01,000", {1, 1, 1}},
    {"0,000", {0, 0, 0}},
    {"1,000e3", {std::nullopt, 1000, 1000}},
    // Blanks of a pasted cell around the number, never inside it
    {"\t12\t", {12, 12, 12}},
    {"12\r\n", {12, 12, 12}},
    {"12,5\n", {12.5, 12.5, 12.5}},
    {" \t-3\r\n", {-3, -3, -3}},
    {"1\n2", {}},
    {"12\r\n34\r\n", {}},
    {"1\t000", {}},
    {"\n", {}},
    {"\t \r\n", {}},
    {"- 5", {}},
    // Thin and figure spaces group as a no-break space does
    {"1\u2009234", {1234, 1234, 1234}},
    {"1\u2007234", {1234, 1234, 1234}},
    {"12\u2009345\u2009678", {12345678, 12345678, 12345678}},
    {"12\u2007345\u2007678,5", {12345678.5, 12345678.5, 12345678.5}},
    {"1\u2009234\u00A0567", {1234567, 1234567, 1234567}},
    {"1\u202F234", {1234, 1234, 1234}},
    {"\u20095\u2007", {5, 5, 5}},
    {"1\u200923", {}},
    {"12\u20093456", {}},
    {"1\u2009\u2009234", {}},
    {"1\u2009234'567", {}},
    {"1\u20092\u20093", {}},
};

// Every text above read by the one reader and by the sheets (a constant's
// value) under each locale: the number its user means, or a refusal.
TEST(NumbersSecondLook, ATextIsTheNumberItsUserMeansOrRefusedInEachLocale)
{
    for (const TLocaleCase& locale : Locales) {
        TUserLocale user(locale);
        for (const TTypedCase& c : TypedCases) {
            const AnsiString text = Ansi(c.Utf8);
            const std::optional<double> meant = locale.ProgramLanguage == 1   ? c.Meant.En
                                              : locale.ProgramLanguage == 0 ? c.Meant.De
                                                                            : c.Meant.Fr;
            const std::string what = std::string(locale.Name) + ": \"" + QString::fromUtf8(c.Utf8).toStdString() + "\"";
            const std::optional<Extended> typed = ReadTypedNumber(text);
            const std::optional<Extended> sheet = ReadValueText(text);
            EXPECT_EQ(Shown(typed), Shown(sheet)) << what << ": the sheets read it otherwise";
            if (!meant) {
                EXPECT_FALSE(typed) << what << " read as " << Shown(typed);
                continue;
            }
            if (c.Meant.MayRefuse && !typed)
                continue;
            ASSERT_TRUE(typed) << what << " refused";
            EXPECT_NEAR(static_cast<double>(*typed), *meant, 1e-9) << what;
        }
    }
}

// What the program shows of a number (a sheet's value, the format dialog's
// output in every kind, the Modbus list's values) reads back as the same
// number where it is typed again: nothing it shows is refused.
TEST(NumbersSecondLook, EveryNumberTheProgramShowsReadsBackAsItself)
{
    const double values[] = {1.0, 1.25, 1.234, 12.345, 123.456, -1.5, 0.125, 1000, 1234.5, 1e-5, 1.5e20, -999.999, 0.001};
    for (const TLocaleCase& locale : Locales) {
        TUserLocale user(locale);
        for (const double v : values) {
            const std::string what = std::string(locale.Name) + ": " + std::to_string(v);
            // Each text and how far from the value its rounding may be.
            std::vector<std::pair<AnsiString, double>> shown = {
                {ValueToStr(v), std::fabs(v) * 1e-7}, {LocaliseDecimalSeparator(FormatGeneral(v, 6, 0)), std::fabs(v) * 1e-5},
                {LocaliseDecimalSeparator(FormatGeneral(v, 15, 0)), std::fabs(v) * 1e-14}};
            for (const Integer decimals : {0, 1, 2, 3, 4})
                for (const bool noZero : {false, true}) {
                    TFormat format;
                    format.Options = TFormatOptions{TFormatOption::Fixed};
                    if (noZero)
                        format.Options.Include(TFormatOption::NoZero);
                    format.Digits = 6;
                    format.Decimals = decimals;
                    const AnsiString text = format.FormatNumber(v);
                    if (text.find('>') == AnsiString::npos)
                        shown.push_back({text, 0.5 * std::pow(10.0, -decimals)});
                }
            for (const auto& [text, rounding] : shown) {
                const auto read = ReadTypedNumber(text);
                ASSERT_TRUE(read) << what << " shown as \"" << text << "\" is refused";
                EXPECT_NEAR(static_cast<double>(*read), v, rounding * 1.000001) << what << " shown as \"" << text << "\"";
                EXPECT_EQ(Shown(ReadValueText(text)), Shown(read)) << what << " shown as \"" << text << "\"";
            }
        }
    }
}

// ---- A spin edit of a real dialog, left every way a user leaves it ----

class FormatDialogSpin : public ::testing::Test {
protected:
    void TearDown() override { LanguageIndex = 0; }

    // Runs the actions on the shown format dialog; the dialog's result and
    // the format as it stored it (only after OK).
    struct TRun {
        int Result = 0;
        TFormat Stored;
    };
    TRun Run(const std::function<void(TFormatDlg&)>& action)
    {
        TFormatDlg dlg;
        TFormat format;
        format.Options = TFormatOptions{TFormatOption::Fixed};
        format.Digits = 4;
        format.Decimals = 2;
        dlg.LoadFormat(format);
        TFormHook hook({[&](TModalForm&) { action(dlg); }});
        TRun run;
        run.Result = dlg.ShowModal();
        run.Stored = format;
        if (run.Result == mrOk)
            dlg.StoreFormat(run.Stored);
        return run;
    }
    static void TypeInto(TUCLSpinEdit* spin, const char* text)
    {
        QApplication::setActiveWindow(spin->window());
        ASSERT_TRUE(QTest::qWaitFor([spin] { return spin->window()->isActiveWindow(); }, 20000));
        QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(5, spin->height() / 2));
        spin->setFocus(Qt::MouseFocusReason);
        spin->SelectAll();
        QTest::keyClicks(spin, text);
    }
    std::size_t Boxes() const { return Person.Requests().size(); }

    TModalHook Person{[](const TModalRequest&) { return TModalAnswer::Button(IDOK); }};
};

// Each way of leaving a spin that holds no number, in the three languages:
// how many boxes, whether the dialog stays, and what it stores.
TEST_F(FormatDialogSpin, ATextThatIsNoNumberIsToldOnceAndNothingIsStored)
{
    enum class TEnds { Open, Ok, Cancelled };
    // A cancel may tell the text or not: nothing is kept either way.
    constexpr std::size_t AtMostOne = 99;
    const struct {
        const char* Name;
        std::function<void(TFormatDlg&)> Act;
        std::size_t Boxes;
        TEnds Ends;
        Integer Digits;   // places before the point afterwards
    } cases[] = {
        {"a minus alone, then Tab",
         [](TFormatDlg& d) {
             TypeInto(d.VK, "-");
             QTest::keyClick(d.VK, Qt::Key_Tab);
             if (d.isVisible())
                 d.reject();
         },
         1, TEnds::Cancelled, 4},
        {"a minus alone, then OK clicked",
         [](TFormatDlg& d) {
             TypeInto(d.VK, "-");
             QTest::mouseClick(d.Button1, Qt::LeftButton);
         },
         1, TEnds::Ok, 4},
        {"a minus alone, then Return, Return again",
         [](TFormatDlg& d) {
             TypeInto(d.VK, "-");
             QTest::keyClick(d.VK, Qt::Key_Return);
             ASSERT_TRUE(d.isVisible()) << "Return with no number closed the dialog";
             EXPECT_EQ(d.VK->GetTextWithoutSuffix(), "4");
             EXPECT_EQ(QApplication::focusWidget(), d.VK) << "Return left the spin";
             QTest::keyClick(d.VK, Qt::Key_Return);
         },
         1, TEnds::Ok, 4},
        {"a minus alone, then Escape",
         [](TFormatDlg& d) {
             TypeInto(d.VK, "-");
             QTest::keyClick(d.VK, Qt::Key_Escape);
         },
         0, TEnds::Cancelled, 4},
        {"a minus alone, then OK by its key (Alt+O)",
         [](TFormatDlg& d) {
             TypeInto(d.VK, "-");
             QTest::keyClick(d.VK, Qt::Key_O, Qt::AltModifier);
             EXPECT_TRUE(QTest::qWaitFor([&d] { return !d.isVisible(); }, 20000)) << "OK by its key did nothing";
         },
         1, TEnds::Ok, 4},
        {"a minus alone, then Cancel clicked",
         [](TFormatDlg& d) {
             TypeInto(d.VK, "-");
             QTest::mouseClick(d.Button2, Qt::LeftButton);
         },
         AtMostOne, TEnds::Cancelled, 4},
        {"a minus alone, then the window closed",
         [](TFormatDlg& d) {
             TypeInto(d.VK, "-");
             d.close();
         },
         0, TEnds::Cancelled, 4},
        {"two spins with a minus alone each, then OK clicked",
         [](TFormatDlg& d) {
             TypeInto(d.VK, "-");
             TypeInto(d.NK, "-");
             QTest::mouseClick(d.Button1, Qt::LeftButton);
         },
         2, TEnds::Ok, 4},
        {"a number, then Return",
         [](TFormatDlg& d) {
             TypeInto(d.VK, "6");
             QTest::keyClick(d.VK, Qt::Key_Return);
         },
         0, TEnds::Ok, 6},
    };
    for (const TLocaleCase& locale : Locales) {
        TUserLocale user(locale);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(locale.Name) + ", " + c.Name);
            const std::size_t before = Boxes();
            bool stillOpen = false;
            const TRun run = Run([&](TFormatDlg& d) {
                c.Act(d);
                stillOpen = d.isVisible();
                if (stillOpen)
                    d.reject();
            });
            const std::size_t told = Boxes() - before;
            if (c.Boxes == AtMostOne)
                EXPECT_LE(told, 1u);
            else
                EXPECT_EQ(told, c.Boxes);
            for (std::size_t k = before; k < Boxes(); ++k)
                EXPECT_EQ(Person.Requests()[k].Text, RefusedNumberText("-"));
            EXPECT_FALSE(stillOpen && c.Ends != TEnds::Open) << "the dialog stayed open";
            EXPECT_EQ(run.Result == mrOk, c.Ends == TEnds::Ok);
            if (run.Result == mrOk) {
                EXPECT_EQ(run.Stored.Digits, c.Digits);
            }
        }
    }
}

// ---- The Modbus request list's write value ----

class ModbusWriteValue : public ::testing::Test {
protected:
    void TearDown() override { ResetGlobals(); }

    // Types the text into the request's write value, key by key, and takes
    // it by OK clicked; whether the editor stayed open.
    bool TypeAndOk(TModbusRequest& request, const QString& typed)
    {
        bool stayedOpen = false;
        TModbusRequestListDlg& dlg = ModbusRequestListDlg();
        dlg.SetLists(devices_, presets_, sequence_);
        TFormHook hook({[&](TModalForm& form) {
            QTreeWidgetItem* node = dlg.NodeOf(TModbusRequestListDlg::Request, &request);
            dlg.Tree->setCurrentItem(node);
            QLineEdit* edit = dlg.edWriteValue;
            ASSERT_TRUE(edit->isVisible());
            edit->setFocus();
            edit->selectAll();
            for (const QChar letter : typed)
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(letter), Qt::NoModifier);
            QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
            stayedOpen = form.isVisible();
            if (stayedOpen)
                form.reject();
        }});
        dlg.ShowModal();
        return stayedOpen;
    }

    TModbusConnectDataList devices_;
    TModbusRequestList presets_;
    TModbusRequestList sequence_;
};

// A list of values for a write of several registers: every item a number
// or the whole text told once and the value kept; the registers written
// are the numbers the items show. A write of one value takes one number: a
// list there would write its first item and drop the others unseen.
TEST_F(ModbusWriteValue, AListIsTakenWholeOrToldOnceAndKept)
{
    QString hundred;
    for (int k = 1; k <= 100; ++k)
        hundred += QString::number(k) + (k < 100 ? ";" : "");
    constexpr Byte Registers = 7, Register = 5, Coil = 4;   // functions 16, 6 and 5
    const struct {
        Byte Function;
        QString Typed;
        bool Takes;
        std::vector<Word> Written;   // registers 0.. of a taken text
    } rows[] = {
        {Registers, "1;2;abc", false, {}},
        {Registers, "1;;2", false, {}},
        {Registers, ";", false, {}},
        {Registers, "1;2;", false, {}},
        {Registers, "1; 2 ;3", true, {1, 2, 3}},
        {Registers, "\t1;2;3\r\n", true, {1, 2, 3}},
        {Registers, QString::fromUtf8("\u0661;\u0662;\u0663"), true, {1, 2, 3}},
        {Registers, QString::fromUtf8("\u06f1\u06f0;\u0967\u0968;\uff13"), true, {10, 12, 3}},
        {Registers, QString::fromUtf8("1\u2009000;2"), true, {1000, 2}},
        {Registers, "1'000;$10;-1", true, {1000, 16, 0xFFFF}},
        {Registers, hundred, true, {1, 2, 3}},
        {Register, "12", true, {12}},
        {Register, "1;2", false, {}},
        {Register, "5;", false, {}},
        {Coil, "1;0", false, {}},
        {Coil, "1", true, {1}},
    };
    for (const TLocaleCase& locale : Locales) {
        TUserLocale user(locale);
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(locale.Name) + ", function index " + std::to_string(row.Function) + ": " +
                         row.Typed.left(40).toStdString());
            sequence_.clear();
            sequence_.push_back(std::make_unique<TModbusRequest>());
            TModbusRequest& request = *sequence_.back();
            request.Name = "W";
            request.FunctionIndex = row.Function;
            request.VarType = TModbusRequest::Int16;
            request.VarCount = row.Function == Registers ? 3 : 1;
            request.DefaultWriteValue = "7";
            TModalHook person([](const TModalRequest&) { return TModalAnswer::Button(IDOK); });
            const bool stayedOpen = TypeAndOk(request, row.Typed);
            EXPECT_EQ(stayedOpen, !row.Takes);
            ASSERT_EQ(person.Requests().size(), row.Takes ? 0u : 1u);
            if (!row.Takes) {
                EXPECT_EQ(person.Requests().front().Text, RefusedNumberText(QStringToAnsi(row.Typed)));
                EXPECT_EQ(request.DefaultWriteValue, "7");
                continue;
            }
            for (std::size_t k = 0; k < row.Written.size(); ++k)
                EXPECT_EQ(request.EncodeWriteValue(static_cast<Integer>(k)), row.Written[k]) << "register " << k;
        }
    }
}

} // namespace

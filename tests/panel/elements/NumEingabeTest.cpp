// The numeric input as an operator uses it: typing into the field (the first
// key after an accepted value starts a new number, the field shows the
// complement colour until the value is taken), the ways a value is taken
// (Return, the button, leaving by Tab), the hotkeys, the state text, the
// record with its version gate, the web form and the settings sheet.
#include "OperatingElementTest.h"

#include "panel/elements/FP_NumEingabe.h"
#include "support/SystemLocale.h"
#include "support/TypedNumbers.h"
#include "panel/framework/FrontplatteGlobals.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/Utf8Literal.h"
#include "ui/controls/UCLEdit.h"
#include "ui/controls/UCLSpeedButton.h"

#include <QLineEdit>
#include <QToolTip>
#include <QTemporaryDir>

namespace {

class NumEingabe : public OperatingElementTest {
protected:
    // The element operated, its edit holding the focus, its values counted.
    TNumEingabe& Typed(TNumEingabe& input)
    {
        Operated(input);
        input.Edit->setFocus();
        EXPECT_TRUE(input.Edit->hasFocus());
        input.OnSetWert = [this](TNumEingabe* sender) { Taken.push_back(sender->Value); };
        return input;
    }
    static AnsiString Text(const TNumEingabe& input) { return QStringToAnsi(input.Edit->GetText()); }

    std::vector<double> Taken;
};

constexpr TColor Complement = 0x0000FF;   // of the text colour 0xFFFF00

TEST_F(NumEingabe, ANewInputInEachLanguage)
{
    const AnsiString hints[] = {"Numerische Eingabe", "Numeric input", "Entr\xE9" "e num\xE9rique"};
    for (Integer language : {0, 1, 2}) {
        LanguageIndex = language;
        TNumEingabe input;
        EXPECT_EQ(input.Hint(), hints[language]);
    }
    TNumEingabe input;
    EXPECT_EQ(input.size(), QSize(96, 21));
    EXPECT_EQ(Text(input), " 0");
    EXPECT_EQ(input.Edit->Color(), 0u);
    EXPECT_EQ(input.Edit->FontColor(), 0xFFFF00u);
    EXPECT_EQ(input.ReturnButton->geometry(), QRect(78, 1, 17, 19));
    EXPECT_EQ(input.Edit->geometry(), QRect(1, 1, 77, 19));
    EXPECT_EQ(input.Edit->font().pixelSize(), 15);
    EXPECT_EQ(input.Hotkeys.size(), 5u);
    EXPECT_EQ(input.ExtraList, (std::vector<AnsiString>{" ---", "= NUL", "= RST"}));
    EXPECT_FALSE(input.ReturnButton->GetGlyph().isNull());
}

TEST_F(NumEingabe, TypingStartsANewNumberAndReturnTakesIt)
{
    TNumEingabe input;
    Typed(input);
    QTest::keyClicks(input.Edit, "3,5");
    EXPECT_EQ(Text(input), "3,5");
    EXPECT_FALSE(input.Fresh);
    EXPECT_EQ(input.Edit->Color(), Complement);
    EXPECT_TRUE(Taken.empty());
    QTest::keyClick(input.Edit, Qt::Key_Return);
    EXPECT_EQ(input.Value, 3.5);
    EXPECT_EQ(Text(input), " 3.5");
    EXPECT_EQ(Taken, std::vector<double>{3.5});
    EXPECT_EQ(input.Edit->Color(), 0u);
    EXPECT_TRUE(input.Fresh);

    // After a taken value the first key replaces the whole text; further
    // keys edit what is typed.
    QTest::keyClicks(input.Edit, "7");
    EXPECT_EQ(Text(input), "7");
    EXPECT_EQ(input.Edit->Color(), Complement);
    QTest::keyClick(input.Edit, Qt::Key_Backspace);
    QTest::keyClicks(input.Edit, "-12e2");
    EXPECT_EQ(Text(input), "-12e2");
    EXPECT_EQ(input.Value, 3.5);
    QTest::keyClick(input.Edit, Qt::Key_Enter);
    EXPECT_EQ(input.Value, -1200);
    EXPECT_EQ(Text(input), " -1200");

    // Text that is no one number is refused, not cut to the number it
    // begins with: the value stays and the text waits, marked, to be
    // typed over.
    QTest::keyClicks(input.Edit, "4x5");
    QTest::keyClick(input.Edit, Qt::Key_Return);
    EXPECT_EQ(input.Value, -1200);
    EXPECT_EQ(Text(input), "4x5");
    QTest::keyClicks(input.Edit, "abc");
    EXPECT_EQ(Text(input), "abc");
    QTest::keyClick(input.Edit, Qt::Key_Return);
    EXPECT_EQ(input.Value, -1200);
    // Beyond the range of the value: the value stays.
    QTest::keyClicks(input.Edit, "1e999");
    QTest::keyClick(input.Edit, Qt::Key_Return);
    EXPECT_EQ(input.Value, -1200);
    EXPECT_EQ(Text(input), "1e999");
    EXPECT_EQ(Taken.size(), 2u);
}

// A refused text at run-time: the running panel is not held up by a box.
// The field says why beside itself, once for each confirmation, keeps the
// value and nothing is announced; the text stays marked in the field, so
// the next key starts the correction.
TEST_F(NumEingabe, ARefusedTextIsToldBesideTheFieldOnceAndWaitsToBeCorrected)
{
    struct TShowCount : QObject {
        int Shown = 0;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Show && watched->objectName() == "qtooltip_label")
                ++Shown;
            return false;
        }
    } tips;
    qApp->installEventFilter(&tips);
    TModalHook person([](const TModalRequest&) { return TModalAnswer::Button(IDOK); });
    LanguageIndex = 1;
    std::vector<const char*> refused{"4x5", "1.000,5", "1e999"};
    for (const auto& c : TypedNumbers)
        if (!c.Number)
            refused.push_back(c.Utf8);
    TNumEingabe input;
    QLineEdit next(&Host);
    next.move(20, 100);
    next.show();
    Typed(input);
    input.Take(3);
    Taken.clear();
    const auto typeIn = [&](const QString& text) {
        for (const QChar letter : text)
            QTest::sendKeyEvent(QTest::Click, input.Edit, Qt::Key_unknown, QString(letter), Qt::NoModifier);
    };
    for (const char* utf8 : refused) {
        const QString typed = QString::fromUtf8(utf8);
        typeIn(typed);
        ASSERT_EQ(input.Edit->GetText(), typed);
        tips.Shown = 0;
        QTest::keyClick(input.Edit, Qt::Key_Return);
        EXPECT_EQ(tips.Shown, 1) << utf8;
        EXPECT_EQ(QToolTip::text(), "\"" + typed + "\" is not a valid number. The value stays as it was.") << utf8;
        EXPECT_EQ(input.Value, 3) << utf8;
        EXPECT_TRUE(Taken.empty()) << utf8;
        EXPECT_EQ(input.Edit->GetText(), typed) << utf8;
        EXPECT_EQ(input.Edit->GetSelText(), typed) << utf8;
        EXPECT_TRUE(input.Edit->hasFocus()) << utf8;
        EXPECT_EQ(input.Edit->Color(), Complement) << utf8;
        EXPECT_FALSE(input.Fresh) << utf8;
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
    }
    EXPECT_TRUE(person.Requests().empty());
    // Leaving the field with it: told once more, nothing taken.
    tips.Shown = 0;
    QTest::keyClick(input.Edit, Qt::Key_Tab);
    EXPECT_EQ(tips.Shown, 1);
    EXPECT_EQ(input.Value, 3);
    EXPECT_TRUE(Taken.empty());
    // The correction typed over the marked text is taken.
    input.Edit->setFocus();
    input.Edit->SelectAll();
    typeIn(QString::fromUtf8("１２．５"_utf8));
    QTest::keyClick(input.Edit, Qt::Key_Return);
    EXPECT_EQ(input.Value, 12.5);
    EXPECT_EQ(Text(input), " 12.5");
    EXPECT_EQ(Taken, std::vector<double>{12.5});
    EXPECT_TRUE(person.Requests().empty());
    qApp->removeEventFilter(&tips);
}

// Numbers typed with the digits, group signs, point and minus of other
// scripts, each key bringing its character as a keyboard layout or an input
// method does: taken as the number they show, or refused where a group sign
// could mean two numbers.
TEST_F(NumEingabe, NumbersTypedInOtherScriptsAreTheNumbersTheyShow)
{
    TNumEingabe input;
    Typed(input);
    for (const auto& c : TypedNumbers) {
        QTest::keyClicks(input.Edit, "3");
        QTest::keyClick(input.Edit, Qt::Key_Return);
        ASSERT_EQ(input.Value, 3);
        for (const QChar letter : QString::fromUtf8(c.Utf8))
            QTest::sendKeyEvent(QTest::Click, input.Edit, Qt::Key_unknown, QString(letter), Qt::NoModifier);
        EXPECT_EQ(input.Edit->GetText(), QString::fromUtf8(c.Utf8));
        QTest::keyClick(input.Edit, Qt::Key_Return);
        EXPECT_EQ(input.Value, static_cast<double>(c.Number.value_or(3))) << c.Utf8;
    }
}

// Under every system locale a typed number is taken whole or refused.
class NumEingabeInLocale : public NumEingabe, public InSystemLocale {};
ZK_IN_SYSTEM_LOCALES(NumEingabeInLocale);

TEST_P(NumEingabeInLocale, TypedNumbersAreTakenWholeOrRefused)
{
    const struct {
        const char* Typed;
        double Value;
        const char* Shown;   // none: refused, the typed text stays
    } cases[] = {
        {"7", 7, " 7"},
        {"1 000", 1000, " 1000"},
        {"1.000,5", 1000, nullptr},   // refused: the value before stays
        {"2,5", 2.5, " 2.5"},
        {"1,000.5", 2.5, nullptr},
        {"-0.25", -0.25, " -0.25"},
    };
    TNumEingabe input;
    Typed(input);
    for (const auto& c : cases) {
        QTest::keyClicks(input.Edit, c.Typed);
        QTest::keyClick(input.Edit, Qt::Key_Return);
        EXPECT_EQ(input.Value, c.Value) << c.Typed;
        EXPECT_EQ(Text(input), c.Shown ? Localised(c.Shown) : std::string(c.Typed)) << c.Typed;
    }
}

TEST_F(NumEingabe, TheButtonAndLeavingTheFieldTakeTheValue)
{
    TNumEingabe input;
    QLineEdit next(&Host);
    next.move(20, 100);
    next.show();
    Typed(input);
    QTest::keyClicks(input.Edit, "8.25");
    QTest::mouseClick(input.ReturnButton, Qt::LeftButton, Qt::NoModifier, QPoint(8, 9));
    EXPECT_EQ(Taken.size(), 1u);
    EXPECT_EQ(input.Value, 8.25);
    EXPECT_EQ(Text(input), " 8.25");
    EXPECT_EQ(input.Edit->Color(), 0u);

    input.Edit->setFocus();
    QTest::keyClicks(input.Edit, "12");
    QTest::keyClick(input.Edit, Qt::Key_Tab);
    EXPECT_FALSE(input.Edit->hasFocus());
    EXPECT_EQ(input.Value, 12);
    EXPECT_EQ(Text(input), " 12");
    EXPECT_EQ(Taken, (std::vector<double>{8.25, 12}));
}

TEST_F(NumEingabe, TheHotkeysOfARunningPanel)
{
    TNumEingabe* input = OnRunningPanel<TNumEingabe>("TNumEingabe");
    ASSERT_NE(input, nullptr);
    input->DefaultValue = 2.5;
    input->OnSetWert = [this](TNumEingabe* sender) { Taken.push_back(sender->Value); };
    input->Take(9);
    // The key elsewhere on the panel: in the field it would be typed too.
    // Leaving the field takes its value once more.
    Panel->setFocus();
    Taken.clear();
    PressHotkey(*input, TNumEingabe::ToZero);
    EXPECT_EQ(input->Value, 0);
    EXPECT_EQ(Text(*input), " 0");
    PressHotkey(*input, TNumEingabe::ToDefault);
    EXPECT_EQ(input->Value, 2.5);
    EXPECT_EQ(Text(*input), " 2.5");
    // Each announced as it comes and once more as it is accepted.
    EXPECT_EQ(Taken, (std::vector<double>{0, 0, 2.5, 2.5}));
    // " ---" takes the value again: an unconfirmed text gives way to it.
    input->Edit->SetText("77");
    PressHotkey(*input, TNumEingabe::NoAction);
    EXPECT_EQ(input->Value, 2.5);
    EXPECT_EQ(Text(*input), " 2.5");
    EXPECT_EQ(input->Edit->Color(), 0u);
}

TEST_F(NumEingabe, ResetAndTheStateText)
{
    QTemporaryDir dir;
    TIniFile file(dir.filePath("state.set").toStdString());
    TNumEingabe input;
    input.SetElementName("Num1");
    input.OnSetWert = [this](TNumEingabe* sender) { Taken.push_back(sender->Value); };
    input.DefaultValue = -4;
    input.ResetToDefault();
    EXPECT_EQ(input.Value, -4);
    EXPECT_EQ(Text(input), " -4");
    EXPECT_EQ(Taken, (std::vector<double>{-4, -4}));

    // A check takes what the field holds: a typed text too.
    Taken.clear();
    input.Edit->SetText("3");
    EXPECT_FALSE(input.LoadState(file, "MAIN", true));
    EXPECT_EQ(input.Value, 3);
    EXPECT_EQ(Taken, std::vector<double>{3});
    file.WriteString("MAIN.Num1", "Value", "12.5");
    EXPECT_TRUE(input.LoadState(file, "MAIN", true));
    EXPECT_EQ(input.Value, 3);
    Taken.clear();
    EXPECT_TRUE(input.LoadState(file, "MAIN", false));
    EXPECT_EQ(input.Value, 12.5);
    EXPECT_EQ(Text(input), " 12.5");
    EXPECT_EQ(Taken, (std::vector<double>{12.5, 12.5}));
    // The text as shown is saved, also one not yet confirmed.
    input.Edit->SetText("99");
    input.SaveState(file, "MAIN");
    TNumEingabe other;
    other.SetElementName("Num1");
    EXPECT_TRUE(other.LoadState(file, "MAIN", false));
    EXPECT_EQ(other.Value, 99);
}

TEST_F(NumEingabe, TheRecordReadsBackAndAnOldOneLosesAPixelOfBevel)
{
    TNumEingabe input;
    input.resize(120, 25);
    input.DefaultValue = 6.5;
    input.SetHintergrundFarbe(0x102030);
    input.TextColor = 0x405060;
    const TBytes bytes = Record(input);
    TStreamBytes own;
    own.Int(120).Int(25);
    const double preset = 6.5;
    const auto* b = reinterpret_cast<const Byte*>(&preset);
    for (int i = 0; i < 8; ++i)
        own.Raw({b[i]});
    own.Raw({0x30, 0x20, 0x10, 0, 0x60, 0x50, 0x40, 0});

    TNumEingabe copy;
    ASSERT_TRUE(RecordRoundTrip(bytes, own.Bytes, copy));
    EXPECT_EQ(copy.size(), QSize(120, 25));
    EXPECT_EQ(Text(copy), " 6.5");
    EXPECT_EQ(copy.Edit->Color(), 0x102030u);
    EXPECT_EQ(copy.Edit->FontColor(), 0x405060u);
    EXPECT_EQ(copy.BevelWidth, 1);

    // Version 42: no web tail (sort order, two flags, two empty line lists).
    TBytes old(bytes.begin(), bytes.end() - own.Bytes.size() - 8);
    old.insert(old.end(), own.Bytes.begin(), own.Bytes.end());
    TNumEingabe early;
    Read(early, old, 42);
    EXPECT_EQ(early.BevelWidth, 0);
    EXPECT_EQ(early.DefaultValue, 6.5);
    old.resize(old.size() - 3);
    TNumEingabe shortRead;
    EXPECT_THROW(Read(shortRead, old, 42), EReadError);
}

TEST_F(NumEingabe, TheWebFormReachesTheElement)
{
    QTemporaryDir base;
    WebBaseFolder = base.path().toStdString() + "/";
    WebClientNumber = 2;
    WebPanelPrefix = "PANEL";
    for (Integer language : {0, 1, 2}) {
        LanguageIndex = language;
        TNumEingabe input;
        input.FullName = "MainModul.Num1";
        input.SetFrontplattenNR(1);
        input.WebTitle = false;
        input.Edit->SetText(QString::fromLatin1("1\"<2"));
        THtmlLines lines;
        input.WriteHtmlDetails(lines);
        const AnsiString submit[] = {"Absenden", "Submit", "Envoyer"};
        ASSERT_GE(lines.size(), 5u);
        EXPECT_EQ(std::vector<AnsiString>(lines.end() - 5, lines.end()),
                  (std::vector<AnsiString>{
                      "</BR>", "<form action=\"/Submit\">",
                      "<input style=\"width:96px;\" name=\"Client2.FPL1.MainModul.Num1\" type=\"text\" size=\"30\" "
                      "maxlength=\"30\" Value=\"1&quot;&lt;2\">",
                      "<input type=\"submit\" value=\"" + submit[language] + "\">", "</form>"}));
    }
    LanguageIndex = 0;
    TNumEingabe input;
    input.FullName = "MainModul.Num1";
    THtmlLines lines;
    input.WriteHtmlBody(lines);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], "<area shape=\"rect\" coords=\"0,0,96,21\" HREF=\"/Details?ClientNo=2&FPLNo=0&Control="
                        "MainModul.Num1&Action=1\"alt=\"Numerische Eingabe\" title=\"Numerische Eingabe\">");

    input.OnSetWert = [this](TNumEingabe* sender) { Taken.push_back(sender->Value); };
    input.WebSetValue("7,25");
    EXPECT_EQ(input.Value, 7.25);
    EXPECT_EQ(Text(input), " 7.25");
    input.WebSetValue("1e999");
    EXPECT_EQ(input.Value, 7.25);
    // No number: refused as a typed one is.
    input.WebSetValue("nan");
    EXPECT_EQ(input.Value, 7.25);
    EXPECT_EQ(Taken, (std::vector<double>{7.25, 7.25, 7.25, 7.25, 7.25, 7.25}));
}

TEST_F(NumEingabe, TheSettingsSheet)
{
    TNumEingabe input;
    auto fill = [](const char* preset) {
        return [=](const AnsiString& caption, TPropEditor* editor) {
            if (auto* edit = dynamic_cast<TEditPropEditor*>(editor); edit && caption == Translate("Vorgabe"))
                edit->Edit->setText(preset);
        };
    };
    const char* texts[][3] = {{"Farbe", "Colour", "Couleur"}, {"Vorgabe", "Default", "Par d\xE9" "faut"}};
    for (Integer language : {0, 1, 2}) {
        LanguageIndex = language;
        std::vector<AnsiString> captions;
        Integer help = 0;
        Sheet([&] { return input.EditProperties(); }, fill("3"), false, &captions, &help);
        EXPECT_EQ(help, 18160);
        for (const auto& text : texts)
            EXPECT_EQ(Translate(text[0]), AnsiString(text[language]));
        EXPECT_NE(std::find(captions.begin(), captions.end(), Translate("Vorgabe")), captions.end());
        EXPECT_NE(std::find(captions.begin(), captions.end(), Translate("Hotkey") + " 5"), captions.end());
        EXPECT_EQ(std::find(captions.begin(), captions.end(), Translate("Hotkey") + " 6"), captions.end());
    }
    LanguageIndex = 0;
    // Cancel: the row kept its text.
    EXPECT_EQ(input.DefaultValue, 0);
    EXPECT_EQ(Sheet([&] { return input.EditProperties(); }, fill("-0,5"), true), 1);
    EXPECT_EQ(input.DefaultValue, -0.5);
}

} // namespace

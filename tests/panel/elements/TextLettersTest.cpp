// Every letter a user types is kept: each text entry of the panel and the
// board takes Czech, Polish, Greek and Russian letters, a letter from a dead
// key and a character beyond the 16-bit plane through OK, shows them after
// its record (or its run state) is read back, and writes them into its web
// page's lines.
#include "OperatingElementTest.h"

#include "dialogs/DLG_Default.h"
#include "engine/Text.h"
#include "panel/elements/FP_Auswahlliste.h"
#include "panel/elements/FP_NumDisplay.h"
#include "panel/framework/FP_Decorations.h"
#include "panel/elements/FP_Meter.h"
#include "panel/framework/FrontplatteGlobals.h"
#include "panel/elements/FP_String_Eingabe.h"
#include "platform/AnsiChars.h"
#include "platform/AnsiText.h"
#include "platform/Canvas.h"
#include "platform/IniFile.h"
#include "platform/Stream.h"
#include "ui/controls/UCLEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <functional>
#include <numeric>

namespace {

struct TSample {
    const char* Language;
    const char* Typed;   // UTF-8
};

const TSample Samples[] = {
    {"Czech", "M\u011B\u0159en\u00ED teploty \u0159\u017E"},
    {"Polish", "\u0141\u00F3d\u017A \u017C\u00F3\u0142w"},
    {"Greek", "\u03A9\u03BC\u03AD\u03B3\u03B1"},
    {"Russian", "\u041F\u0440\u0438\u0432\u0435\u0442"},
    {"dead key", "T\u00EAte"},
    {"emoji", "Kurve \U0001F600"},
};

// What an entry shows after OK, after its text is read back, and the web
// page's lines of the read-back element (none for the board).
struct TShown {
    QString AfterOk;
    QString ReadBack;
    THtmlLines Page;
};

class TextLetters : public OperatingElementTest {
protected:
    // The sheet opened by open() with the row of the caption given typed.
    // With byKeys each character goes in as the keyboard sends it.
    static void Typed(const std::function<Integer()>& open, const AnsiString& caption, const QString& typed,
                      bool byKeys = false)
    {
        bool found = false;
        EXPECT_EQ(Sheet(open,
                        [&](const AnsiString& row, TPropEditor* editor) {
                            if (row != caption)
                                return;
                            found = true;
                            if (auto* edit = dynamic_cast<TEditPropEditor*>(editor); edit && byKeys) {
                                edit->Edit->clear();
                                TypeText(*edit->Edit, typed);
                            } else if (edit)
                                edit->Edit->setText(typed);
                            else if (auto* memo = dynamic_cast<TMemoPropEditor*>(editor))
                                memo->Memo->setPlainText(typed + "\nzwei");
                        },
                        true),
                  mrOk);
        EXPECT_TRUE(found) << caption;
    }
    // Each character as the keyboard sends it (QTest's clicks carry Latin-1
    // only); a character beyond the 16-bit plane is one key.
    static void TypeText(QWidget& widget, const QString& text)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const qsizetype n = text.at(i).isHighSurrogate() ? 2 : 1;
            const QString one = text.mid(i, n);
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, one);
            QApplication::sendEvent(&widget, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, one);
            QApplication::sendEvent(&widget, &release);
            i += n - 1;
        }
    }
    template <class T>
    static std::unique_ptr<T> ReadBack(T& element)
    {
        auto copy = std::make_unique<T>();
        Read(*copy, Record(element), 255);
        return copy;
    }
    template <class T>
    static THtmlLines Page(T& element)
    {
        THtmlLines lines;
        element.WriteHtmlDetails(lines);
        return lines;
    }
};

TEST_F(TextLetters, EveryEntryKeepsEveryLetter)
{
    QTemporaryDir web;
    WebBaseFolder = web.path().toStdString() + "/";
    WebPanelPrefix = "PANEL";
    const struct {
        const char* Name;
        std::function<TShown(const QString&)> Enter;
    } entries[] = {
        {"text input's default",
         [](const QString& typed) {
             TFP_Str_Edit input;
             Typed([&] { return input.EditProperties(); }, "Vorgabe", typed);
             auto copy = ReadBack(input);
             return TShown{AnsiToQString(input.Vorgabe), copy->Edit->GetText(), Page(*copy)};
         }},
        {"text input typed and accepted",
         [this](const QString& typed) {
             TFP_Str_Edit input;
             Operated(input);
             input.Edit->setFocus();
             TypeText(*input.Edit, typed);
             QTest::keyClick(input.Edit, Qt::Key_Return);
             QTemporaryDir dir;
             TIniFile file(dir.filePath("state.set").toStdString());
             input.SetElementName("SE1");
             input.SaveState(file, "MAIN");
             TFP_Str_Edit other;
             other.SetElementName("SE1");
             other.LoadState(file, "MAIN", false);
             return TShown{AnsiToQString(input.Value), AnsiToQString(other.Value), Page(other)};
         }},
        {"hint",
         [](const QString& typed) {
             TFP_Str_Edit input;
             Typed([&] { return input.EditProperties(); }, "Hinweistext", typed);
             auto copy = ReadBack(input);
             return TShown{AnsiToQString(input.Hint()), AnsiToQString(copy->Hint()), Page(*copy)};
         }},
        {"selection list's text rows",
         [](const QString& typed) {
             TAuswahlliste list;
             Typed([&] { return list.EditProperties(); }, "Text", typed);
             auto copy = ReadBack(list);
             return TShown{AnsiToQString(list.Items().at(0)), AnsiToQString(copy->Items().at(0)), Page(*copy)};
         }},
        {"board text label",
         [](const QString& typed) {
             const std::unique_ptr<TText> label(CreateBauteil<TText>());
             TFont font;
             Typed([&] { return EditTextLabel(label->Text, font); }, "Text", typed);
             TMemoryStream stream;
             {
                 TWriter writer(stream);
                 label->WriteData(stream, writer);
             }
             stream.SetPosition(0);
             const std::unique_ptr<TText> copy(CreateBauteil<TText>());
             TReader reader(stream);
             copy->ReadData(stream, reader, 46);
             return TShown{AnsiToQString(label->Text), AnsiToQString(copy->Text), {}};
         }},
    };
    for (const auto& entry : entries) {
        for (const TSample& sample : Samples) {
            SCOPED_TRACE(std::string(entry.Name) + ", " + sample.Language);
            const QString typed = QString::fromUtf8(sample.Typed);
            const TShown shown = entry.Enter(typed);
            EXPECT_EQ(shown.AfterOk, typed);
            EXPECT_EQ(shown.ReadBack, typed);
            if (shown.Page.empty())
                continue;
            const QString page = AnsiToQString(
                std::accumulate(shown.Page.begin(), shown.Page.end(), AnsiString(), [](AnsiString all, const AnsiString& line) {
                    return std::move(all) + line + "\n";
                }));
            EXPECT_TRUE(page.contains(typed)) << page.toStdString();
        }
    }
}

// A text kept in a fixed-size field of its element's record takes as many
// characters of every script as the field's limit, typed key by key: one
// more is refused, and what OK keeps is what the record gives back.
TEST_F(TextLetters, AFixedFieldTakesItsCharactersInEveryScript)
{
    const struct {
        const char* Name;
        std::function<QString(const QString&)> Enter;   // the text after OK, checked against its read-back
        qsizetype Limit;                                 // characters
    } entries[] = {
        {"meter's unit",
         [](const QString& text) {
             TMeter meter;
             Typed([&] { return meter.EditProperties(); }, "Einheit", text, true);
             EXPECT_EQ(AnsiToQString(ReadBack(meter)->MEinheit), AnsiToQString(meter.MEinheit));
             return AnsiToQString(meter.MEinheit);
         },
         255},
        {"panel label",
         [](const QString& text) {
             TBeschriftung label;
             Typed([&] { return label.EditProperties(); }, "Text", text, true);
             EXPECT_EQ(AnsiToQString(ReadBack(label)->Text), AnsiToQString(label.Text));
             return AnsiToQString(label.Text);
         },
         60},
        {"board label",
         [](const QString& text) {
             const std::unique_ptr<TText> label(CreateBauteil<TText>());
             TFont font;
             Typed([&] { return EditTextLabel(label->Text, font); }, "Text", text, true);
             TMemoryStream stream;
             {
                 TWriter writer(stream);
                 label->WriteData(stream, writer);
                 label->WriteData(stream, writer);   // a second record right after the first
             }
             stream.SetPosition(0);
             TReader reader(stream);
             for (int k = 0; k < 2; ++k) {
                 const std::unique_ptr<TText> copy(CreateBauteil<TText>());
                 copy->ReadData(stream, reader, 46);
                 EXPECT_EQ(AnsiToQString(copy->Text), AnsiToQString(label->Text));
             }
             return AnsiToQString(label->Text);
         },
         50},
    };
    const struct {
        const char* Script;
        const char* Letter;   // UTF-8
    } letters[] = {
        {"Czech", "\u011B"},  {"Polish", "\u0142"}, {"Greek", "\u03C9"}, {"Russian", "\u0444"},
        {"Hebrew", "\u05E9"}, {"Chinese", "\u4E2D"}, {"Emoji", "\U0001F600"}, {"Ascii", "a"},
    };
    for (const auto& entry : entries) {
        for (const auto& letter : letters) {
            SCOPED_TRACE(std::string(entry.Name) + ", " + letter.Script);
            const QString one = QString::fromUtf8(letter.Letter);
            const QString full = one.repeated(entry.Limit);
            EXPECT_EQ(entry.Enter(full + one).toStdString(), full.toStdString());
        }
    }
}

// A unit holds 255 characters of any letters, cut after a letter, never
// inside one, and the same after its record is read back.
TEST_F(TextLetters, TheUnitKeepsItsCharacters)
{
    const QString letters(255, QChar(0x0444));
    TNumDisplay display;
    display.SetNDEinheit(QStringToAnsi(letters + QChar(0x0436)));
    EXPECT_EQ(AnsiToQString(display.NDEinheit), letters);
    EXPECT_EQ(AnsiToQString(ReadBack(display)->NDEinheit), letters);
}

}   // namespace

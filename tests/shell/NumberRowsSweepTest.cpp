// Every number row of every sheet the program's registration gives (each
// component class as the palette places it, its element, the panel's own
// elements, every device), typed key by key in a real window (Xvfb, a window
// manager; Return and the OK button through XTest) with the project's number
// table, closed by Return and by the mouse. A text the row shows as a number
// does what its plain ASCII digits typed into the same row do (the same
// project afterwards, or the same refusal); any other text is told once,
// nothing is taken and the project is as it was. Each row gets every text of
// the table that is no number, alternately closed by Return and by the mouse,
// in one window while the sheet stays open; the numbers of the table go round
// the rows, two a row (one by Return, one by the mouse), so that each meets
// rows of every kind. The classes are split into shards, each a test of its
// own that runs beside the others. Rows of hexadecimal digits (an address, the
// address decoder's range) read no decimal number and a device's free text
// rows no number at all: they are left to their own suites, as are the
// correction table's fields for a pair to add, which its Add button reads,
// not OK.
#include "shell/EverySheet.h"
#include "shell/InstalledDevices.h"

#include "dialogs/Props.h"
#include "fakes/FakePortSpace.h"
#include "hardware/framework/DeviceRow.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/NumberText.h"
#include "support/KeyboardLayouts.h"
#include "support/TypedNumbers.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>

#include <charconv>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr int Shards = 8;

// A row's text that holds a number the sheet shows.
bool ShowsNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?[0-9]+([.,][0-9]*)?([eE][-+]?[0-9]+)?\\s*$"));
    return number.match(text).hasMatch();
}

// The caption of the sheet's row that holds the edit, else the edit's name.
QString RowCaption(const QLineEdit* edit)
{
    for (const QWidget* up = edit->parentWidget(); up; up = up->parentWidget())
        if (const auto* row = qobject_cast<const TPropEditor*>(up))
            return row->CaptionText();
    return edit->objectName();
}

// The captions of a device's text rows: its address of four hexadecimal
// digits, or a free text that may hold digits (a module's local ID).
std::set<QString> TextRows(TBauteil* object)
{
    std::set<QString> captions;
    if (TIOInterface* device = object ? DeviceOf(object) : nullptr)
        for (const std::span<const TDeviceField> fields : {device->BaseFields(), device->Fields()})
            for (const TDeviceField& field : fields)
                if (field.Access.Kind == TFieldKind::Text && field.Caption[0])
                    captions.insert(AnsiToQString(RowText(field.Caption)));
    return captions;
}

// The rows of a shown sheet that hold a decimal number and take keys, in a
// fixed order.
std::vector<QLineEdit*> NumberRows(TModalForm& sheet, const std::set<QString>& hexRows)
{
    std::vector<QLineEdit*> rows;
    for (QLineEdit* edit : sheet.findChildren<QLineEdit*>()) {
        const QString caption = RowCaption(edit);
        if (edit->isVisible() && edit->isEnabled() && !edit->isReadOnly() && ShowsNumber(edit->text()) &&
            !caption.contains(QLatin1String("hex"), Qt::CaseInsensitive) && !hexRows.count(caption))
            rows.push_back(edit);
    }
    return rows;
}

// The number as its plain ASCII digits.
QString AsciiDigitsOf(Extended value)
{
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, static_cast<double>(value)).ptr;
    return QString::fromLatin1(text, end - text);
}

std::string Utf8(const QString& text)
{
    return text.toStdString();
}

// What came of one text typed into a row and the sheet closed.
struct TOutcome {
    bool Closed = false;
    std::size_t Boxes = 0;
    QByteArray Project;
};

class NumberRowsSweep : public TInstalledDevicesFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        TInstalledDevicesFixture::SetUp();
        LanguageIndex = 1;
    }

    // The row made ready for the keys: in view, with the focus and its text marked.
    static void ReadyRow(QLineEdit* row)
    {
        for (QWidget* up = row->parentWidget(); up; up = up->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(up))
                scroll->ensureWidgetVisible(row);
        row->setFocus(Qt::MouseFocusReason);
        row->selectAll();
    }

    // The keys of the text, one at a time; what the row shows after it.
    static QString TypeKeys(QLineEdit* row, const QString& typed)
    {
        TypeCharacters(typed);
        return row->text();
    }

    // Closes the sheet by Return or by a click on OK, through the X server,
    // and waits until it closed or told a box more than it had; false when
    // neither came.
    static bool Close(TModalForm& sheet, bool byMouse, const TModalHook& person)
    {
        const std::size_t before = person.Requests().size();
        if (byMouse) {
            QAbstractButton* ok = FormButton(sheet, "OKBtn", {"OK"});
            if (!ok)
                return false;
            const QPoint at = ok->mapToGlobal(ok->rect().center());
            UserInput({"mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", "1"});
        } else {
            UserInput({"key", "Return"});
        }
        const bool answered =
            QTest::qWaitFor([&] { return !sheet.isVisible() || person.Requests().size() > before; }, RealXServerBound);
        QCoreApplication::processEvents();
        return answered;
    }

    static std::size_t Boxes(const TModalHook& person)
    {
        std::size_t boxes = 0;
        for (const TModalRequest& request : person.Requests())
            boxes += request.Kind == TModalKind::MessageBox;
        return boxes;
    }

    void Open(TBauteil* object, TFP_Element* element, const TFormHook::TAction& action)
    {
        TFormHook forms({action});
        element ? element->EditProperties() : object->EditProperties();
    }

    // The plain ASCII text set into the row and OK clicked, as the reference
    // of what the number does in this row.
    TOutcome Reference(TForm1& form, TBauteil* object, TFP_Element* element, const std::set<QString>& hexRows,
                       std::size_t row, const QString& ascii)
    {
        TOutcome outcome;
        TModalHook person([](const TModalRequest&) { return TModalAnswer::Button(IDOK); });
        Open(object, element, [&](TModalForm& sheet) {
            const std::vector<QLineEdit*> rows = NumberRows(sheet, hexRows);
            if (row >= rows.size())
                return;
            rows[row]->setText(ascii);
            if (QAbstractButton* ok = FormButton(sheet, "OKBtn", {"OK"}))
                QTest::mouseClick(ok, Qt::LeftButton);
            outcome.Closed = !sheet.isVisible();
        });
        outcome.Boxes = Boxes(person);
        outcome.Project = form.ProjectBytes();
        return outcome;
    }
};

TEST_P(NumberRowsSweep, EveryNumberRowTakesTheNumberTheTextShowsOrTellsOnceAndChangesNothing)
{
    if (!OnRealXServer())
        return;
    InstallFakeLibraries();
    MissingComLines();
    TFakePortSpaceScope ports;
    TForm1& form = Create();
    std::vector<const TTypedNumber*> numbers, refused;
    for (const auto& c : TypedNumbers)
        (c.Number ? numbers : refused).push_back(&c);
    std::vector<std::string> differences;
    std::size_t sheets = 0, rowsSwept = 0, numbersGiven = 0;
    ForEverySheet(
        form,
        [&](const std::string& name, TBauteil* object, TFP_Element* element) {
            if (sheets++ % Shards != static_cast<std::size_t>(GetParam()))
                return;
            if ((object && !KeepOnLoopback(*object, name)) || name == "TBTKorrekturtabelle")
                return;
            const std::set<QString> hexRows = TextRows(object);
            std::size_t rowCount = 0;
            {
                // A device without settings tells so in a box instead.
                TModalHook questions(std::vector<TModalAnswer>{});
                Open(object, element, [&](TModalForm& sheet) { rowCount = NumberRows(sheet, hexRows).size(); });
            }
            // A sheet that neither Return nor OK answers is told once and left.
            bool answers = true;
            const auto closed = [&](TModalForm& sheet, bool byMouse, const TModalHook& person, const std::string& what) {
                if (Close(sheet, byMouse, person))
                    return true;
                differences.push_back(what + ": neither closed nor told");
                answers = false;
                return false;
            };
            for (std::size_t row = 0; row < rowCount && answers; ++row) {
                ++rowsSwept;
                const std::string where = name + ", number row " + std::to_string(row);
                // Every text that is no number, in one window while the sheet
                // stays open; a sheet that tells and closes is opened again.
                for (std::size_t k = 0; k < refused.size() && answers;) {
                    const QByteArray before = form.ProjectBytes();
                    const std::size_t from = k;
                    TModalHook person([](const TModalRequest&) { return TModalAnswer::Button(IDOK); });
                    std::string told = where;
                    // A sheet that closed tells once it is closed.
                    std::optional<std::size_t> closedWith;
                    Open(object, element, [&](TModalForm& sheet) {
                        if (!ShowWithKeyboard(sheet)) {
                            differences.push_back(where + ": the sheet did not get the keyboard");
                            answers = false;
                            return;
                        }
                        const std::vector<QLineEdit*> rows = NumberRows(sheet, hexRows);
                        if (row >= rows.size()) {
                            differences.push_back(where + ": the row is gone");
                            answers = false;
                            return;
                        }
                        QPointer<QLineEdit> edit = rows[row];
                        for (; k < refused.size() && sheet.isVisible() && edit; ++k) {
                            const QString typed = QString::fromUtf8(refused[k]->Utf8);
                            const bool byMouse = k % 2 == 1;
                            told = where + " (" + Utf8(RowCaption(edit)) + ")" + (byMouse ? ", mouse: " : ", Return: ") +
                                   Utf8(typed);
                            ReadyRow(edit);
                            const QString shown = TypeKeys(edit, typed);
                            // A row that takes fewer keys (digits only, a length)
                            // shows another text, which may be a number.
                            if (shown != typed && ReadTypedNumber(QStringToAnsi(shown)).has_value())
                                continue;
                            const std::size_t boxes = Boxes(person);
                            if (!closed(sheet, byMouse, person, told))
                                return;
                            if (!sheet.isVisible())
                                closedWith = boxes;
                            else if (Boxes(person) != boxes + 1)
                                differences.push_back(told + ": " + std::to_string(Boxes(person) - boxes) + " boxes");
                            if (sheet.isVisible() && (!edit || edit->text() != shown))
                                differences.push_back(told + ": the row no longer holds " + Utf8(shown));
                        }
                    });
                    if (closedWith && Boxes(person) != *closedWith + 1)
                        differences.push_back(told + ": closed with " + std::to_string(Boxes(person) - *closedWith) +
                                              " boxes");
                    if (form.ProjectBytes() != before)
                        differences.push_back(told + ": a text that is no number changed the project");
                    if (k == from && answers) {
                        differences.push_back(where + ": the sheet did not open again");
                        answers = false;
                    }
                }
                // Two numbers of the table, by Return and by the mouse.
                for (const bool byMouse : {false, true}) {
                    if (!answers)
                        break;
                    const TTypedNumber& c = *numbers[numbersGiven++ % numbers.size()];
                    const QString typed = QString::fromUtf8(c.Utf8);
                    const std::string what = where + (byMouse ? ", mouse: " : ", Return: ") + c.Utf8;
                    const QByteArray before = form.ProjectBytes();
                    QString shown;
                    TOutcome typedOutcome;
                    {
                        TModalHook person([](const TModalRequest&) { return TModalAnswer::Button(IDOK); });
                        Open(object, element, [&](TModalForm& sheet) {
                            ASSERT_TRUE(ShowWithKeyboard(sheet)) << what << ": the sheet did not get the keyboard";
                            const std::vector<QLineEdit*> rows = NumberRows(sheet, hexRows);
                            ASSERT_LT(row, rows.size()) << what;
                            ReadyRow(rows[row]);
                            shown = TypeKeys(rows[row], typed);
                            closed(sheet, byMouse, person, what);
                            typedOutcome.Closed = !sheet.isVisible();
                        });
                        typedOutcome.Boxes = Boxes(person);
                        typedOutcome.Project = form.ProjectBytes();
                    }
                    const std::optional<Extended> shows =
                        shown == typed ? c.Number : ReadTypedNumber(QStringToAnsi(shown));
                    if (!shows) {
                        if (typedOutcome.Closed || typedOutcome.Boxes != 1 || typedOutcome.Project != before)
                            differences.push_back(what + ": shown as " + Utf8(shown) +
                                                  ", no number, yet not refused once with nothing changed");
                        continue;
                    }
                    const TOutcome reference = Reference(form, object, element, hexRows, row, AsciiDigitsOf(*shows));
                    if (typedOutcome.Closed != reference.Closed || typedOutcome.Boxes != reference.Boxes ||
                        typedOutcome.Project != reference.Project)
                        differences.push_back(what + ": not as " + Utf8(AsciiDigitsOf(*shows)) +
                                              " typed (closed " + std::to_string(typedOutcome.Closed) + "/" +
                                              std::to_string(reference.Closed) + ", boxes " +
                                              std::to_string(typedOutcome.Boxes) + "/" +
                                              std::to_string(reference.Boxes) + ")");
                }
            }
        },
        true);
    EXPECT_GT(rowsSwept, 0u);
    std::string found;
    for (const std::string& difference : differences)
        found += "\n" + difference;
    EXPECT_TRUE(differences.empty()) << differences.size() << " found:" << found;
}

INSTANTIATE_TEST_SUITE_P(Shard, NumberRowsSweep, ::testing::Range(0, Shards));

} // namespace

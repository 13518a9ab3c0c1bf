/*
 * Edits the inscription of a point: its coordinates, text and font. The caller fills PointX,
 * PointY and Text before showing; BeforeShow puts them into the fields, and done writes the fields
 * back and closes with the result of the button pressed. The coordinates are shown rounded, so the
 * shown texts are remembered and a number is read back only where its text differs.
 */
#include "panel/instruments/DLG_Kommentar.h"

#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "engine/Publics.h"
#include "panel/instruments/Raster.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>
#include <tuple>

namespace {

// The point's numbers as the dialog shows them.
QString NumberText(Extended value)
{
    return AnsiToQString(AxisNumberText(static_cast<double>(value), 4));
}

// A number as typed (ReadTypedNumber); nullopt for a text that is no number.
std::optional<Extended> NumberOf(const QString& text)
{
    return ReadTypedNumber(QStringToAnsi(text));
}

} // namespace

TKommentarDlg::TKommentarDlg(QWidget* parent) : TModalForm(parent)
{
    setObjectName("KommentarDlg");
    SetFormFont(*this, "Tahoma", -12);
    SetCaption(ByLanguage<AnsiString>("Beschriftung bearbeiten", "Edit inscription", "Editer inscription"));
    setFixedSize(340, 200);
    GroupBox1 = Place(new QGroupBox(LanguageText("kommentierter Punkt", "Point", "Point"), this), "GroupBox1", 8, 6, 324,
                      118);
    auto* xLabel = Place(new QLabel(LanguageText("x-Wert:", "x-value:", "Valeur x:"), GroupBox1), "Label1", 10, 24, 60, 20);
    xEdit = Place(new QLineEdit(GroupBox1), "xEdit", 74, 22, 90, 22);
    auto* yLabel = Place(new QLabel(LanguageText("y-Wert:", "y-value:", "Valeur y:"), GroupBox1), "Label2", 174, 24, 50, 20);
    yEdit = Place(new QLineEdit(GroupBox1), "yEdit", 226, 22, 88, 22);
    auto* textLabel = Place(new QLabel(LanguageText("Text:", "Text:", "Texte:"), GroupBox1), "Label3", 10, 54, 60, 20);
    KommentarEdit = Place(new QLineEdit(GroupBox1), "KommentarEdit", 74, 52, 240, 22);
    FontBtn = Place(new QPushButton(LanguageText("Schri&ftart...", "&Font...", "&Fonte..."), GroupBox1), "FontBtn", 74, 84,
                    110, 25);
    // The literal is split after the escape because the f and a that follow are hexadecimal digits
    // and would be read as part of it.
    defaultBtn = Place(new QPushButton(LanguageText("&Standardtext", "Default inscription", "Inscription par d\xE9" "faut"),
                                       GroupBox1),
                       "defaultBtn", 190, 84, 124, 25);
    BitBtn1 = Place(new QPushButton(LanguageText("   Beschriftung &l\xF6schen", "      Delete inscription",
                                            "      Effacer inscription"),
                                    this),
                    "BitBtn1", 8, 134, 324, 25);
    Button1 = Place(new QPushButton(QStringLiteral("&OK"), this), "Button1", 148, 166, 88, 25);
    Button2 = Place(new QPushButton(LanguageText("&Abbrechen", "&Cancel", "&Annuler"), this), "Button2", 244, 166, 88, 25);
    xLabel->setBuddy(xEdit);
    yLabel->setBuddy(yEdit);
    textLabel->setBuddy(KommentarEdit);
    Button1->setDefault(true);
    // Deleting has a result of its own, by which the caller can tell it from OK and Cancel.
    SetModalResult(BitBtn1, mrDelete);
    SetModalResult(Button1, mrOk);
    SetModalResult(Button2, mrCancel);
    connect(defaultBtn, &QPushButton::clicked, this, [this] { DefaultText(); });
    // The font dialog works on the Font member directly, so its choice does not wait for
    // TakeEdits.
    connect(FontBtn, &QPushButton::clicked, this, [this] { ExecuteFontDialog(Font); });
}

void TKommentarDlg::BeforeShow()
{
    // Kept as the reference for later comparison; TakeEdits and done both use it to tell an
    // untouched field from an edited one.
    shownX_ = NumberText(PointX);
    shownY_ = NumberText(PointY);
    xEdit->setText(shownX_);
    yEdit->setText(shownY_);
    KommentarEdit->setText(AnsiToQString(Text));
}

void TKommentarDlg::TakeEdits()
{
    // Only a point the user edited: its shown text is a rounding.
    const std::tuple<QLineEdit*, const QString&, Extended&> points[] = {{xEdit, shownX_, PointX},
                                                                        {yEdit, shownY_, PointY}};
    for (const auto& [edit, shown, value] : points)
        if (edit->text() != shown)
            if (const auto typed = NumberOf(edit->text()))
                value = *typed;
    Text = QStringToAnsi(KommentarEdit->text());
}

void TKommentarDlg::DefaultText()
{
    // The typed coordinates are taken first, so the standard text is built from them and not from
    // the values the dialog opened with. Text itself receives the new wording only at the next
    // TakeEdits.
    TakeEdits();
    KommentarEdit->setText(QStringLiteral("x=") + NumberText(PointX) + QStringLiteral(" ; y=") + NumberText(PointY));
}

void TKommentarDlg::done(int result)
{
    // OK with a point typed that is no number: said, and the dialog stays
    // open with the text marked for correcting. A text shown from the
    // point itself always passes.
    if (result == mrOk) {
        // The x field is checked before y, and the first one refused ends the check, so one
        // message appears at a time.
        for (QLineEdit* edit : {xEdit, yEdit})
            if (edit->text() != (edit == xEdit ? shownX_ : shownY_) && !NumberOf(edit->text())) {
                MessageBox(RefusedNumberText(QStringToAnsi(edit->text())), Caption(), MB_OK | MB_ICONERROR);
                edit->setFocus();
                edit->selectAll();
                // Returning without calling the base is what keeps the dialog open; no member has
                // been changed by this attempt.
                return;
            }
    }
    // Reached with every result, Cancel and delete included, so the members may hold edited values
    // then too and a caller has to go by the result.
    TakeEdits();
    TModalForm::done(result);
}

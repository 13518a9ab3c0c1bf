/*
 * Lets the user edit a TPanelLook, its border, bevels, colours and transparency, beside a live
 * preview. LoadLook spreads the look over the controls, user actions run small handlers that end
 * in Preview, and StoreLook gathers the controls into a look again. The two colours live in the
 * BrushColor of ColorShape and BK_Shape, which also act as buttons; loaded bevels the lists cannot
 * show are kept aside for StoreLook. Callers of PanelDlg share one dialog, so LoadLook must come
 * before each showing, or the controls still hold the previous look.
 */
#include "dialogs/DLG_Frame.h"

#include "dialogs/ColorChooser.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "platform/AnsiText.h"
#include "platform/Colors.h"
#include "platform/GdiDraw.h"
#include "platform/HtmlHelp.h"
#include "ui/controls/Frame3D.h"
#include "ui/controls/UCLSpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <initializer_list>

namespace {

QString Q(const char* ansi)
{
    return AnsiToQString(ansi);
}

TUCLSpinEdit* Spin(QWidget* parent, const char* name, int x, int y, Integer min, Integer max)
{
    auto* spin = Place(new TUCLSpinEdit(parent), name, x, y, 57, 21);
    spin->SetMinValue(min);
    spin->SetMaxValue(max);
    return spin;
}

// The colours of a bevel: lowered is dark above and left, raised light.
void BevelColors(Integer bevel, TColor& topLeft, TColor& bottomRight)
{
    // Any bevel other than 1 takes the raised colours; paintEvent sorts out 0, no bevel,
    // beforehand.
    topLeft = bevel == 1 ? clBtnShadow : clBtnHighlight;
    bottomRight = bevel == 1 ? clBtnHighlight : clBtnShadow;
}

// The texts of one language. The table below fills the fields by position, so a new field needs
// its text at the same place in each row.
struct TTexts {
    const char* Caption;
    const char* Frame;
    const char* FrameColour;
    const char* Preview;
    const char* Background;
    const char* Border;
    const char* Outer;
    const char* Inner;
    const char* Bevel;
    const char* Transparent;
    const char* Own;
    const char* Follow;
    const char* OwnBackground;
    const char* FollowBackground;
    const char* Cancel;
    // In the order of the bevel values: 0 none, 1 lowered, 2 raised. They become the items of both
    // lists, whose index is stored as the bevel, so they must not be reordered.
    const char* Bevels[3];
};

const TTexts& Texts()
{
    static const TTexts texts[] = {
        {"Rahmen & Hintergrund", "Rand", "Randfarbe", "Vorschau", "Hintergrundfarbe", "Randbreite:",
         "Äusserer Rand:"_ansi, "Innerer Rand:", "Höhe/Tiefe:"_ansi, "&transparent (Rahmen unsichtbar)",
         "&individuelle Farbe:", "an &Frontplatte anpassen", "i&ndividuelle Farbe:", "an F&rontplatte anpassen",
         "&Abbrechen", {"Kein", "Vertiefung", "Erhöhung"_ansi}},
        {"Frame & Background", "Frame", "Frame colour", "Preview", "Background colour", "Frame width:",
         "Outer frame:", "Inner frame:", "Pen width:", "transparent (invisible frame)", "&individual colour:",
         "&match with frontpanel", "&individual colour:", "&match with frontpanel", "&Cancel",
         {"None", "Lowered", "Raised"}},
        {"Cadre & Fond", "Bordure", "Couleur bordure", "Prévision"_ansi, "Couleur fond", "Largeur bordure:",
         "Bordure externe:", "Bordure intérieur:"_ansi, "Pen width:", "&transparent", "&couleur individuellement:",
         "a&dapter avant panneau de contrôle"_ansi, "c&ouleur individuellement:",
         "ada&pter avant panneau de contrôle"_ansi, "&Annuler", {"Aucun", "Enfoncé"_ansi, "Surélevé"_ansi}},
    };
    // The rows follow the language number: 0 German, 1 English, 2 French. It has to be one of
    // these, as it is the plain array index.
    return texts[LanguageChoice()];
}

}   // namespace

// ---- Shapes and the preview panel -------------------------------------------

TPanelDlg::TShape::TShape(QWidget* parent) : QWidget(parent) {}

void TPanelDlg::TShape::SetBrushColor(TColor color)
{
    BrushColor = color;
    update();
}

void TPanelDlg::TShape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const TRect r = Rect(0, 0, width(), height());
    FillRect(p, r, BrushColor);
    if (!DottedPen) {
        FrameRect(p, r, PenColor);
        return;
    }
    // Frame3D shrinks the rectangle it is given, hence a copy of the constant r. The same colour
    // for both edge pairs gives a plain outline instead of a bevel.
    TRect outline = r;
    Frame3D(p, outline, PenColor, PenColor, 1, true);
}

void TPanelDlg::TShape::mousePressEvent(QMouseEvent* event)
{
    // A disabled shape or an unset handler ignores the button. The dialog sets OnMouseUp only, so
    // its colour chooser opens on release, not on press.
    if (event->button() == Qt::LeftButton && OnMouseDown && isEnabled())
        OnMouseDown();
}

void TPanelDlg::TShape::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && OnMouseUp && isEnabled())
        OnMouseUp();
}

TPanelDlg::TPreviewPanel::TPreviewPanel(QWidget* parent) : QWidget(parent) {}

QRect TPanelDlg::TPreviewPanel::InnerRect() const
{
    // A bevel takes up its width only when present: border 3, bevel width 2 and both bevels give
    // an inset of 7, which leaves 107 by 35 of a 121 by 49 panel. The sum must match the rings
    // that paintEvent draws.
    const int inset = BorderWidth + (BevelOuter != 0 ? BevelWidth : 0) + (BevelInner != 0 ? BevelWidth : 0);
    return rect().adjusted(inset, inset, -inset, -inset);
}

void TPanelDlg::TPreviewPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Painted from the outside inwards: each Frame3D draws a ring and reduces r by its width, so
    // the next starts where it ended and the last fill covers the rest. The border is a ring in
    // the panel's own colour.
    TRect r = Rect(0, 0, width(), height());
    TColor topLeft, bottomRight;
    if (BevelOuter != 0) {
        BevelColors(BevelOuter, topLeft, bottomRight);
        Frame3D(p, r, topLeft, bottomRight, BevelWidth);
    }
    Frame3D(p, r, Color, Color, BorderWidth);
    if (BevelInner != 0) {
        BevelColors(BevelInner, topLeft, bottomRight);
        Frame3D(p, r, topLeft, bottomRight, BevelWidth);
    }
    FillRect(p, r, Color);
}

// ---- The dialog ------------------------------------------------------------------

// The colour rows' and the transparent box's texts are longer than their
// places in French and in fonts wider than the original's: each column widens as far as its texts need,
// the shapes, the right column and the buttons move along, nothing is cut.
void TPanelDlg::FitColourTexts()
{
    // Widens the contents of one colour group and returns how much wider the group itself must
    // become. If the own-colour button needs 170 instead of 150, the shape moves from 168 to 188
    // and needs 188 + 41 + 16 = 245, so a group 225 wide reports at least 20.
    const auto widen = [](QGroupBox* group, QRadioButton* own, TShape* shape, QRadioButton* follow) {
        const int ownExtra = std::max(0, own->sizeHint().width() - own->width());
        own->resize(own->width() + ownExtra, own->height());
        shape->move(shape->x() + ownExtra, shape->y());
        follow->resize(std::max(follow->width(), follow->sizeHint().width()), follow->height());
        // The margins the original places leave at the right.
        const int needed = std::max(shape->x() + shape->width() + 16, follow->x() + follow->width() + 10);
        return std::max(0, needed - group->width());
    };
    cb_Transparent->resize(std::max(cb_Transparent->width(), cb_Transparent->sizeHint().width()),
                           cb_Transparent->height());
    const int left = widen(GroupBox2, rb_Individuell, ColorShape, rb_Anpassen);
    const int right = widen(GroupBox4, rb_BK_Individuell, BK_Shape, rb_BK_Anpassen);
    if (left == 0 && right == 0)
        return;
    // Both left groups grow alike and keep a common right edge. Their gain pushes the right column
    // along, and the buttons move by both gains, which keeps their distance from the dialog's
    // right edge.
    for (QGroupBox* group : {GroupBox1, GroupBox2})
        group->resize(group->width() + left, group->height());
    for (QWidget* column : std::initializer_list<QWidget*>{GroupBox3, GroupBox4, cb_Transparent})
        column->move(column->x() + left, column->y());
    for (QGroupBox* group : {GroupBox3, GroupBox4})
        group->resize(group->width() + right, group->height());
    for (QPushButton* button : {OKBtn, CancelBtn})
        button->move(button->x() + left + right, button->y());
    setFixedSize(width() + left + right, height());
}

TPanelDlg::TPanelDlg()
{
    setObjectName("PanelDlg");
    SetFormFont(*this, "MS Sans Serif", -11);
    setFixedSize(471, 250);
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    const TTexts& t = Texts();
    SetCaption(t.Caption);

    GroupBox1 = Place(new QGroupBox(Q(t.Frame), this), "GroupBox1", 8, 8, 225, 129);
    Label3 = Place(new QLabel(Q(t.Border), GroupBox1), "Label3", 10, 24, 110, 13);
    se_Border = Spin(GroupBox1, "se_Border", 124, 20, 0, MaxBorderWidth);
    Label1 = Place(new QLabel(Q(t.Outer), GroupBox1), "Label1", 10, 50, 110, 13);
    cb_Outer = Place(new QComboBox(GroupBox1), "cb_Outer", 124, 46, 93, 21);
    Label2 = Place(new QLabel(Q(t.Inner), GroupBox1), "Label2", 10, 76, 110, 13);
    cb_Inner = Place(new QComboBox(GroupBox1), "cb_Inner", 124, 72, 93, 21);
    Label4 = Place(new QLabel(Q(t.Bevel), GroupBox1), "Label4", 10, 102, 110, 13);
    se_Bevel = Spin(GroupBox1, "se_Bevel", 124, 98, 1, MaxBevelWidth);
    // Filled before the handlers are connected: the first item moves the index from -1 to 0, and a
    // Preview at this point would reach controls that do not exist yet.
    for (QComboBox* list : {cb_Outer, cb_Inner})
        for (const char* item : t.Bevels)
            list->addItem(Q(item));

    GroupBox2 = Place(new QGroupBox(Q(t.FrameColour), this), "GroupBox2", 8, 144, 225, 65);
    rb_Individuell = Place(new QRadioButton(Q(t.Own), GroupBox2), "rb_Individuell", 10, 18, 150, 17);
    ColorShape = Place(new TShape(GroupBox2), "ColorShape", 168, 16, 41, 21);
    rb_Anpassen = Place(new QRadioButton(Q(t.Follow), GroupBox2), "rb_Anpassen", 10, 40, 205, 17);

    GroupBox3 = Place(new QGroupBox(Q(t.Preview), this), "GroupBox3", 240, 8, 223, 97);
    VorschauPanel = Place(new TPreviewPanel(GroupBox3), "VorschauPanel", 51, 24, 121, 49);
    // Gets no place here, because Preview fits it into InnerRect. As a child of the panel it
    // covers the panel's middle and is hidden along with it.
    VorschauShape = new TShape(VorschauPanel);
    VorschauShape->setObjectName("VorschauShape");
    VorschauShape->PenColor = clGray;
    VorschauShape->DottedPen = true;
    // Outside the preview group: disabling the groups must not take the box
    // itself, or it could not be unchecked again.
    cb_Transparent = Place(new QCheckBox(Q(t.Transparent), this), "cb_Transparent", 250, 114, 205, 17);

    GroupBox4 = Place(new QGroupBox(Q(t.Background), this), "GroupBox4", 240, 144, 223, 65);
    rb_BK_Individuell = Place(new QRadioButton(Q(t.OwnBackground), GroupBox4), "rb_BK_Individuell", 10, 18, 150, 17);
    BK_Shape = Place(new TShape(GroupBox4), "BK_Shape", 168, 16, 41, 21);
    rb_BK_Anpassen = Place(new QRadioButton(Q(t.FollowBackground), GroupBox4), "rb_BK_Anpassen", 10, 40, 205, 17);

    OKBtn = Place(new QPushButton("&OK", this), "OKBtn", 304, 218, 75, 25);
    OKBtn->setDefault(true);
    SetModalResult(OKBtn, mrOk);
    CancelBtn = Place(new QPushButton(Q(t.Cancel), this), "CancelBtn", 388, 218, 75, 25);
    SetModalResult(CancelBtn, mrCancel);
    // Runs once all controls exist, since it measures texts in both colour groups and moves the
    // right column and the buttons.
    FitColourTexts();

    for (TUCLSpinEdit* spin : {se_Border, se_Bevel})
        spin->OnChange = [this](TPersistent*) { Preview(); };
    for (QComboBox* list : {cb_Outer, cb_Inner})
        connect(list, &QComboBox::currentIndexChanged, this, [this] { Preview(); });
    ColorShape->OnMouseUp = [this] { ShapeClicked(ColorShape, rb_Individuell); };
    BK_Shape->OnMouseUp = [this] { ShapeClicked(BK_Shape, rb_BK_Individuell); };
    // Both buttons of a pair share one handler, which asks the own-colour button which of the two
    // is on.
    for (QRadioButton* rb : {rb_Individuell, rb_Anpassen})
        connect(rb, &QRadioButton::clicked, this, [this] { FollowClicked(ColorShape, rb_Individuell); });
    for (QRadioButton* rb : {rb_BK_Individuell, rb_BK_Anpassen})
        connect(rb, &QRadioButton::clicked, this, [this] { FollowClicked(BK_Shape, rb_BK_Individuell); });
    connect(cb_Transparent, &QCheckBox::clicked, this, [this] { TransparentClicked(); });
}

// Setting a check box or radio button here runs its click action, as the
// class library does when a form sets Checked.
void TPanelDlg::LoadLook(const TPanelLook& look)
{
    cb_Transparent->setChecked(look.Transparent);
    TransparentClicked();
    // Kept before the lists change, because a new index runs Preview, which reads these two
    // through BevelOf.
    loadedInner_ = look.InnerBevel;
    loadedOuter_ = look.OuterBevel;
    // A bevel outside 0..2 selects no item. With a loaded 5 the list stays blank, BevelOf falls
    // back to the 5, and StoreLook returns it unless the user picks an item.
    const auto item = [](Integer bevel) { return bevel >= 0 && bevel <= 2 ? bevel : -1; };
    cb_Inner->setCurrentIndex(item(look.InnerBevel));
    cb_Outer->setCurrentIndex(item(look.OuterBevel));
    se_Border->SetValue(look.BorderWidth);
    se_Bevel->SetValue(look.BevelWidth);
    // The colours go in before the radio buttons are handled: where the look follows the panel,
    // FollowClicked replaces the colour with PanelDefaultColor, and in the reverse order the
    // loaded colour would overwrite that. Its Preview also brings the picture up to date when no
    // list index has changed.
    ColorShape->SetBrushColor(look.Color);
    BK_Shape->SetBrushColor(look.BackgroundColor);
    (look.ColorFollowsPanel ? rb_Anpassen : rb_Individuell)->setChecked(true);
    FollowClicked(ColorShape, rb_Individuell);
    (look.BackgroundFollowsPanel ? rb_BK_Anpassen : rb_BK_Individuell)->setChecked(true);
    FollowClicked(BK_Shape, rb_BK_Individuell);
}

void TPanelDlg::StoreLook(TPanelLook& look) const
{
    // Brings a typed number that is still outside the range to the nearest limit.
    auto value = [](TUCLSpinEdit* spin) { return std::clamp(spin->Value(), spin->MinValue(), spin->MaxValue()); };
    look.Transparent = cb_Transparent->isChecked();
    look.InnerBevel = BevelOf(cb_Inner, loadedInner_);
    look.OuterBevel = BevelOf(cb_Outer, loadedOuter_);
    look.BorderWidth = value(se_Border);
    look.BevelWidth = value(se_Bevel);
    look.BackgroundFollowsPanel = rb_BK_Anpassen->isChecked();
    // While the background follows the panel, the shape holds PanelDefaultColor, so that colour is
    // stored beside the flag. The frame colour below works the same way.
    look.BackgroundColor = BK_Shape->BrushColor;
    look.ColorFollowsPanel = rb_Anpassen->isChecked();
    look.Color = ColorShape->BrushColor;
}

Integer TPanelDlg::BevelOf(const QComboBox* list, Integer loaded)
{
    return list->currentIndex() >= 0 ? list->currentIndex() : loaded;
}

void TPanelDlg::Preview()
{
    VorschauPanel->setVisible(!cb_Transparent->isChecked());
    VorschauPanel->Color = ColorShape->BrushColor;
    VorschauPanel->BevelInner = BevelOf(cb_Inner, loadedInner_);
    VorschauPanel->BevelOuter = BevelOf(cb_Outer, loadedOuter_);
    VorschauPanel->BevelWidth = se_Bevel->Value();
    VorschauPanel->BorderWidth = se_Border->Value();
    VorschauPanel->update();
    // Has to come after the assignments above, as InnerRect computes from the border and bevel
    // fields just set.
    VorschauShape->setGeometry(VorschauPanel->InnerRect());
    VorschauShape->SetBrushColor(BK_Shape->BrushColor);
}

void TPanelDlg::ShapeClicked(TShape* shape, QRadioButton* own)
{
    // A click on the colour implies the own-colour choice. It is checked before the chooser opens
    // and stays so whatever the chooser returns. After following the panel, the chooser starts
    // from PanelDefaultColor.
    own->setFocus();
    own->setChecked(true);
    shape->SetBrushColor(ChooseColor(shape->BrushColor));
    Preview();
}

// Following overwrites the colour in the shape. Going back to the own colour does not restore the
// earlier one: PanelDefaultColor stays until another is chosen.
void TPanelDlg::FollowClicked(TShape* shape, QRadioButton* own)
{
    if (!own->isChecked())
        shape->SetBrushColor(PanelDefaultColor);
    Preview();
}

void TPanelDlg::TransparentClicked()
{
    const bool enabled = !cb_Transparent->isChecked();
    // The shapes are listed too, so a click on them opens no chooser while the look is
    // transparent. Disabled controls keep their values, and StoreLook still writes them.
    const std::initializer_list<QWidget*> settings = {
        GroupBox1, GroupBox2,      GroupBox3,   GroupBox4,         se_Border,      se_Bevel,   cb_Outer,
        cb_Inner,  rb_Individuell, rb_Anpassen, rb_BK_Individuell, rb_BK_Anpassen, ColorShape, BK_Shape};
    for (QWidget* w : settings)
        w->setEnabled(enabled);
    Preview();
}

void TPanelDlg::showEvent(QShowEvent* event)
{
    // Makes the picture match the controls at each showing, whatever has set them since the last
    // Preview.
    Preview();
    TModalForm::showEvent(event);
}

bool TPanelDlg::event(QEvent* event)
{
    // Help requests are tried first; a handled one ends here and does not reach the base class.
    if (ShowHelpOnRequest(*this, event, HelpContext))
        return true;
    return TModalForm::event(event);
}

TPanelDlg& PanelDlg()
{
    // Created on the first call, which needs an existing QApplication, and never deleted, so no
    // widget is destroyed after the application object at program end. Its texts stay in the
    // language chosen at that first call.
    static TPanelDlg* dialog = new TPanelDlg;
    return *dialog;
}

/*
 * Builds and runs the modal dialog for a switch or push button, which can have one of four looks:
 * a supplied picture, a drawn button, user pictures or a plastic lamp. FillFrom copies the
 * element's settings into the controls and into working values such as PreviewFont, Turn and the
 * two user pictures, and ApplyTo is the separate step back, writing only the chosen look's
 * settings. In between, control events feed the preview methods, and a timer blinks the previews
 * between off and on. The flag filling_ keeps the button and lamp handlers quiet while code sets
 * the controls, so half-filled controls are not read back.
 */
#include "panel/elements/DLG_Schalter_Taster.h"

#include "dialogs/ColorChooser.h"
#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/Globals.h"
#include "engine/Hotkey.h"
#include "engine/Language.h"
#include "panel/elements/FP_Schalter.h"
#include "panel/elements/GradBtn.h"
#include "panel/elements/IAgaloLED.h"
#include "panel/elements/SwitchPictures.h"
#include "platform/AnsiText.h"
#include "platform/Colors.h"
#include "platform/Dialogs.h"
#include "platform/HtmlHelp.h"
#include "platform/Utf8Literal.h"
#include "ui/controls/UCLFontPickers.h"
#include "ui/controls/UCLSpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

// The bytes chosen by ByLanguage are read as UTF-8. That is why literals with accents or umlauts
// in this file carry the _utf8 suffix, while pure ASCII ones need none.
QString L(const char* de, const char* en, const char* fr)
{
    return QString::fromUtf8(ByLanguage(de, en, fr));
}

// Goes through the translation table with the German term as key, unlike L, which gets all three
// texts at the call.
QString T(const AnsiString& german)
{
    return AnsiToQString(Translate(german));
}

// Holds the three texts unresolved, so the tables below can be constexpr. The language is picked
// only when Text() runs, which is when the constructor fills the lists.
struct TText3 {
    const char* De;
    const char* En;
    const char* Fr;
    QString Text() const { return L(De, En, Fr); }
};

// The position in this table is the element's look number: FillFrom selects entry Look() and
// TypComboChange compares the index with the TSchalter look constants. Reordering the entries
// would show the wrong group for a look.
constexpr TText3 LookTexts[] = {
    {"Schalter / Taster", "Switch / Push button", "Interrupteur / Bouton-poussoir"},
    {"Schaltfläche"_utf8, "Active area", "Zone active"},
    {"Benutzerdefinierte Bitmap", "User-defined bitmap", "Avec image personnalisée"_utf8},
    {"Plastiklampenschalter", "Plastic lamp switch", "Interrupteur avec lampe plastique"},
};

// The row number is cast straight to TSchalterTyp in ApplyTo and passed to SwitchPicture as the
// type, so the order must follow the enum and the number of rows must match SwitchTypeCount.
constexpr TText3 TypeTexts[] = {
    {"Kippschalter I", "Flip switch I", "Modèle à levier - 1"_utf8},
    {"Druckschalter", "Button switch", "Modèle à poussoir carré"_utf8},
    {"Wippschalter", "Bob switch", "Modèle à bascule"_utf8},
    {"Drehschalter I", "Rotary switch I", "Modèle rotatif - 1"_utf8},
    {"Kippschalter II", "Flip switch II", "Modèle à levier - 2"_utf8},
    {"Wippschalter ein/aus", "Bob switch on/off", "Modèle à bascule on/off"_utf8},
    {"Wippschalter einfach", "Bob switch simple", "Modèle à bascule simple"_utf8},
    {"Wippschalter mit Beleuchtung I", "Bob switch with illumination I", "Modèle à bascule avec éclairage - 1"_utf8},
    {"Wippschalter mit Beleuchtung II", "Bob switch with illumination II", "Modèle à bascule avec éclairage - 2"_utf8},
    {"Drehschalter II", "Rotary switch II", "Modèle rotatif - 2"_utf8},
    {"Drucktaster", "Push button", "Modèle à poussoir rond"_utf8},
};

// As with the types, the row number is the value: ApplyTo casts it to TFarbe. A new colour has to
// go in at the place its enum value demands.
constexpr TText3 ColourTexts[] = {
    {"schwarz/weiß"_utf8, "Black / White", "Noir / Blanc"},
    {"grün"_utf8, "Green", "Vert"},
    {"gelb", "Yellow", "Jaune"},
    {"rot", "Red", "Rouge"},
    {"blau", "Blue", "Bleu"},
};

// Runs parallel to ShapeOfEntry below: entry n here names the lamp class at n there. Both must
// keep the same order and length; the fourth entry, the triangle, is index 3 in each.
constexpr TText3 ShapeTexts[] = {
    {"Rechteck", "Rectangle", "Rectangle"}, {"Kreis", "Circle", "Cercle"},
    {"Halbkreis", "Semicircle", "Demi-cercle"}, {"Dreieck", "Triangle", "Triangle"},
    {"Trapez", "Trapezium", "Trapèze"_utf8},       {"Raute", "Rhomb", "Losange"},
};
// The lamp shape of each entry of the shape list.
constexpr TIALedClass ShapeOfEntry[] = {ialcRect, ialcRound, ialcHalfCircle, ialcTriangle, ialcTrapezium, ialcRomb};

// Widest lamp rim the dialog handles. The spin box ends here and the depth is clamped to 0..8 both
// when read from the element and when set on the preview, so a lamp with a rim of 12 shows as 8
// and is written back as 8 if the lamp look is applied.
constexpr int MaxRim = 8;

// A circular arrow for the turn buttons.
QIcon TurnGlyph(bool clockwise, const QColor& colour)
{
    const int size = 20;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(colour, 2.0, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    const QRectF circle(4, 4, 12, 12);
    // A five-sixths arc with the arrow at its end; Qt counts angles
    // counter-clockwise from 3 o'clock, so a clockwise arc has a negative span.
    const int start = clockwise ? 120 : 60;
    // Worked through for clockwise: the arc starts at 120° and ends at 120 - 300 = -180°, the
    // leftmost point, so the tip is (4, 10). The other direction runs from 60° to 360° and ends at
    // the rightmost point, (16, 10).
    const int span = clockwise ? -300 : 300;
    // drawArc takes sixteenths of a degree, hence the factor 16 on both angles.
    p.drawArc(circle, start * 16, span * 16);
    const double end = (start + span) * M_PI / 180.0;
    const QPointF tip(10 + 6 * std::cos(end), 10 - 6 * std::sin(end));
    // The tangent at the end, in the direction of travel.
    const double dir = end + (span > 0 ? M_PI / 2 : -M_PI / 2);
    // The y part is negated because pixmap rows grow downwards while the angles are counted with y
    // upwards. For the clockwise arc dir is -270°, which gives (0, -1): the arrow on the left side
    // points up. The other arrow, on the right side, points up as well.
    const QPointF forward(std::cos(dir), -std::sin(dir));
    const QPointF side(-forward.y(), forward.x());
    // A triangle whose point lies 3.5 pixels ahead of the arc's end and whose base lies 2.5 behind
    // it, 3.5 to each side. The overlap hides the round cap of the pen.
    QPainterPath head;
    head.moveTo(tip + forward * 3.5);
    head.lineTo(tip - forward * 2.5 + side * 3.5);
    head.lineTo(tip - forward * 2.5 - side * 3.5);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(head);
    return QIcon(pixmap);
}

QToolButton* TurnButton(QWidget* parent, const char* name, bool clockwise)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(TurnGlyph(clockwise, QColor(0x20, 0x40, 0x80)));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(clockwise ? L("Um 90° nach rechts drehen"_utf8, "Turn 90° clockwise"_utf8, "Tourner de 90° à droite"_utf8)
                                 : L("Um 90° nach links drehen"_utf8, "Turn 90° anticlockwise"_utf8, "Tourner de 90° à gauche"_utf8));
    return button;
}

// The tag from 1 to 4 does two jobs: here it picks the style the button's own letter is drawn in,
// and later the toggled handler turns it into the style bit of PreviewFont.
QToolButton* StyleButton(QWidget* parent, const char* name, const char* letter, int tag)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(letter);
    button->setCheckable(true);
    button->setProperty("tag", tag);
    QFont f = button->font();
    f.setBold(tag == 1);
    f.setItalic(tag == 2);
    f.setUnderline(tag == 3);
    f.setStrikeOut(tag == 4);
    button->setFont(f);
    return button;
}

// A sunken panel that shows a picture in its middle.
QWidget* PreviewFrame(QWidget* parent, const char* name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    frame->setAutoFillBackground(true);
    return frame;
}

QLabel* Label(QWidget* parent, const QString& text, int x, int y, int w, int h = 17)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(x, y, w, h);
    return label;
}

// The picture centred in the frame; reduced to fit when larger.
void ShowCentred(QLabel* image, const QImage& picture, bool transparent, bool half)
{
    // The label's parent must be the frame from PreviewFrame, since all placing is done in its
    // coordinates. Eight pixels are kept off each dimension, so at least 4 remain free on every
    // side: a frame 118 wide leaves room for 110.
    QWidget* frame = image->parentWidget();
    const QSize room = frame->size() - QSize(8, 8);
    // KeyedTransparent delivers a separate image, so the caller's picture keeps its background
    // colour and can be shown again with the option switched off.
    QImage shown = transparent ? KeyedTransparent(picture) : picture;
    QSize size = shown.size();
    // Halving comes before the fit test. The lower bound of 1 keeps a picture that is one pixel
    // wide or high from vanishing.
    if (half)
        size = QSize(std::max(1, size.width() / 2), std::max(1, size.height() / 2));
    // Both sides shrink by the same factor. With room for 110 x 150, a picture of 220 x 100
    // becomes 110 x 50 and sits 4 pixels from the left edge of a frame 118 wide. Smaller pictures
    // are never enlarged.
    if (size.width() > room.width() || size.height() > room.height())
        size = size.scaled(room, Qt::KeepAspectRatio);
    // A user picture that has not been loaded is null. The old pixmap is dropped and the label
    // hidden, otherwise the other state's picture would stay visible during the blink.
    if (shown.isNull()) {
        image->clear();
        image->hide();
        return;
    }
    if (size != shown.size())
        shown = shown.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image->setPixmap(QPixmap::fromImage(shown));
    image->setGeometry((frame->width() - size.width()) / 2, (frame->height() - size.height()) / 2, size.width(),
                       size.height());
    image->show();
}

// Applies a count of clockwise quarter turns; 3 is done as one turn to the left. Only the two low
// bits count. Inside the dialog class the member Turn hides this function, so it has to be called
// as ::Turn there.
void Turn(QImage& picture, Byte turn)
{
    switch (turn & 3) {
    case 1: RotateBitmap90Right(picture); break;
    case 2: RotateBitmap180(picture); break;
    case 3: RotateBitmap90Left(picture); break;
    default: break;
    }
}

} // namespace

// Places everything at fixed pixel positions and lays the four look groups over the same
// rectangle, where TypComboChange shows one at a time. Controls are filled before their events are
// connected, so adding the first entry to a combo box does not call a handler that needs controls
// not yet created.
TSchalterDlg::TSchalterDlg(QWidget* parent) : TModalForm(parent)
{
    setObjectName("SchalterDlg");
    SetFormFont(*this, "MS Sans Serif", -11);
    setWindowTitle(L("Schalter / Taster", "Switch / Push button", "Interrupteur / Bouton-poussoir"));
    if (!RunOnlyMode)
        setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    const QString preview = L("Vorschau", "Preview", "Vue préliminaire"_utf8);

    // ---- Look and default state
    GroupBox1 = Place(new QGroupBox(L("Darstellung", "Representation", "Représentation"_utf8), this), "GroupBox1", 8, 6,
                      300, 52);
    TypCombo = Place(new QComboBox(GroupBox1), "TypCombo", 10, 20, 280, 22);
    for (const TText3& t : LookTexts)
        TypCombo->addItem(t.Text());
    DefaultBox = Place(new QGroupBox("Default", this), "DefaultBox", 316, 6, 176, 52);
    RB_DefOn = Place(new QRadioButton("O&N", DefaultBox), "RB_DefOn", 12, 22, 70, 20);
    RB_DefOff = Place(new QRadioButton("O&FF", DefaultBox), "RB_DefOff", 92, 22, 76, 20);
    RB_DefOff->setChecked(true);

    // The type list shows all eleven entries at once; the look groups take
    // its height.
    auto* probe = new QListWidget(this);
    probe->addItem("Xg");
    // The row height depends on the form's font, so it is measured with a throwaway list; 12 is
    // the lower limit in case the hint is smaller or fails with -1.
    const int rowHeight = std::max(probe->sizeHintForRow(0), 12);
    delete probe;
    const int frame = 2;
    const int typeListHeight = SwitchTypeCount * rowHeight + 2 * frame;
    const int colourListHeight = SwitchColourCount * rowHeight + 2 * frame;
    // With rows of 13 pixels the type list is 11 * 13 + 4 = 147 high, which needs 36 + 147 + 10 =
    // 193, so the minimum of 206 applies. With rows of 17 the list is 191 high and the group grows
    // to 237. The minimum keeps enough height for the other looks, which share this area.
    const int lookHeight = std::max(36 + typeListHeight + 10, 206);
    const QRect lookArea(8, 64, 484, lookHeight);
    const int inner = lookHeight - 26;   // the height of a group inside a look group
    const int contentBottom = 36 + typeListHeight;

    // ---- Look 0: the switch pictures
    GB_Bitmap = Place(new QGroupBox(L("Eigenschaften", "Properties", "Propriétés"_utf8), this), "GB_Bitmap",
                      lookArea.x(), lookArea.y(), lookArea.width(), lookArea.height());
    Typ = Place(new QListWidget(GB_Bitmap), "Typ", 10, 36, 226, typeListHeight);
    for (const TText3& t : TypeTexts)
        Typ->addItem(t.Text());
    Farbe = Place(new QListWidget(GB_Bitmap), "Farbe", 244, 36, 104, colourListHeight);
    for (const TText3& t : ColourTexts)
        Farbe->addItem(t.Text());
    for (QListWidget* list : {Typ, Farbe}) {
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    // Leaves 36 pixels at the bottom for the turn buttons: 30 for their height and a gap of 6. The
    // panel and the buttons together end level with the type list.
    VorschauPanel = Place(PreviewFrame(GB_Bitmap, "VorschauPanel"), "VorschauPanel", 356, 36, 118,
                          contentBottom - 36 - 36);
    Image1 = Place(new QLabel(VorschauPanel), "Image1", 0, 0, 1, 1);
    BitBtn1 = Place(TurnButton(GB_Bitmap, "BitBtn1", false), "BitBtn1", 374, contentBottom - 30, 36, 30);
    BitBtn2 = Place(TurnButton(GB_Bitmap, "BitBtn2", true), "BitBtn2", 420, contentBottom - 30, 36, 30);

    // ---- Look 1: the button area (of the look groups only the first has a title)
    GB_Button = Place(new QGroupBox(this), "GB_Button", lookArea.x(), lookArea.y(), lookArea.width(),
                      lookArea.height());
    GroupBox3 = Place(new QGroupBox(L("Beschriftung", "Inscription", "Inscription"), GB_Button), "GroupBox3", 10, 16,
                      300, 112);
    Text = Place(new QLineEdit(GroupBox3), "Text", 10, 20, 280, 22);
    cbFontName = Place(new TUCLFontComboBox(GroupBox3), "cbFontName", 10, 48, 222, 22);
    cbFontName->SetOptions(foScreenFonts | foDisplaySelectedFont);
    cbFontName->ShowExample = true;
    cbFontName->ExampleText = "Abc";
    cbFontName->setMaxVisibleItems(30);
    cbFontSize = Place(new TUCLFontSizeComboBox(GroupBox3), "cbFontSize", 238, 48, 52, 22);
    cbFontSize->SetFontCombo(cbFontName);
    cbFontSize->SetEditorEnabled(false);
    cbFontSize->setMaxVisibleItems(20);
    BoldBtn = Place(StyleButton(GroupBox3, "BoldBtn", "B", 1), "BoldBtn", 10, 77, 22, 22);
    ItalicBtn = Place(StyleButton(GroupBox3, "ItalicBtn", "I", 2), "ItalicBtn", 33, 77, 22, 22);
    UnderlineBtn = Place(StyleButton(GroupBox3, "UnderlineBtn", "U", 3), "UnderlineBtn", 56, 77, 22, 22);
    StrikeoutBtn = Place(StyleButton(GroupBox3, "StrikeoutBtn", "S", 4), "StrikeoutBtn", 79, 77, 22, 22);
    cbFontFX = Place(new QComboBox(GroupBox3), "cbFontFX", 107, 77, 157, 22);
    // The order is that of TTextStyle: UpdateGradBtn casts the index to it and
    // FontControlsFromPreview selects by it. The terms are German keys, converted to AnsiString
    // because T looks them up in that form.
    for (const char* term : {"Kein", "Erhöhung"_utf8, "Vertiefung"})
        cbFontFX->addItem(T(QStringToAnsi(QString::fromUtf8(term))));
    cbFontFX->setToolTip(L("Schrifteffekt", "Text effect", "Effet du texte"));
    FontColShape = Place(new TShape(GroupBox3), "FontColShape", 268, 77, 22, 22);
    FontColShape->setToolTip(L("Schriftfarbe", "Font colour", "Couleur de police"));

    GroupBox2 = Place(new QGroupBox(L("Farbverlauf", "Colour", "Couleur"), GB_Button), "GroupBox2", 10, 134, 300,
                      inner - 118);
    VonColShape = Place(new TShape(GroupBox2), "VonColShape", 10, 22, 40, 22);
    VonColShape->setToolTip(L("Anfangsfarbe", "Start colour", "Couleur de début"_utf8));
    cbVerlauf = Place(new QComboBox(GroupBox2), "cbVerlauf", 58, 22, 184, 22);
    // Index 0 is horizontal and 1 is vertical. UpdateGradBtn and ApplyTo test for 1 alone, so an
    // empty selection also counts as horizontal.
    cbVerlauf->addItem(T("Horizontal"));
    cbVerlauf->addItem(T("Vertikal"));
    bisColShape = Place(new TShape(GroupBox2), "bisColShape", 250, 22, 40, 22);
    bisColShape->setToolTip(L("Endfarbe", "End colour", "Couleur de fin"));

    GroupBox5 = Place(new QGroupBox(preview, GB_Button), "GroupBox5", 318, 16, 156, inner);
    GradBtn1 = Place(new TGradBtn(GroupBox5), "GradBtn1", 18, (inner - 40) / 2 + 6, 120, 40);
    GradBtn1->SetSwapColors(false);
    GradBtn1->SetShowFocus(false);
    GradBtn1->BisteKnopf = true;   // a picture of the button: it does not press
    GradBtn1->setFocusPolicy(Qt::NoFocus);

    // ---- Look 2: user pictures
    GB_Btmap3 = Place(new QGroupBox(this), "GB_Btmap3", lookArea.x(), lookArea.y(), lookArea.width(),
                      lookArea.height());
    BitBtn3 = Place(new QPushButton(L("Bitmap für &ausgeschalteten Zustand laden..."_utf8, "Load bitmap for OFF status",
                                      "Charger image pour état OFF"_utf8),
                                    GB_Btmap3),
                    "BitBtn3", 10, 36, 270, 28);
    // Tag 0 stands for the off picture and 1 for the on picture; the shared click handler passes
    // it to LoadUserPicture.
    BitBtn3->setProperty("tag", 0);
    BitBtn4 = Place(new QPushButton(L("Bitmap für &eingeschalteten Zustand laden..."_utf8, "Load bitmap for ON status",
                                      "Charger image pour état ON"_utf8),
                                    GB_Btmap3),
                    "BitBtn4", 10, 70, 270, 28);
    BitBtn4->setProperty("tag", 1);
    Panel1 = Place(PreviewFrame(GB_Btmap3, "Panel1"), "Panel1", 290, 36, 184, contentBottom - 36 - 36);
    Image2 = Place(new QLabel(Panel1), "Image2", 0, 0, 1, 1);
    BitBtn5 = Place(TurnButton(GB_Btmap3, "BitBtn5", false), "BitBtn5", 336, contentBottom - 30, 36, 30);
    BitBtn5->setProperty("tag", 0);
    BitBtn6 = Place(TurnButton(GB_Btmap3, "BitBtn6", true), "BitBtn6", 392, contentBottom - 30, 36, 30);
    BitBtn6->setProperty("tag", 1);
    cb_Transparent = Place(new QCheckBox("&transparent", GB_Btmap3), "cb_Transparent", 12, 110, 260, 20);

    // ---- Look 3: the plastic lamp switch
    GB_Plastik = Place(new QGroupBox(this), "GB_Plastik", lookArea.x(), lookArea.y(), lookArea.width(),
                       lookArea.height());
    GroupBox7 = Place(new QGroupBox("Design", GB_Plastik), "GroupBox7", 10, 16, 240, inner);
    // Spreads four rows over the group, at most 34 pixels apart, and centres them below the title.
    // For an inner height of 180 the step is min(34, 37) = 34 and the first row starts at 24 +
    // (180 - 24 - 136) / 2 = 34.
    const int rowStep = std::min(34, (inner - 30) / 4);
    const int row0 = 24 + (inner - 24 - 4 * rowStep) / 2;
    Label(GroupBox7, L("Farbe:", "Colour:", "Couleur:"), 12, row0 + 4, 100)->setObjectName("Label1");
    PlastikColShape = Place(new TShape(GroupBox7), "PlastikColShape", 118, row0, 40, 22);
    Label(GroupBox7, L("Form:", "Shape:", "Forme:"), 12, row0 + rowStep + 4, 100)->setObjectName("Label6");
    CB_Form = Place(new QComboBox(GroupBox7), "CB_Form", 118, row0 + rowStep, 110, 22);
    for (const TText3& t : ShapeTexts)
        CB_Form->addItem(t.Text());
    Label(GroupBox7, L("Winkel:", "Angle:", "Angle:"), 12, row0 + 2 * rowStep + 4, 100)->setObjectName("Label7");
    cbWinkel = Place(new QComboBox(GroupBox7), "cbWinkel", 118, row0 + 2 * rowStep, 110, 22);
    for (const char* angle : {"0°"_utf8, "90°"_utf8, "180°"_utf8, "270°"_utf8})
        cbWinkel->addItem(QString::fromUtf8(angle));
    Label(GroupBox7, L("Randstärke:"_utf8, "Borderwidth:", "Bordure:"), 12, row0 + 3 * rowStep + 4, 100)
        ->setObjectName("Label2");
    SE_Rand = Place(new TUCLSpinEdit(GroupBox7), "SE_Rand", 118, row0 + 3 * rowStep, 60, 22);
    SE_Rand->SetMinValue(0);
    SE_Rand->SetMaxValue(MaxRim);
    SE_Rand->SetValue(2);
    GroupBox8 = Place(new QGroupBox(preview, GB_Plastik), "GroupBox8", 258, 16, 216, inner);
    Lampe = new TIAgaloLED(GroupBox8);
    Lampe->setObjectName("Lampe");
    Lampe->SetBounds(QRect((216 - LampWidth) / 2, (inner - LampHeight) / 2 + 6, LampWidth, LampHeight));
    Lampe->SetLedOn(true);
    Lampe->SetOuterBorderStyle(iablsUp);

    // ---- Hint, options and buttons
    const int hintTop = lookArea.bottom() + 7;
    GB_Hint = Place(new QGroupBox(L("Hinweistext", "Hint", "Commentaire"), this), "GB_Hint", 8, hintTop, 484, 52);
    HintEdit = Place(new QLineEdit(GB_Hint), "HintEdit", 10, 20, 464, 22);
    const int buttonTop = hintTop + 60;
    cb_Editierbar = Place(new QCheckBox(L("Eigenschaften zur Laufzeit einstellbar", "&Editable at run-time",
                                          "&Modifiable en mode-RUN"),
                                        this),
                          "cb_Editierbar", 8, buttonTop, 260, 20);
    // The box stays hidden, at the same place as the hotkey button, but it still carries a value:
    // FillFrom stores RuntimeAdjustable in it and ApplyTo reads it back. Without it, OK would lose
    // the element's setting.
    cb_Editierbar->hide();
    HotBtn = Place(new QPushButton(L("&Hotkeys...", "&Hotkeys...", "&Raccourcis..."), this), "HotBtn", 8, buttonTop,
                   100, 26);
    Button1 = Place(new QPushButton("&OK", this), "Button1", 332, buttonTop, 76, 26);
    Button1->setDefault(true);
    // OK only closes the dialog with mrOk. Writing the settings to the element is left to a call
    // of ApplyTo.
    SetModalResult(Button1, mrOk);
    Button2 = Place(new QPushButton(L("A&bbrechen", "&Cancel", "&Annuler"), this), "Button2", 416, buttonTop, 76, 26);
    SetModalResult(Button2, mrCancel);
    // The height follows from the measured rows: a look group of 206 pixels puts the buttons at
    // 336 and makes the window 336 + 26 + 8 = 370 high.
    setFixedSize(500, buttonTop + 26 + 8);

    VorschauTimer = new QTimer(this);
    VorschauTimer->setObjectName("VorschauTimer");
    // Only the interval is set here; TypComboChange starts and stops the timer according to the
    // look.
    VorschauTimer->setInterval(BlinkMilliseconds);

    // ---- Events
    connect(TypCombo, &QComboBox::currentIndexChanged, this, [this] { TypComboChange(); });
    connect(Typ, &QListWidget::currentRowChanged, this, [this] { ShowPicturePreview(); });
    connect(Farbe, &QListWidget::currentRowChanged, this, [this] { ShowPicturePreview(); });
    connect(BitBtn1, &QToolButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QToolButton::clicked, this, [this] { BitBtn2Click(); });
    connect(VorschauTimer, &QTimer::timeout, this, [this] { VorschauTimerTimer(); });

    connect(Text, &QLineEdit::textChanged, this, [this] { UpdateGradBtn(); });
    VonColShape->OnMouseUp = [this] { ChooseShapeColor(VonColShape); };
    bisColShape->OnMouseUp = [this] { ChooseShapeColor(bisColShape); };
    FontColShape->OnMouseUp = [this] { ChooseShapeColor(FontColShape); };
    connect(cbVerlauf, &QComboBox::currentIndexChanged, this, [this] { UpdateGradBtn(); });
    connect(cbFontFX, &QComboBox::currentIndexChanged, this, [this] { UpdateGradBtn(); });
    cbFontName->OnChange = [this](TPersistent*) { FontNameChanged(); };
    connect(cbFontName, &QComboBox::currentIndexChanged, this, [this] { FontNameChanged(); });
    // A typed size arrives through the text, a chosen one through both.
    cbFontSize->OnChange = [this](TPersistent*) { FontSizeChanged(); };
    connect(cbFontSize, &QComboBox::currentTextChanged, this, [this] { FontSizeChanged(); });
    for (QToolButton* button : {BoldBtn, ItalicBtn, UnderlineBtn, StrikeoutBtn})
        connect(button, &QToolButton::toggled, this, [this, button](bool down) {
            // Tags 1 to 4 give the bits 1, 2, 4 and 8; underline with tag 3 is 1 << 2 = 4. The bit
            // is changed even while filling_ is set, because only UpdateGradBtn tests that flag.
            // FontControlsFromPreview has to allow for this.
            const Byte bit = Byte(1u << (button->property("tag").toInt() - 1));
            PreviewFont.Style = down ? Byte(PreviewFont.Style | bit) : Byte(PreviewFont.Style & ~bit);
            UpdateGradBtn();
        });

    for (QPushButton* button : {BitBtn3, BitBtn4})
        connect(button, &QPushButton::clicked, this,
                [this, button] { LoadUserPicture(button->property("tag").toInt()); });
    connect(BitBtn5, &QToolButton::clicked, this, [this] { TurnUserPictures(false); });
    connect(BitBtn6, &QToolButton::clicked, this, [this] { TurnUserPictures(true); });
    connect(cb_Transparent, &QCheckBox::toggled, this, [this] { ShowUserPreview(); });

    PlastikColShape->OnMouseUp = [this] { ChooseShapeColor(PlastikColShape); };
    connect(CB_Form, &QComboBox::currentIndexChanged, this, [this] { UpdateLamp(); });
    connect(cbWinkel, &QComboBox::currentIndexChanged, this, [this] { UpdateLamp(); });
    SE_Rand->OnChange = [this](TPersistent*) { UpdateLamp(); };

    connect(HotBtn, &QPushButton::clicked, this, [this] { HotBtnClick(); });

    TypCombo->setCurrentIndex(0);
    // Called directly because the combo box already stands at 0 after its first entry was added,
    // so the line above raises no change event. Without this call all four look groups would be
    // visible on top of each other.
    TypComboChange();
}

TSchalterDlg::~TSchalterDlg() = default;

Integer TSchalterDlg::Look() const
{
    // An empty selection, index -1, counts as the first look, so callers get a value from 0 to 3.
    return std::clamp(TypCombo->currentIndex(), 0, 3);
}

// ---- Filling and taking back

void TSchalterDlg::FillFrom(TSchalter& element)
{
    // The flag silences UpdateGradBtn, UpdateLamp and the font handlers. The look, type and colour
    // handlers still run and may draw a preview with the old Turn or old pictures; the
    // TypComboChange at the end draws it again from the final values.
    filling_ = true;
    pushButton_ = element.Taster();
    TypCombo->setCurrentIndex(element.Look());
    SetCaption(element.Hint());

    // The button's colours at rest: while it shows on, they are swapped.
    TGradBtn& button = *element.Button;
    // A button with the rest colours red to blue reports blue to red while it is down; exchanging
    // the two gives red and blue again for the colour fields.
    const bool swapped = button.Down();
    const TColor begin = swapped ? button.EndColor() : button.BeginColor();
    const TColor end = swapped ? button.BeginColor() : button.EndColor();
    Text->setText(button.Caption());
    VonColShape->SetBrushColor(begin);
    bisColShape->SetBrushColor(end);
    cbVerlauf->setCurrentIndex(button.GradientStyle() == gsVertical ? 1 : 0);
    GradBtn1->SetTextStyle(button.TextStyle());
    PreviewFont = element.ButtonFont;

    Typ->setCurrentRow(element.Typ());
    Farbe->setCurrentRow(element.Farbe());
    Turn = element.Turn & 3;
    // The dialog gets pictures of its own. Loading and turning change only these, so leaving
    // without ApplyTo keeps the element's pictures as they were.
    UserOnPicture = element.OnPicture.copy();
    UserOffPicture = element.OffPicture.copy();
    cb_Transparent->setChecked(element.GetBisteTransparent());

    TIAgaloLED& lamp = *element.Lamp;
    Lampe->SetLedPlasticColor(lamp.LedPlasticColor());
    Lampe->SetLedClass(lamp.LedClass());
    Lampe->SetAngle(lamp.Angle());
    Lampe->SetOuterBorderDepth(std::clamp(lamp.OuterBorderDepth(), 0, MaxRim));
    Lampe->SetOuterBorderStyle(lamp.OuterBorderStyle());
    PlaceLamp();
    LampControlsFromLamp();

    HintEdit->setText(AnsiToQString(element.Hint()));
    // A push button has no lasting on state, so its default is fixed to off and the choice is
    // disabled. ApplyTo enforces the same rule through pushButton_.
    if (pushButton_) {
        RB_DefOff->setChecked(true);
        for (QWidget* w : {static_cast<QWidget*>(DefaultBox), static_cast<QWidget*>(RB_DefOn),
                           static_cast<QWidget*>(RB_DefOff)})
            w->setEnabled(false);
    } else {
        (element.DefaultState ? RB_DefOn : RB_DefOff)->setChecked(true);
    }
    cb_Editierbar->setChecked(element.RuntimeAdjustable);
    cb_Editierbar->hide();
    // This points at the element's own list rather than a copy, so the element must live as long
    // as the dialog may open the hotkeys. ApplyTo has no step for them.
    Hotkeys = &element.Hotkeys;
    HotkeyActions = element.ExtraList;
    filling_ = false;

    // The font controls first: the preview button is built from them.
    FontControlsFromPreview();
    TypComboChange();
}

// Writes the common settings and those of the chosen look only; changes made under another look
// before switching away from it are dropped. Row numbers are clamped first, so a list without a
// selection gives entry 0 rather than an invalid enum value.
void TSchalterDlg::ApplyTo(TSchalter& element) const
{
    element.RuntimeAdjustable = cb_Editierbar->isChecked();
    element.SetHint(QStringToAnsi(HintEdit->text()));
    const Integer look = Look();
    switch (look) {
    case TSchalter::LookPicture: {
        element.Turn = Turn & 3;
        element.SetFarbe(TFarbe(std::clamp(Farbe->currentRow(), 0, SwitchColourCount - 1)));
        element.SetTyp(TSchalterTyp(std::clamp(Typ->currentRow(), 0, SwitchTypeCount - 1)));
        element.SetLook(look);
        break;
    }
    case TSchalter::LookButton: {
        TGradBtn& button = *element.Button;
        // Colours are set at rest; the state below presses the button again.
        if (button.Down())
            button.SetDown(false);
        button.SetCaption(Text->text());
        button.SetBeginColor(VonColShape->BrushColor);
        button.SetEndColor(bisColShape->BrushColor);
        // The highlight and shadow of the text effect take the two gradient colours. UpdateGradBtn
        // sets the preview the same way, and the two must stay in step or the element will look
        // different from its preview.
        button.SetTxtHiliteClr(VonColShape->BrushColor);
        button.SetTxtShadowClr(bisColShape->BrushColor);
        button.SetGradientStyle(cbVerlauf->currentIndex() == 1 ? gsVertical : gsHorizontal);
        button.SetTextStyle(GradBtn1->TextStyle());
        element.ButtonFont = PreviewFont;
        element.ApplyButtonFont();
        element.SetLook(look);
        break;
    }
    case TSchalter::LookUser:
        element.SetLook(look);
        element.OffPicture = UserOffPicture;
        element.OnPicture = UserOnPicture;
        element.SetBisteTransparent(cb_Transparent->isChecked());
        break;
    default: {
        // The preview lamp is the store for the lamp settings: UpdateLamp has already put the
        // control values into it. Its lit state and border style are not copied, because they only
        // follow the blinking.
        TIAgaloLED& lamp = *element.Lamp;
        lamp.SetLedPlasticColor(Lampe->LedPlasticColor());
        lamp.SetLedClass(Lampe->LedClass());
        lamp.SetAngle(Lampe->Angle());
        lamp.SetOuterBorderDepth(Lampe->OuterBorderDepth());
        element.SetLook(look);
        break;
    }
    }
    // Applying also switches the element to its default state, whatever state it was in before.
    // For a push button that is always off.
    element.DefaultState = !pushButton_ && RB_DefOn->isChecked();
    element.SetEingeschaltet(element.DefaultState);
    // The lamp's rim and the button's face follow the state even when the
    // state did not change.
    element.SetLook(element.Look());
    element.update();
}

// ---- Showing

void TSchalterDlg::BeforeShow()
{
    // Repeats the last two steps of FillFrom, so the controls, the visible group and the timer are
    // right at the moment of showing. The font step comes first because it also rebuilds the
    // preview button.
    FontControlsFromPreview();
    TypComboChange();
}

void TSchalterDlg::FontControlsFromPreview()
{
    // The old flag is saved and put back, not simply cleared, so a call made during a fill does
    // not end that fill early.
    const bool wasFilling = filling_;
    filling_ = true;
    const struct {
        QToolButton* Button;
        Byte Bit;
    } styles[] = {{BoldBtn, fsBold}, {ItalicBtn, fsItalic}, {UnderlineBtn, fsUnderline}, {StrikeoutBtn, fsStrikeOut}};
    // The setChecked calls below run the toggled handlers, which write to PreviewFont.Style.
    // Working from a copy and restoring it afterwards keeps the style exactly as it was, whatever
    // the buttons did.
    const Byte style = PreviewFont.Style;
    for (const auto& s : styles)
        s.Button->setChecked(style & s.Bit);
    PreviewFont.Style = style;
    cbFontSize->FillSizeList();
    cbFontName->FillList();
    // The list must be filled before a font can be selected in it. Because filling_ is set, the
    // change events leave PreviewFont.Name alone, so the name of a font not installed here
    // survives.
    cbFontName->SelectFont(AnsiToQString(PreviewFont.Name));
    cbFontSize->SetFontSize(FontSizeOf(PreviewFont));
    FontColShape->SetBrushColor(PreviewFont.Color);
    // The effect is taken from the preview button, where FillFrom put it. This must happen before
    // UpdateGradBtn, which copies the combo box back to the button and would otherwise overwrite
    // the effect.
    cbFontFX->setCurrentIndex(std::clamp<int>(GradBtn1->TextStyle(), 0, 2));
    filling_ = wasFilling;
    UpdateGradBtn();
}

bool TSchalterDlg::event(QEvent* event)
{
    // A help request is answered here and goes no further; every other event must reach the base
    // class or the form stops working.
    if (ShowHelpOnRequest(*this, event, HelpContext))
        return true;
    return TModalForm::event(event);
}

// ---- Looks and previews

void TSchalterDlg::TypComboChange()
{
    const Integer look = Look();
    GB_Bitmap->setVisible(look == TSchalter::LookPicture);
    GB_Button->setVisible(look == TSchalter::LookButton);
    GB_Btmap3->setVisible(look == TSchalter::LookUser);
    GB_Plastik->setVisible(look == TSchalter::LookLamp);
    // The button preview does not blink, so its look needs no timer. For the other looks a running
    // timer is left alone, since starting it again would restart the interval and delay the next
    // blink.
    if (look == TSchalter::LookButton)
        VorschauTimer->stop();
    else if (!VorschauTimer->isActive())
        VorschauTimer->start();
    if (look == TSchalter::LookPicture)
        ShowPicturePreview();
    else if (look == TSchalter::LookUser)
        ShowUserPreview();
}

void TSchalterDlg::ShowPicturePreview()
{
    // currentRow() is -1 without a selection; the clamp then shows the first type, matching what
    // ApplyTo would write.
    const Byte type = Byte(std::clamp(Typ->currentRow(), 0, SwitchTypeCount - 1));
    const Byte colour = Byte(std::clamp(Farbe->currentRow(), 0, SwitchColourCount - 1));
    // The picture is fetched anew each time and then turned by the full count, so repeated
    // previews do not add up their turns.
    PreviewPicture = SwitchPicture(colour, type, PreviewState);
    ::Turn(PreviewPicture, Turn);
    ShowCentred(Image1, PreviewPicture, SwitchTypeTransparent(type), SwitchTypeSizeable(type));
}

void TSchalterDlg::ShowUserPreview()
{
    // Shows only the picture for the current blink phase. If just one of the two is loaded, the
    // panel is empty in every other phase.
    const QImage& picture = PreviewState ? UserOnPicture : UserOffPicture;
    ShowCentred(Image2, picture, cb_Transparent->isChecked(), false);
}

void TSchalterDlg::BitBtn1Click()
{
    // Turn counts clockwise quarter turns from 0 to 3. One step left from 0 gives 3, since 270°
    // clockwise equals 90° anticlockwise. The test for 0 is needed because Turn is an unsigned
    // byte that would wrap to 255.
    Turn = Turn == 0 ? 3 : Byte(Turn - 1);
    ShowPicturePreview();
}

void TSchalterDlg::BitBtn2Click()
{
    Turn = Turn == 3 ? 0 : Byte(Turn + 1);
    ShowPicturePreview();
}

void TSchalterDlg::VorschauTimerTimer()
{
    // A single phase serves all looks, so a preview chosen later carries on with the current one.
    PreviewState = !PreviewState;
    switch (Look()) {
    case TSchalter::LookPicture: ShowPicturePreview(); break;
    case TSchalter::LookUser: ShowUserPreview(); break;
    case TSchalter::LookLamp:
        Lampe->SetLedOn(PreviewState);
        // The rim is shown pressed while the lamp is lit, which imitates a switch that is held in
        // its on position.
        Lampe->SetOuterBorderStyle(PreviewState ? iablsDown : iablsUp);
        Lampe->RequestRepaint();
        break;
    default: break;
    }
}

// ---- User pictures

void TSchalterDlg::LoadUserPicture(int tag)
{
    TFileDialog dialog;
    dialog.Kind = TFileDialogKind::Open;
    dialog.Filter = "Bitmaps (*.bmp)|*.bmp";
    dialog.DefaultExt = "BMP";
    const AnsiString fileName = ExecuteFileDialog(dialog);
    // An empty name means there is no file to load; the picture loaded before stays in place.
    if (!fileName.empty())
        LoadUserPictureFile(tag, fileName);
}

bool TSchalterDlg::LoadUserPictureFile(int tag, const AnsiString& fileName)
{
    // The file is read into a local image and moved to the member only after both checks pass. On
    // failure the user sees a message, the result is false and the previous picture remains.
    QImage picture;
    if (!picture.load(AnsiToQString(fileName)) || picture.isNull()) {
        MessageBox(QStringToAnsi(L("Die Datei kann nicht als Bild gelesen werden:\n", "The file cannot be read as a picture:\n",
                                   "Le fichier ne peut pas être lu comme image :\n"_utf8)) +
                       fileName,
                   QStringToAnsi(windowTitle()), MB_OK | MB_ICONERROR);
        return false;
    }
    // The project file carries the picture as a bitmap file; one that could
    // not be read back is refused here rather than lost on the next load.
    if (!FitsSwitchRecord(picture)) {
        MessageBox(QStringToAnsi(L("Das Bild ist zu groß für den Schalter:\n"_utf8, "The picture is too large for the switch:\n",
                                   "L'image est trop grande pour l'interrupteur :\n")) +
                       fileName,
                   QStringToAnsi(windowTitle()), MB_OK | MB_ICONERROR);
        return false;
    }
    (tag == 1 ? UserOnPicture : UserOffPicture) = std::move(picture);
    // The preview shows the picture of the current phase, so a freshly loaded one for the other
    // state appears at the next timer tick.
    ShowUserPreview();
    return true;
}

void TSchalterDlg::TurnUserPictures(bool clockwise)
{
    // Both states turn together so they keep matching. Unlike the supplied pictures there is no
    // turn count here: the pixels themselves are rotated, and ApplyTo hands over the result. A
    // picture not yet loaded is skipped.
    for (QImage* picture : {&UserOnPicture, &UserOffPicture}) {
        if (picture->isNull())
            continue;
        if (clockwise)
            RotateBitmap90Right(*picture);
        else
            RotateBitmap90Left(*picture);
    }
    ShowUserPreview();
}

// ---- Button and lamp controls

void TSchalterDlg::UpdateGradBtn()
{
    // While a fill is running some controls still hold old values; copying them now would
    // overwrite PreviewFont.Color and the text effect just taken from the element.
    if (filling_)
        return;
    GradBtn1->SetCaption(Text->text());
    GradBtn1->SetGradientStyle(cbVerlauf->currentIndex() == 1 ? gsVertical : gsHorizontal);
    GradBtn1->SetBeginColor(VonColShape->BrushColor);
    GradBtn1->SetEndColor(bisColShape->BrushColor);
    GradBtn1->SetTxtHiliteClr(VonColShape->BrushColor);
    GradBtn1->SetTxtShadowClr(bisColShape->BrushColor);
    const int fx = cbFontFX->currentIndex();
    if (fx >= 0 && fx <= 2)
        GradBtn1->SetTextStyle(TTextStyle(fx));
    PreviewFont.Color = FontColShape->BrushColor;
    // A QFont holds no colour, so the colour is passed to the button separately in the next call.
    GradBtn1->setFont(ButtonQFont(PreviewFont));
    GradBtn1->SetFontColor(PreviewFont.Color);
    GradBtn1->update();
}

void TSchalterDlg::FontNameChanged()
{
    if (filling_)
        return;
    const QString name = cbFontName->GetSelectedFont();
    // Without a selected font the last name is kept, so PreviewFont does not end up with an empty
    // one.
    if (!name.isEmpty())
        PreviewFont.Name = QStringToAnsi(name);
    UpdateGradBtn();
}

void TSchalterDlg::FontSizeChanged()
{
    if (filling_)
        return;
    const int size = cbFontSize->GetFontSize();
    // A size of 0 or less leaves the height unchanged. A chosen size raises two events and so gets
    // here twice, which does no harm: the second run sets the same height.
    if (size > 0)
        PreviewFont.Height = FontHeightForSize(size);
    UpdateGradBtn();
}

void TSchalterDlg::UpdateLamp()
{
    // Without this test the first control set by LampControlsFromLamp would write the old values
    // of the others back to the lamp.
    if (filling_)
        return;
    Lampe->SetLedPlasticColor(PlastikColShape->BrushColor);
    const int form = CB_Form->currentIndex();
    if (form >= 0 && form < int(std::size(ShapeOfEntry)))
        Lampe->SetLedClass(ShapeOfEntry[form]);
    const int angle = cbWinkel->currentIndex();
    // The lamp counts angles in tenths of a degree: entry 2, 180°, gives 2 * 900 = 1800. With no
    // entry selected the angle is left alone, so a lamp at an odd angle keeps it when only its
    // colour or rim is changed.
    if (angle >= 0)
        Lampe->SetAngle(angle * 900);
    Lampe->SetOuterBorderDepth(std::clamp(SE_Rand->Value(), 0, MaxRim));
    PlaceLamp();
}

void TSchalterDlg::PlaceLamp()
{
    // Sized anew so a wider rim or a turn keeps the figure in the same box,
    // then centred in the preview group (a lamp at an odd angle keeps its box).
    Lampe->SetBounds(QRect(Lampe->x(), Lampe->y(), LampWidth, LampHeight));
    const QSize room = GroupBox8->size();
    // Uses the size the lamp has after SetBounds rather than the constants. The extra 6 pixels
    // move it down to allow for the group's title, as in the constructor.
    Lampe->move((room.width() - Lampe->width()) / 2, (room.height() - Lampe->height()) / 2 + 6);
    Lampe->RequestRepaint();
}

void TSchalterDlg::LampControlsFromLamp()
{
    // Carries the lamp's values to the controls, the reverse of UpdateLamp. The flag is set so
    // that each control's change event does not write back to the lamp in the meantime.
    const bool wasFilling = filling_;
    filling_ = true;
    PlastikColShape->SetBrushColor(Lampe->LedPlasticColor());
    for (int i = 0; i < int(std::size(ShapeOfEntry)); ++i)
        if (ShapeOfEntry[i] == Lampe->LedClass())
            CB_Form->setCurrentIndex(i);
    switch (Lampe->Angle()) {
    case 0: cbWinkel->setCurrentIndex(0); break;
    case 900: cbWinkel->setCurrentIndex(1); break;
    case 1800: cbWinkel->setCurrentIndex(2); break;
    case -900: cbWinkel->setCurrentIndex(3); break;
    // An angle that is not in the list clears the selection, which tells UpdateLamp to leave the
    // angle as it is.
    default: cbWinkel->setCurrentIndex(-1); break;
    }
    SE_Rand->SetValue(std::clamp(Lampe->OuterBorderDepth(), 0, MaxRim));
    filling_ = wasFilling;
}

void TSchalterDlg::ChooseShapeColor(TShape* shape)
{
    // Shared by all four colour fields. Setting the brush does not update a preview by itself, so
    // the matching update is called here: the lamp for its own field, the button for the gradient
    // and font colours.
    shape->SetBrushColor(ChooseColor(shape->BrushColor));
    if (shape == PlastikColShape)
        UpdateLamp();
    else
        UpdateGradBtn();
}

// ---- Hotkeys

void TSchalterDlg::HotBtnClick()
{
    // There is no list to show until FillFrom has set the pointer.
    if (!Hotkeys)
        return;
    TDefault_Dlg& dlg = Default_Dlg();
    dlg.SetCaption(Translate("Hotkeys"));
    dlg.SetHelpContext(HelpContext);
    TPropScrollbox& props = *dlg.Props;
    // One row per entry, numbered from 1 for the user, so index 0 is labelled 1. Each entry is
    // dereferenced, so the list must not hold null pointers.
    for (std::size_t i = 0; i < Hotkeys->size(); ++i)
        props.AddHotkey(Translate("Hotkey") + " " + std::to_string(i + 1), *(*Hotkeys)[i], HotkeyActions);
    dlg.ShowModal();
}

/*
 * Edits one TFormat through radio buttons, spin edits and text fields, and shows at once the
 * smallest and largest text the settings give. LoadFormat fills the controls, showEvent checks the
 * button of the loaded kind, and StoreFormat writes the controls back and tells whether anything
 * differs. In between, Options holds the chosen kind and the zero suppression, and the controls'
 * handlers end in DoBereich, which gathers the settings for BuildFormatExamples. LoadFormat
 * belongs before the showing, because showEvent takes the kind from Options.
 */
#include "dialogs/DLG_Format.h"

#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "platform/AnsiChars.h"
#include "platform/AnsiText.h"
#include "ui/controls/UCLSpinEdit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace {

// The longest part of the prefix shown in the examples. A prefix that fills all ten places also
// leaves no room for the sign.
constexpr std::size_t ExamplePrefixLength = 10;

// n times the character, the last one replaced by "1": the smallest step.
AnsiString SmallestStep(Integer n, char fill)
{
    // A negative count becomes 0 before the cast, which would otherwise turn it into a huge size.
    // With '0' as fill, 3 gives "001", 1 gives "1" and 0 an empty string, hence the test before
    // back().
    AnsiString s(std::size_t(std::max(n, 0)), fill);
    if (!s.empty())
        s.back() = '1';
    return s;
}

AnsiString Run(Integer n, char c)
{
    return AnsiString(std::size_t(std::max(n, 0)), c);
}

bool IsSignedKind(TFormatOptions options)
{
    return options.Contains(TFormatOption::Fixed) || options.Contains(TFormatOption::Float)
        || options.Contains(TFormatOption::Expo);
}

}   // namespace

// Composes both texts from left to right: shortened prefix, sign, number, suffix. The suffix is
// not shortened.
TFormatExamples BuildFormatExamples(const TFormatExampleInput& in)
{
    TFormatExamples ex;
    ex.Min = ex.Max = AnsiLeftStr(in.Prefix, ExamplePrefixLength);
    // Both signs hang on the plus-sign setting: without it the smallest value shows no minus
    // either. Testing Min alone is enough, since the two texts are still equal here.
    if (in.PlusSign && IsSignedKind(in.Options) && ex.Min.size() < ExamplePrefixLength) {
        ex.Min += '-';
        ex.Max += '+';
    }
    const TFormatOptions o = in.Options;
    // The first matching branch wins, so Unformatted goes before any other kind in the set. A set
    // without a kind adds no number.
    if (o.Contains(TFormatOption::Unformatted)) {
        ex.Min += "\"String\"";
        ex.Max += "\"String\"";
    } else if (o.Contains(TFormatOption::Expo)) {
        // One digit stands before the comma and Digits - 1 behind it: 4 digits give "0,001E-99"
        // and "9,999E+99".
        ex.Min += "0," + SmallestStep(in.Digits - 1, '0') + "E-99";
        ex.Max += "9," + Run(in.Digits - 1, '9') + "E+99";
    } else if (o.Contains(TFormatOption::Float)) {
        // The smallest value has all places but one behind the comma, the largest has none there:
        // 4 digits give "0,001" and "9999".
        ex.Min += "0," + SmallestStep(in.Digits - 1, '0');
        ex.Max += Run(in.Digits, '9');
    } else if (o.Contains(TFormatOption::Fixed)) {
        // With 4 places before and 2 after the comma the texts are "0000,01" and "9999,99"; NoZero
        // shortens the first to "0,01" and leaves the second alone. Without places after the
        // comma, the comma goes too.
        ex.Min += o.Contains(TFormatOption::NoZero) ? AnsiString("0") : Run(in.Before, '0');
        ex.Max += Run(in.Before, '9');
        if (in.After > 0) {
            ex.Min += "," + SmallestStep(in.After, '0');
            ex.Max += "," + Run(in.After, '9');
        }
    } else if (o.Contains(TFormatOption::Hexadecimal)) {
        ex.Min += Run(in.Digits, '0');
        ex.Max += Run(in.Digits, 'F');
    } else if (o.Contains(TFormatOption::Binary)) {
        ex.Min += Run(in.Digits, '0');
        ex.Max += Run(in.Digits, '1');
    }
    ex.Min += in.Suffix;
    ex.Max += in.Suffix;
    return ex;
}

namespace {

// The kinds in the order their buttons are checked when the dialog opens.
constexpr TFormatOption Kinds[] = {TFormatOption::Fixed, TFormatOption::Float, TFormatOption::Hexadecimal,
                                   TFormatOption::Binary, TFormatOption::Expo, TFormatOption::Unformatted};

QString Text(const char* ansi)
{
    return AnsiToQString(ansi);
}

TUCLSpinEdit* Spin(QWidget* parent, const char* name, int x, int y, Integer min, Integer max, Integer value)
{
    auto* spin = Place(new TUCLSpinEdit(parent), name, x, y, 49, 21);
    spin->SetMinValue(min);
    spin->SetMaxValue(max);
    spin->SetValue(value);
    return spin;
}

// The spin edit's value, brought into its range also when a typed number
// has not been clamped yet.
Integer SpinValue(TUCLSpinEdit* spin)
{
    return std::clamp(spin->Value(), spin->MinValue(), spin->MaxValue());
}

}   // namespace

// Places the controls with German texts, replaces the texts for the other languages and connects
// the handlers last. The language is read here only, so a dialog keeps the texts it was built
// with.
TFormatDlg::TFormatDlg()
{
    setObjectName("FormatDlg");
    SetFormFont(*this, "MS Sans Serif", -11);
    setFixedSize(393, 300);
    SetCaption("Format");

    GroupBox1 = Place(new QGroupBox("Format", this), "GroupBox1", 8, 8, 241, 209);
    FixedBtn = Place(new QRadioButton(Text("Komma fe&st:"), GroupBox1), "FixedBtn", 10, 34, 110, 17);
    Label1 = Place(new QLabel("Vorkomma", GroupBox1), "Label1", 124, 16, 52, 13);
    Label2 = Place(new QLabel("Nachkomma", GroupBox1), "Label2", 180, 16, 58, 13);
    VK = Spin(GroupBox1, "VK", 124, 32, 1, 12, 4);
    NK = Spin(GroupBox1, "NK", 180, 32, 0, 12, 2);
    Zero = Place(new QCheckBox(Text("führende &Nullen unterdrücken"_ansi), GroupBox1), "Zero", 26, 58, 200, 17);
    FloatBtn = Place(new QRadioButton(Text("&Fliesskomma:"), GroupBox1), "FloatBtn", 10, 86, 110, 17);
    Label3 = Place(new QLabel("Stellen", GroupBox1), "Label3", 180, 68, 58, 13);
    fStellen = Spin(GroupBox1, "fStellen", 180, 84, 2, 12, 4);
    HexBtn = Place(new QRadioButton("&Hex:", GroupBox1), "HexBtn", 10, 110, 110, 17);
    BinBtn = Place(new QRadioButton("&Bin:", GroupBox1), "BinBtn", 10, 130, 110, 17);
    ExpBtn = Place(new QRadioButton("&Exp:", GroupBox1), "ExpBtn", 10, 150, 110, 17);
    UnformBtn = Place(new QRadioButton("&Unformatiert/$String", GroupBox1), "UnformBtn", 10, 170, 200, 17);
    cbPlus = Place(new QCheckBox("&Pluszeichen anzeigen", this), "cbPlus", 16, 224, 230, 17);

    GroupBox2 = Place(new QGroupBox("Formatbeispiele", this), "GroupBox2", 256, 8, 129, 73);
    von = Place(new QLabel("Min.", GroupBox2), "von", 8, 24, 117, 16);
    bis = Place(new QLabel("Max.", GroupBox2), "bis", 8, 46, 117, 16);
    for (QLabel* example : {von, bis})
        SetFormFont(*example, "Courier New", -11);

    GroupBox3 = Place(new QGroupBox("Datenrahmen", this), "GroupBox3", 256, 88, 129, 129);
    Label4 = Place(new QLabel("Prefix:", GroupBox3), "Label4", 8, 20, 110, 13);
    PrefixEdit = Place(new QLineEdit(GroupBox3), "PrefixEdit", 8, 36, 113, 21);
    Label5 = Place(new QLabel("Suffix:", GroupBox3), "Label5", 8, 68, 110, 13);
    SuffixEdit = Place(new QLineEdit(GroupBox3), "SuffixEdit", 8, 84, 113, 21);

    cb_AllChannels = Place(new QCheckBox(Text("Format für alle Kanäle &übernehmen"_ansi), this), "cb_AllChannels",
                           16, 244, 230, 17);
    // LoadFormat and StoreFormat do not touch this box; code that shows it has to read its state
    // itself.
    cb_AllChannels->hide();
    Button1 = Place(new QPushButton("&OK", this), "Button1", 224, 268, 75, 25);
    Button1->setDefault(true);
    SetModalResult(Button1, mrOk);
    Button2 = Place(new QPushButton("&Abbrechen", this), "Button2", 310, 268, 75, 25);
    SetModalResult(Button2, mrCancel);

    // 0 keeps the German texts set above, 1 is English, any other value French.
    if (LanguageChoice() != 0) {
        const bool en = LanguageChoice() == 1;
        FixedBtn->setText(en ? "&Fixed:" : "&Fixe:");
        FloatBtn->setText(en ? "F&loat:" : "F&lottante:");
        UnformBtn->setText("&Unformated/$String");
        Zero->setText(Text(en ? "Suppress leading zero" : "Suppression zéro d´entête"_ansi));
        for (QLabel* label : {Label1, Label2, Label3})
            label->setText("Digits");
        cbPlus->setText(Text(en ? "Add ´+´ to positive values"_ansi : "Ajouter ´+´ aux valeurs positives"_ansi));
        GroupBox3->setTitle(en ? "Data frame" : "Trame");
        if (!en) {
            Label4->setText(Text("Préfixe"_ansi));
            Label5->setText("Suffixe");
        }
        GroupBox2->setTitle(en ? "Format examples" : "Exemples de format");
        cb_AllChannels->setText(Text(en ? "Assign format to &all channels" : "Assignez le format à &tous les canaux"_ansi));
        Button2->setText(en ? "&Cancel" : "&Annuler");
    }

    // setChecked does not emit clicked, which is why showEvent calls KindClicked itself.
    for (TFormatOption kind : Kinds)
        connect(KindButton(kind), &QRadioButton::clicked, this, [this, kind] { KindClicked(kind); });
    connect(Zero, &QCheckBox::clicked, this, [this] { ZeroClicked(); });
    connect(cbPlus, &QCheckBox::clicked, this, [this] { DoBereich(); });
    for (TUCLSpinEdit* spin : {VK, NK, fStellen})
        spin->OnChange = [this](TPersistent*) { DoBereich(); };
    // textChanged, unlike clicked, also fires when code sets a new text, so LoadFormat can run
    // DoBereich through these two.
    for (QLineEdit* edit : {PrefixEdit, SuffixEdit})
        connect(edit, &QLineEdit::textChanged, this, [this] { DoBereich(); });
}

QRadioButton* TFormatDlg::KindButton(TFormatOption kind) const
{
    switch (kind) {
    case TFormatOption::Fixed: return FixedBtn;
    case TFormatOption::Float: return FloatBtn;
    case TFormatOption::Hexadecimal: return HexBtn;
    case TFormatOption::Binary: return BinBtn;
    case TFormatOption::Expo: return ExpBtn;
    default: return UnformBtn;
    }
}

// Makes kind the only kind in Options. NoZero is carried over, so a detour through another kind
// keeps the suppression for fixed; anything else in the set is dropped.
void TFormatDlg::KindClicked(TFormatOption kind)
{
    const bool noZero = Options.Contains(TFormatOption::NoZero);
    Options = TFormatOptions{kind};
    if (noZero)
        Options.Include(TFormatOption::NoZero);
    const bool fixed = kind == TFormatOption::Fixed;
    // Disabled controls keep their values, so returning to a kind finds its old numbers again.
    for (QWidget* w : std::initializer_list<QWidget*>{Zero, VK, NK})
        w->setEnabled(fixed);
    fStellen->setEnabled(!fixed && kind != TFormatOption::Unformatted);
    DoBereich();
}

void TFormatDlg::ZeroClicked()
{
    if (Zero->isChecked())
        Options.Include(TFormatOption::NoZero);
    else
        Options.Exclude(TFormatOption::NoZero);
    DoBereich();
}

void TFormatDlg::DoBereich()
{
    TFormatExampleInput in;
    in.Options = Options;
    in.Before = SpinValue(VK);
    in.After = SpinValue(NK);
    in.Digits = SpinValue(fStellen);
    in.PlusSign = cbPlus->isChecked();
    in.Prefix = QStringToAnsi(PrefixEdit->text());
    in.Suffix = QStringToAnsi(SuffixEdit->text());
    const TFormatExamples ex = BuildFormatExamples(in);
    von->setText(AnsiToQString(ex.Min));
    bis->setText(AnsiToQString(ex.Max));
    // The box keeps its check while disabled, so StoreFormat can store the plus sign with a
    // hexadecimal format as well.
    cbPlus->setEnabled(FixedBtn->isChecked() || FloatBtn->isChecked() || ExpBtn->isChecked());
}

void TFormatDlg::showEvent(QShowEvent* event)
{
    // A copy, because KindClicked overwrites Options during the loop. If several kinds are set,
    // each is applied in turn and the last one in the order of Kinds remains; with none, no button
    // changes.
    const TFormatOptions loaded = Options;
    for (TFormatOption kind : Kinds)
        if (loaded.Contains(kind)) {
            KindButton(kind)->setChecked(true);
            KindClicked(kind);
        }
    Zero->setChecked(Options.Contains(TFormatOption::NoZero));
    DoBereich();
    TModalForm::showEvent(event);
}

void TFormatDlg::LoadFormat(const TFormat& format)
{
    // Comes first, since setting the texts below can already run DoBereich, which must see the new
    // kind.
    Options = format.Options;
    const TFormatOptions o = format.Options;
    // format.Digits serves two controls: the places before the comma for fixed, the digit count
    // for the others. The spin edits the kind does not use keep their earlier values.
    if (o.Contains(TFormatOption::Fixed)) {
        VK->SetValue(format.Digits);
        NK->SetValue(format.Decimals);
    }
    if (o.Contains(TFormatOption::Float) || o.Contains(TFormatOption::Hexadecimal)
        || o.Contains(TFormatOption::Binary) || o.Contains(TFormatOption::Expo))
        fStellen->SetValue(format.Digits);
    PrefixEdit->setText(AnsiToQString(format.Prefix));
    SuffixEdit->setText(AnsiToQString(format.Suffix));
    cbPlus->setChecked(format.PlusSign);
}

bool TFormatDlg::StoreFormat(TFormat& format)
{
    // Starts as a copy so that numbers the kind does not use survive: a fixed format with 4 and 2
    // places turned into hexadecimal with 8 digits gets Digits 8 and keeps Decimals 2.
    TFormat edited;
    edited.Assign(format);
    edited.Options = Options;
    if (Options.Contains(TFormatOption::Fixed)) {
        edited.Digits = SpinValue(VK);
        edited.Decimals = SpinValue(NK);
    }
    if (Options.Contains(TFormatOption::Float) || Options.Contains(TFormatOption::Hexadecimal)
        || Options.Contains(TFormatOption::Binary) || Options.Contains(TFormatOption::Expo))
        edited.Digits = SpinValue(fStellen);
    edited.Prefix = QStringToAnsi(PrefixEdit->text());
    edited.Suffix = QStringToAnsi(SuffixEdit->text());
    edited.PlusSign = cbPlus->isChecked();
    // Compared before format is overwritten. As SpinValue clamps, a stored number outside the
    // range of its control counts as a change even if the user touched nothing.
    const bool changed = edited.Options != format.Options || edited.Digits != format.Digits
        || edited.Decimals != format.Decimals || edited.Prefix != format.Prefix || edited.Suffix != format.Suffix
        || edited.PlusSign != format.PlusSign;
    format.Assign(edited);
    return changed;
}

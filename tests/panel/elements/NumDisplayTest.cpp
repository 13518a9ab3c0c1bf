// The numeric, LED and text displays: the SI prefixes of AutoRange, the
// partial repaint of changed cells and of the unit, the cell width, the
// text's margins and alignment, the LED label's text, switching off, the
// settings sheets and the records with their version gate.
#include "panel/elements/FP_NumDisplay.h"

#include "panel/framework/ElementRecord.h"
#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "panel/framework/DisplayThrottle.h"
#include "platform/Colors.h"
#include "platform/Stream.h"
#include "ui/controls/UCLLEDLabel.h"
#include "ui/controls/UCLSpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Fixture for the numeric, LED and text displays. Most tests follow one path: set a value or
// option, then look at ShownText, PendingRepaint or the painted picture. FlushDisplayRepaints
// empties the pending region between steps, so each later comparison sees only what the last call
// asked for.
class Displays : public ::testing::Test, protected TElementRecords {
protected:
    // Tests write to globals, as the one for the defaults does with LanguageIndex, so the state is
    // reset on both sides of each test.
    void SetUp() override { ResetGlobals(); }
    void TearDown() override { ResetGlobals(); }

    // The columns that hold dark ink (the text is black on light grey).
    static std::pair<int, int> InkColumns(const QImage& image)
    {
        // Both columns are inclusive. Without ink the result is {width, -1}, so a second value of
        // -1 means an empty picture. Pixels at the edge of a letter that are smoothed to a grey of
        // 60 or more do not count, which is one reason the margin tests allow 2 pixels.
        int first = image.width(), last = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 60) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        return {first, last};
    }
    // The strip a changed cell i repaints.
    static QRect CellStrip(const TNumDisplay& d, std::size_t i)
    {
        const Integer fw = d.FrameWidth(), c = d.DigitCellWidth;
        // The left edge of cell i. With a frame of 2 and a cell of 12, cell 0 starts at 2 - 9 + 12
        // = 5. The cast comes before the multiplication to keep the sum signed, because the part
        // before it can be negative.
        const Integer x = fw - 3 * c / 4 + Integer(i + 1) * c;
        // The strip reaches one and a half cells to both sides of that left edge, thus half a cell
        // past the right edge. For a cell of 12 this is 18, and the strip is 37 wide. An exact
        // half goes to the even number: 11 gives 16, 13 gives 20.
        const Integer r = static_cast<Integer>(std::nearbyint(1.5 * c));
        return QRect(x - r, fw, 2 * r + 1, d.height() - 2 * fw);
    }
};

TEST_F(Displays, ANewNumericDisplayHasItsDefaults)
{
    TNumDisplay d;
    EXPECT_EQ(d.size(), QSize(160, 32));
    EXPECT_EQ(d.NDEinheit, "V");
    EXPECT_EQ(d.HintergrundFarbe, 0xC0C0C0u);
    EXPECT_EQ(d.FrameWidth(), 2);
    EXPECT_TRUE(d.DisplayFormat.Options.Contains(TFormatOption::Float));
    EXPECT_EQ(d.DisplayFormat.Digits, 6);
    EXPECT_EQ(d.Alignment, TNumDisplay::AlignCenter);
    for (const auto& [language, hint, text] : {std::tuple{0, "Anzeige", "Text"}, {1, "Display", "Text"},
                                               {2, "Afficheur", "Texte"}}) {
        // Set before the temporaries are built, so the texts are right whether they are chosen in
        // the constructor or when they are asked for.
        LanguageIndex = language;
        EXPECT_EQ(TNumDisplay().Hint(), hint);
        EXPECT_EQ(TTDisplay().NDUserText(), text);
    }
    TLEDDisplay led;
    EXPECT_EQ(led.DisplayFormat.Digits, 4);
    EXPECT_TRUE(led.TextPaintOff);
    EXPECT_EQ(led.ActiveColor(), 0xFFFFFFu);
    EXPECT_EQ(led.LedLabel->LED().InActiveColor(), 0x808080u);
    EXPECT_EQ(led.LedLabel->LED().Vertsize(), 5);
    EXPECT_EQ(led.LedLabel->LED().Horzsize(), 8);
}

TEST_F(Displays, TheFirstTextHasTheSeparatorOfEveryLaterOne)
{
    // Before a run and after it a display shows the system's decimal separator.
    for (const char* locale : {"de_DE", "en_US", "fr_FR"}) {
        SCOPED_TRACE(locale);
        // Has to precede the constructors below, because the first text is checked before any
        // value is set.
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        const AnsiString point = QLocale().decimalPoint() == u"," ? "," : ".";
        TNumDisplay d;
        // The first character is the place of the sign, blank here. Digits 6 gives one digit
        // before the separator and five after it; the LED display with Digits 4 shows three after
        // it.
        EXPECT_EQ(d.ShownText, " 0" + point + "00000");
        d.SetNDValue(0);   // what the first step writes
        EXPECT_EQ(d.ShownText, " 0" + point + "00000");
        TLEDDisplay led;
        EXPECT_EQ(led.ShownText, " 0" + point + "000");
    }
    // The default locale belongs to the whole process. The checks above are EXPECTs, so a failed
    // one still gets here and later tests do not inherit fr_FR.
    QLocale::setDefault(QLocale::system());
}

TEST_F(Displays, AutoRangeChoosesThePrefix)
{
    struct TCase {
        double Value, Scaled;
        const char* Unit;
    };
    // The magnitude chooses the prefix and the sign is kept: -0.002 is -2 mV. A value exactly on a
    // step takes the larger prefix (-1e6 is -1 MV), while 999 stays without one. Giga is the last
    // step, so 2e12 shows as 2000 GV; 1e-13 lies below pico and has the bare unit.
    const TCase cases[] = {
        {0.0047, 4.7, "mV"},     {47000, 47, "kV"},    {2e12, 2000, "GV"},     {0, 0, "V"},
        {1e-13, 0, "V"},         {5e-10, 500, "pV"},   {2.5e-8, 25, "nV"},    {3e-5, 30, "\xB5V"},
        {-0.002, -2, "mV"},      {1, 1, "V"},          {999, 999, "V"},        {-1e6, -1, "MV"},
    };
    // One display takes the values in turn, so each row also proves that the prefix of the row
    // before is gone: 0 follows 2e12 and must show V again.
    TNumDisplay d;
    d.AutoRange = true;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Value);
        d.SetNDValue(c.Value);
        // The relative part suits the scaled numbers; where the expected value is 0 it vanishes,
        // and the absolute 1e-12 is what remains.
        EXPECT_NEAR(d.ScaledValue, c.Scaled, 1e-9 * std::fabs(c.Scaled) + 1e-12);
        EXPECT_EQ(d.RangeUnit, c.Unit);
        EXPECT_EQ(d.ShownUnit(), c.Unit);
    }
}

TEST_F(Displays, ANewValueRepaintsOnlyTheChangedCells)
{
    TNumDisplay d;
    d.DisplayFormat.Options = {TFormatOption::Fixed};
    d.DisplayFormat.Digits = 1;
    d.DisplayFormat.Decimals = 2;
    d.SetNDValue(1.23);
    FlushDisplayRepaints();
    // An ASSERT, since the comparisons below are exact and a leftover region would spoil every one
    // of them.
    ASSERT_TRUE(d.PendingRepaint().isEmpty());
    // The same value again: laid out, nothing to repaint.
    d.SetNDValue(1.23);
    EXPECT_TRUE(d.PendingRepaint().isEmpty());
    // 1,23 to 1,24: the strip around the last cell only.
    const AnsiString before = d.ShownText;
    d.SetNDValue(1.24);
    ASSERT_EQ(d.ShownText.size(), before.size());
    const std::size_t last = d.ShownText.size() - 1;
    EXPECT_EQ(d.ShownText.substr(0, last), before.substr(0, last));
    EXPECT_EQ(d.PendingRepaint(), QRegion(CellStrip(d, last)));
    FlushDisplayRepaints();
    // Another length: the whole inner area.
    d.DisplayFormat.Decimals = 3;
    d.SetNDValue(1.24);
    EXPECT_NE(d.ShownText.size(), before.size());
    // The 160 x 32 display without its frame of 2 on each side. With the length changed the cells
    // are no longer compared one by one.
    EXPECT_EQ(d.PendingRepaint(), QRegion(QRect(2, 2, 156, 28)));
    FlushDisplayRepaints();
    // A new unit: the unit area after the cell behind the last one.
    d.SetNDEinheit("mA");
    // The cell right behind the text stays free, and the unit starts one cell later. For six
    // characters and a cell of 12 this is 2 - 9 + 8 * 12 = 89; the area then runs to the inner
    // right edge at 158.
    const Integer x = 2 - 3 * d.DigitCellWidth / 4 + Integer(d.ShownText.size() + 2) * d.DigitCellWidth;
    EXPECT_EQ(d.PendingRepaint(), QRegion(QRect(x, 2, 158 - x, 28)));
    FlushDisplayRepaints();
    EXPECT_TRUE(d.PendingRepaint().isEmpty());
}

TEST_F(Displays, TheCellIsTheWidestDigitAndForHexTheWidestLetter)
{
    TNumDisplay d;
    TCanvas canvas;
    canvas.Font = d.Font;
    Integer widest = 0, widestLetter = 0;
    // Digits get a tenth more room, cut to whole pixels: a width of 10 gives 11, a width of 9
    // stays 9. Letters count with their plain width, so in hexadecimal the wider of the two
    // results decides.
    for (char c = '0'; c <= '9'; ++c)
        widest = std::max(widest, static_cast<Integer>(canvas.TextWidth(AnsiString(1, c)) * 1.1));
    for (char c = 'A'; c <= 'F'; ++c)
        widestLetter = std::max(widestLetter, canvas.TextWidth(AnsiString(1, c)));
    EXPECT_EQ(d.DigitCellWidth, widest);
    d.SetNDFormat({TFormatOption::Hexadecimal});
    // Computed explicitly here and after the font change, so the test does not depend on the
    // assignment itself measuring again.
    d.ComputeDigitCellWidth();
    EXPECT_EQ(d.DigitCellWidth, std::max(widest, widestLetter));
    // A larger font, larger cells.
    d.Font.Height = -40;
    d.ComputeDigitCellWidth();
    EXPECT_GT(d.DigitCellWidth, widest);
}

TEST_F(Displays, APlusTakesItsOwnCellRightAligned)
{
    TNumDisplay d;
    d.DisplayFormat.PlusSign = true;
    d.SetNDValue(5);
    ASSERT_EQ(d.ShownText[0], '+');
    const QImage picture = Painted(d);
    TCanvas canvas;
    canvas.Font = d.Font;
    EXPECT_EQ(d.PlusWidth, canvas.TextWidth("+"));
    // The "+" ends at the right edge of its cell (x0 + cell).
    const Integer cellRight = 2 - 3 * d.DigitCellWidth / 4 + 2 * d.DigitCellWidth;
    const auto [first, last] = InkColumns(picture.copy(0, 0, cellRight + 1, picture.height()));
    EXPECT_GE(first, cellRight - d.PlusWidth);
    EXPECT_LE(last, cellRight);
}

TEST_F(Displays, TheTextKeepsOneIWidthFromTheEdge)
{
    TTDisplay d;
    d.SetHintergrundFarbe(0xFFFFFF);
    d.SetNDUserText("MW");
    TCanvas canvas;
    canvas.Font = d.Font;
    const Integer margin = canvas.TextWidth("I"), width = canvas.TextWidth("MW");
    d.Alignment = TNumDisplay::AlignLeft;
    // The bindings name the members of a copy of the pair, so std::tie can fill them again for the
    // other alignments.
    auto [first, last] = InkColumns(Painted(d));
    EXPECT_NEAR(first, 2 + margin, 2);
    d.Alignment = TNumDisplay::AlignRight;
    std::tie(first, last) = InkColumns(Painted(d));
    // The last ink column is inclusive, hence the further -1: with a margin of 5 it is expected
    // near column 152.
    EXPECT_NEAR(last, 160 - 2 - margin - 1, 2);
    d.Alignment = TNumDisplay::AlignCenter;
    std::tie(first, last) = InkColumns(Painted(d));
    EXPECT_NEAR(first, 80 - width / 2, 2);
}

TEST_F(Displays, SwitchedOffShowsOnlyTheBackground)
{
    TNumDisplay d;
    d.SetNDValue(123.456);
    // Shows first that there is ink to lose. The -1 below is for the whole picture, so the frame's
    // own lines must be lighter than the ink threshold too.
    EXPECT_GE(InkColumns(Painted(d)).second, 0);
    d.SetNDEingeschaltet(false);
    EXPECT_EQ(d.PendingRepaint(), QRegion(d.rect()));
    EXPECT_EQ(InkColumns(Painted(d)).second, -1);

    TLEDDisplay led;
    led.SetNDValue(1.5);
    led.SetNDEingeschaltet(false);
    const AnsiString text = led.LabelText();
    EXPECT_EQ(text, AnsiString(text.size(), ' '));
    Painted(led);
    EXPECT_EQ(led.LedLabel->Caption(), text);
}

TEST_F(Displays, TheLedLabelShowsPointsAndAUnitOfSteadyWidth)
{
    TLEDDisplay led;
    led.SetNDValue(1.5);
    AnsiString expected = led.ShownText + " V";
    // The label shows a point in every locale, while ShownText keeps the system's separator: "
    // 1,500" becomes " 1.500 V".
    std::replace(expected.begin(), expected.end(), ',', '.');
    EXPECT_EQ(led.LabelText(), expected);
    EXPECT_EQ(led.LabelText().find(','), AnsiString::npos);
    Painted(led);
    EXPECT_EQ(led.LedLabel->Caption(), expected);
    EXPECT_EQ(led.LedLabel->geometry(), led.rect());
    // With AutoRange the text keeps its width with or without a prefix.
    led.AutoRange = true;
    led.SetNDValue(0.0047);
    const std::size_t prefixed = led.LabelText().size();
    led.SetNDValue(4.7);
    EXPECT_EQ(led.LabelText().size(), prefixed);
    // 0.0047 ends in "mV", 4.7 in "V" and a blank. The blank makes up for the missing prefix at
    // the end, so the characters before it do not move.
    EXPECT_EQ(led.LabelText().back(), ' ');
    // An unformatted format shows the user text through the format.
    led.DisplayFormat.Options = {TFormatOption::Unformatted};
    led.DisplayFormat.Prefix = "<";
    led.SetNDUserText("a,b");
    // The format's prefix comes first and the comma of the user text turns into a point as well.
    // Only four characters are compared because more can follow them.
    EXPECT_EQ(led.LabelText().substr(0, 4), "<a.b");
    // The lit colour repaints only on a change.
    led.SetActiveColor(0x0000FF);
    EXPECT_EQ(led.ActiveColor(), 0x0000FFu);
}

TEST_F(Displays, TheUserTextRepaintsTheWholeDisplay)
{
    TTDisplay d;
    FlushDisplayRepaints();
    d.SetNDUserText("Hallo");
    EXPECT_EQ(d.PendingRepaint(), QRegion(d.rect()));
    EXPECT_EQ(d.DrawnText, "");
}

// ---- The settings sheets

struct TSheet {
    // What Edit enters into a settings sheet. Unit, AutoRange and LedHeight are written whenever
    // their row exists, so a call that leaves them out enters these values, not the display's
    // current ones. Designated initializers must keep the order of the fields.
    const char* Unit = "V";
    int Align = -1;            // the combo's entry; -1 leaves it
    bool AutoRange = false;
    int LedHeight = 5;
    bool Ok = true;
};

// Opens the sheet with a hook that acts as the user: it fills the rows and then clicks OK or
// Cancel, which ends EditProperties with 1 or 2. Captions are appended to the list, so a caller
// that uses it again clears it first.
Integer Edit(TNumDisplay& d, const TSheet& sheet, Integer helpContext, std::vector<AnsiString>* captions = nullptr)
{
    TFormHook hook({[&](TModalForm& form) {
        auto& dlg = static_cast<TDefault_Dlg&>(form);
        EXPECT_EQ(dlg.HelpContext(), helpContext);
        for (const auto& row : dlg.Props->Rows) {
            if (captions)
                captions->push_back(row->Caption);
            if (auto* edit = dynamic_cast<TEditPropEditor*>(row->Editor); edit && row->Caption == Translate("Einheit"))
                edit->Edit->setText(sheet.Unit);
            // Not tied to a caption: the entry goes to every combo row of the sheet. Only the
            // calls for the text display therefore set Align.
            if (auto* combo = dynamic_cast<TComboPropEditor*>(row->Editor); combo && sheet.Align >= 0)
                combo->Combo->setCurrentIndex(sheet.Align);
            if (auto* check = dynamic_cast<TCheckPropEditor*>(row->Editor); check && row->Caption == "AutoRange")
                check->Check->setChecked(sheet.AutoRange);
            if (auto* spin = dynamic_cast<TSpinPropEditor*>(row->Editor); spin && row->Caption == Translate("H\xF6he"))
                spin->Spin->SetValue(sheet.LedHeight);
        }
        QTest::mouseClick(sheet.Ok ? dlg.OKBtn : dlg.CancelBtn, Qt::LeftButton);
    }});
    return d.EditProperties();
}

TEST_F(Displays, TheSheetsApplyUnitAlignmentAndLedSizes)
{
    TNumDisplay d;
    std::vector<AnsiString> rows;
    EXPECT_EQ(Edit(d, {.Unit = "mA and more than ten", .AutoRange = true}, 18030, &rows), 1);
    // Cut to ten characters, blanks included.
    EXPECT_EQ(d.NDEinheit, "mA and mor");
    EXPECT_TRUE(d.AutoRange);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), Translate("Ausrichtung")), 0);
    EXPECT_EQ(Edit(d, {.Unit = "kW", .Ok = false}, 18030), 2);
    EXPECT_EQ(d.NDEinheit, "mA and mor");

    TTDisplay text;
    rows.clear();
    EXPECT_EQ(Edit(text, {.Align = 2}, 18042, &rows), 1);
    EXPECT_EQ(text.Alignment, TNumDisplay::AlignRight);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), Translate("Einheit")), 0);
    EXPECT_EQ(Edit(text, {.Align = 0}, 18042), 1);
    EXPECT_EQ(text.Alignment, TNumDisplay::AlignLeft);
    // The middle entry comes after the left one, so it has to change something; on a new display
    // centred is already the default.
    EXPECT_EQ(Edit(text, {.Align = 1}, 18042), 1);
    EXPECT_EQ(text.Alignment, TNumDisplay::AlignCenter);

    TLEDDisplay led;
    rows.clear();
    EXPECT_EQ(Edit(led, {.Unit = "A", .LedHeight = 9}, 18044, &rows), 1);
    EXPECT_EQ(led.LedLabel->LED().Vertsize(), 9);
    EXPECT_EQ(led.NDEinheit, "A");
    EXPECT_EQ(std::count(rows.begin(), rows.end(), Translate("Schriftart")), 0);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), Translate("Inaktive Segmente")), 1);
}

// ---- The records

TEST_F(Displays, TheRecordKeepsEverySetting)
{
    // A field lost from the record would read back as the copy's default, so unit, background,
    // digits, alignment and size are moved away from theirs.
    TNumDisplay d;
    d.Font.Name = "Liberation Serif";
    d.Font.Height = -14;
    d.Font.Style = fsItalic;
    d.Font.Color = 0x0000FF;
    d.SetHintergrundFarbe(0x102030);
    d.AutoRange = true;
    d.SetNDEinheit("Ohm");
    d.DisplayFormat.Options = {TFormatOption::Fixed};
    d.DisplayFormat.Digits = 3;
    d.DisplayFormat.Decimals = 1;
    d.DisplayFormat.Suffix = "!";
    // Limited to 12 by the setter, which is why 12 is expected both here and in the copy.
    d.SetNDVorKomma(20);
    d.SetNDNachKomma(4);
    d.Alignment = TNumDisplay::AlignLeft;
    d.SetBounds(0, 0, 220, 40);
    const std::vector<Byte> bytes = Record(d);
    EXPECT_EQ(d.NDVorKomma, 12);
    TNumDisplay copy;
    Read(copy, bytes, 46);
    EXPECT_EQ(copy.Font.Name, "Liberation Serif");
    EXPECT_EQ(copy.Font.Height, -14);
    EXPECT_EQ(copy.Font.Style, fsItalic);
    EXPECT_EQ(copy.Font.Color, 0x0000FFu);
    EXPECT_EQ(copy.HintergrundFarbe, 0x102030u);
    EXPECT_TRUE(copy.AutoRange);
    EXPECT_EQ(copy.NDEinheit, "Ohm");
    EXPECT_EQ(copy.DisplayFormat.Digits, 3);
    EXPECT_EQ(copy.DisplayFormat.Decimals, 1);
    EXPECT_EQ(copy.DisplayFormat.Suffix, "!");
    EXPECT_EQ(copy.NDVorKomma, 12);
    EXPECT_EQ(copy.NDNachKomma, 4);
    EXPECT_EQ(copy.Alignment, TNumDisplay::AlignLeft);
    EXPECT_EQ(copy.size(), QSize(220, 40));
    // Writing the copy again and comparing bytes also covers the fields that are not checked one
    // by one.
    EXPECT_EQ(Record(copy), bytes);

    TLEDDisplay led;
    // Entry 2 of the sizes is the thickness and entry 1 of the colours the inactive one, as the
    // checks on the copy show; the height keeps its 5.
    led.LedLabel->LED().SetSize(2, 3);
    led.LedLabel->LED().SetColor(1, 0x202020);
    const std::vector<Byte> ledBytes = Record(led);
    TLEDDisplay ledCopy;
    Read(ledCopy, ledBytes, 46);
    EXPECT_EQ(ledCopy.LedLabel->LED().Thickness(), 3);
    EXPECT_EQ(ledCopy.LedLabel->LED().Vertsize(), 5);
    EXPECT_EQ(ledCopy.LedLabel->LED().InActiveColor(), 0x202020u);
    EXPECT_EQ(Record(ledCopy), ledBytes);
}

TEST_F(Displays, OlderRecordsTakeTheDigitsFromTheWordsAndStayCentred)
{
    TNumDisplay d;
    d.SetNDVorKomma(7);
    d.SetNDNachKomma(3);
    // Contradicts the 7 set above on purpose: the current format says 2 digits, the older words
    // say 7, so the result tells which of them was read.
    d.DisplayFormat.Digits = 2;
    d.Alignment = TNumDisplay::AlignRight;
    std::vector<Byte> bytes = Record(d);
    // Version 39: the base record without look and web tail; the display's
    // own part up to the client height.
    std::vector<Byte> old;
    {
        TMemoryStream stream;
        TWriter writer(stream);
        writer.WriteInteger(0);
        writer.WriteBoolean(false);
        writer.WriteInteger(5);   // a page, no size
        writer.WriteString("Anzeige");
        writer.WriteBoolean(false);
        // The writer buffers; without the flush the stream would not yet hold everything when its
        // bytes are taken.
        writer.FlushBuffer();
        old = stream.Bytes();
    }
    const std::size_t own = BaseSize(d);
    // 309 bytes from the start of the display's own part. The alignment at the end of the current
    // record is left out, so the right alignment of the source must not appear in the result.
    old.insert(old.end(), bytes.begin() + own, bytes.begin() + own + 32 + 2 + 1 + 4 + 4 + 1 + 256 + 1 + 2 + 2 + 2 + 2);
    TNumDisplay read;
    Read(read, old, 39);
    EXPECT_EQ(read.DisplayFormat.Digits, 7);
    EXPECT_EQ(read.DisplayFormat.Decimals, 3);
    EXPECT_EQ(read.Alignment, TNumDisplay::AlignCenter);
    EXPECT_EQ(read.size(), QSize(160, 32));
}

TEST_F(Displays, DamagedRecordsGiveASaneDisplay)
{
    TNumDisplay d;
    d.Font.Color = 0x123456;
    std::vector<Byte> bytes = Record(d);
    const std::size_t own = BaseSize(d);
    // Low byte first: 0x8000 as a signed 16-bit number. Reading limits it to -500.
    bytes[own + 32] = 0x00;   // font height -32768
    bytes[own + 33] = 0x80;
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[own + 35 + i] = 0xFF;   // font colour: a system colour, skipped
        bytes[own + 39 + i] = 0xFF;   // background too
    }
    bytes[own + 44] = 255;            // unit length beyond its block
    // The alignment: the last typed Integer.
    bytes[bytes.size() - 1] = 9;
    TNumDisplay copy;
    Read(copy, bytes, 46);
    EXPECT_EQ(copy.Font.Height, -500);
    EXPECT_EQ(copy.Font.Color, 0u);
    EXPECT_EQ(copy.HintergrundFarbe, 0xC0C0C0u);
    EXPECT_EQ(copy.NDEinheit.size(), 255u);
    EXPECT_EQ(copy.Alignment, TNumDisplay::AlignCenter);
    copy.SetNDValue(3);
    EXPECT_FALSE(Painted(copy).isNull());
    // Ends inside the 256 bytes of the unit, which start at offset 44 of the display's part, so
    // the read runs out of data. Done last because it destroys the record used above.
    bytes.resize(own + 100);
    TNumDisplay shortRead;
    EXPECT_THROW(Read(shortRead, bytes, 46), EReadError);
}

} // namespace

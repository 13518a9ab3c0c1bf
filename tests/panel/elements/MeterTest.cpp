// The meter element and its movement: values to needle angles (linear,
// logarithmic, reversed, clamped), the geometry of the eight layouts, the
// ticks, the inertia, the labels, the aspect ratios, the record with its
// version gates and damaged fields, the settings sheet, and the needle drawn
// over the dial.
#include "panel/elements/FP_Meter.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "panel/framework/DisplayThrottle.h"
#include "platform/Colors.h"
#include "platform/Stream.h"
#include "support/StreamBytes.h"
#include "ui/controls/UCLLists.h"
#include "ui/controls/UCLImageListBox.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double Left = 5 * Pi / 4, Right = 3 * Pi / 4;

class Meter : public ::testing::Test {
protected:
    void SetUp() override { ResetGlobals(); }
    void TearDown() override { ResetGlobals(); }

    static std::vector<Byte> Record(TMeter& meter)
    {
        TMemoryStream stream;
        TWriter writer(stream);
        meter.WriteData(stream, writer);
        writer.FlushBuffer();
        return stream.Bytes();
    }
    static void Read(TMeter& meter, const std::vector<Byte>& bytes, Byte version)
    {
        TMemoryStream stream(bytes);
        TReader reader(stream);
        meter.ReadData(stream, reader, version);
    }
    // The movement painted once, so that its inertia ticks count.
    static QImage Painted(TMeter& meter)
    {
        QImage image;
        meter.PaintToBitmap(image);
        return image;
    }
};

TEST_F(Meter, ANewMeterHasItsDefaults)
{
    for (Integer language : {0, 1, 2}) {
        LanguageIndex = language;
        TMeter meter;
        EXPECT_EQ(meter.Hint(), ByLanguage<AnsiString>("Zeigerinstrument", "Meter", "Vum\xE8tre"));
    }
    TMeter meter;
    EXPECT_EQ(meter.size(), QSize(160, 96));
    EXPECT_EQ(meter.minimumSize(), QSize(20, 20));
    EXPECT_EQ(meter.BevelInner, bvLowered);
    EXPECT_EQ(meter.BevelOuter, bvRaised);
    EXPECT_EQ(meter.HintergrundFarbe, 0xFFFFFFu);
    EXPECT_EQ(meter.Movement->geometry(), QRect(2, 2, 156, 92));
    EXPECT_FALSE(meter.Movement->isEnabled());
    EXPECT_EQ(meter.MEinheit, "mA");
    EXPECT_EQ(meter.Movement->LeftText.Text, "0");
    EXPECT_EQ(meter.Movement->RightText.Text, "100");
    EXPECT_EQ(meter.Movement->NeedleColor, 0x0000FFu);
    EXPECT_EQ(meter.Movement->InkColor, 0u);
    EXPECT_EQ(meter.Movement->MirrorColor, clBtnFace);
    EXPECT_EQ(meter.Movement->MTraegheit, 20);
    EXPECT_DOUBLE_EQ(meter.Movement->TargetAngle, Left);
}

TEST_F(Meter, ValuesBecomeAnglesByTheCharacteristicAndAreClamped)
{
    struct TCase {
        double From, To;
        Byte Characteristic;
        double Value, Angle, ReadBack;
    };
    const TCase cases[] = {
        {0, 100, 0, 50, Pi, 50},
        {0, 100, 0, 150, Right, 100},
        {0, 100, 0, -1e8, Left, 0},
        {0, 100, 1, 10, Left - Pi / 2 * std::log10(1.9), 10},
        {0, 100, 2, 10, Right + Pi / 2 * std::log10(9 * 0.9 + 1), 10},
        {0, 100, 1, 100, Right, 100},
        // Reversed: linear whatever the characteristic.
        {100, 0, 1, 100, Left, 100},
        {100, 0, 2, 0, Right, 0},
        {100, 0, 0, 25, Right + Pi / 2 * 0.25, 25},
        {100, 0, 0, 500, Left, 100},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.From << ".." << c.To << " ch " << int(c.Characteristic) << " v "
                                        << c.Value);
        TMeter meter;
        // Through the middle: a bound equal to the other one is ignored.
        meter.SetMRechts(50);
        meter.SetMLinks(c.From);
        meter.SetMRechts(c.To);
        meter.Characteristic = c.Characteristic;
        meter.SetMWert(c.Value);
        EXPECT_DOUBLE_EQ(meter.MLinks, c.From);
        EXPECT_DOUBLE_EQ(meter.Movement->TargetAngle, c.Angle);
        EXPECT_DOUBLE_EQ(meter.MWert, c.ReadBack);
    }
}

TEST_F(Meter, DegenerateRangesAndNoNumbersLeaveTheNeedle)
{
    TMeter meter;
    meter.SetMWert(30);
    const double angle = meter.Movement->TargetAngle;
    // A bound equal to the other one is ignored.
    meter.SetMLinks(100);
    EXPECT_DOUBLE_EQ(meter.MLinks, 0);
    meter.SetMRechts(0);
    EXPECT_DOUBLE_EQ(meter.MRechts, 100);
    // Nor a bound that is no finite number, nor a value that is no number.
    meter.SetMLinks(std::numeric_limits<double>::quiet_NaN());
    meter.SetMRechts(std::numeric_limits<double>::infinity());
    meter.SetMWert(std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(meter.MLinks, 0);
    EXPECT_DOUBLE_EQ(meter.MRechts, 100);
    EXPECT_DOUBLE_EQ(meter.MWert, 30);
    EXPECT_DOUBLE_EQ(meter.Movement->TargetAngle, angle);
    // Bounds closer than 1e-6: the value is stored, the needle stays.
    meter.SetMRechts(1e-7);
    meter.SetMWert(80);
    EXPECT_DOUBLE_EQ(meter.MWert, 80);
    EXPECT_DOUBLE_EQ(meter.Movement->TargetAngle, angle);
}

TEST_F(Meter, PivotsAndNeedleTipsOfTheEightLayouts)
{
    // 200 x 100 movement: W 200, H 100.
    struct TCase {
        Byte Type;
        QPoint Centre, TipLeft, TipMiddle, TipRight;
    };
    const TCase cases[] = {
        // Type 0: L = 100 + 100 / 5.6, pivot (100, 150).
        {0, {100, 150}, {17, 67}, {100, 33}, {183, 67}},
        {1, {100, 150}, {20, 33}, {100, 33}, {180, 33}},
        {2, {-100, 50}, {133, 90}, {133, 50}, {133, 10}},
        {3, {300, 50}, {67, 90}, {67, 50}, {67, 10}},
        // Quarter arcs: L = 80.
        {4, {20, 88}, {100, 88}, {76, 32}, {20, 8}},
        {5, {180, 88}, {100, 88}, {124, 32}, {180, 8}},
        // 12.5 rounds to the even 12.
        {6, {20, 12}, {20, 92}, {76, 68}, {100, 12}},
        {7, {180, 12}, {180, 92}, {124, 68}, {100, 12}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(int(c.Type));
        TMeter meter;
        meter.SetMeterType(c.Type);
        meter.Movement->resize(200, 100);
        EXPECT_EQ(meter.Movement->GetCentre(), c.Centre);
        EXPECT_EQ(meter.Movement->NeedleTip(Left), c.TipLeft);
        EXPECT_EQ(meter.Movement->NeedleTip(Pi), c.TipMiddle);
        EXPECT_EQ(meter.Movement->NeedleTip(Right), c.TipRight);
    }
}

TEST_F(Meter, ScalePointsAndTheMirroredScalesOfTheStraightLayouts)
{
    TMeter meter;
    tmesswerk& m = *meter.Movement;
    m.resize(200, 100);
    // Type 0: the top of the arc straight above the pivot.
    EXPECT_EQ(m.ScaleRadius(), 112);
    EXPECT_EQ(m.ScalePoint(112, Pi), QPoint(100, 38));
    EXPECT_EQ(m.ScalePoint(112, Left), QPoint(100 - 79, 150 - 79));
    // Type 1: a horizontal line; the radius moves up.
    meter.SetMeterType(1);
    EXPECT_EQ(m.ScalePoint(112, Left), QPoint(20, 150 - 336 + 250));
    EXPECT_EQ(m.ScalePoint(112 + 100 / 7, Right), QPoint(180, 150 - 378 + 250));
    // Type 2: the scale's left end at the top, where the needle is for the
    // right end.
    meter.SetMeterType(2);
    EXPECT_EQ(m.ScaleRadius(), 225);
    EXPECT_EQ(m.ScalePoint(225, Left).y(), 10);
    EXPECT_EQ(m.NeedleTip(Right).y(), 10);
}

TEST_F(Meter, TicksMajorAndMinorAndTheirAngles)
{
    TMeter meter;
    tmesswerk& m = *meter.Movement;
    auto majors = [&m] {
        std::vector<Integer> list;
        Integer k = 0;
        for (Integer j = 0; j <= m.MSkalenteile; ++j)
            if (m.IsMajorTick(j, k))
                list.push_back(j);
        return list;
    };
    EXPECT_EQ(majors(), (std::vector<Integer>{0, 5, 10, 15, 20}));
    meter.SetMGrossStart(2);
    EXPECT_EQ(majors(), (std::vector<Integer>{1, 6, 11, 16}));
    meter.SetMGrossStart(0);
    EXPECT_TRUE(majors().empty());
    meter.SetMSkalenteile(500);
    EXPECT_EQ(m.MSkalenteile, 100);

    meter.SetMSkalenteile(10);
    struct TCase {
        Byte Type, Scale;
        double Angle;   // of tick 1 of 10
    };
    const double lg = Pi / 2 * std::log10(1.9);
    for (const TCase& c : {TCase{0, 0, Left - Pi / 20}, {3, 0, Left - Pi / 20}, {0, 1, Left - lg}, {6, 1, Left - lg},
                           {4, 1, Right + lg}, {2, 2, Left - lg}, {7, 2, Right + lg}}) {
        SCOPED_TRACE(testing::Message() << int(c.Type) << " " << int(c.Scale));
        meter.SetMeterType(c.Type);
        meter.SetScaleType(c.Scale);
        EXPECT_DOUBLE_EQ(m.TickAngle(1), c.Angle);
    }
}

TEST_F(Meter, InertiaCreepsTowardsTheValue)
{
    TMeter meter;
    meter.SetMTraegheit(20);
    meter.SetMWert(0);
    Painted(meter);
    tmesswerk& m = *meter.Movement;
    ASSERT_FALSE(m.Busy);
    EXPECT_TRUE(m.InertiaTimer.isActive());
    // Left end to right end, d = -π/2: one tick moves 5/120 of it.
    meter.SetMWert(100);
    EXPECT_DOUBLE_EQ(m.CurrentAngle, Left);
    m.InertiaTick();
    EXPECT_NEAR(m.CurrentAngle, Left - Pi / 2 * 5 / 120, 1e-12);
    EXPECT_EQ(m.LastTip, m.NeedleTip(m.CurrentAngle));
    // Inertia 1 and a difference below 0.6: 5/3 of it per tick, swinging
    // about the value with each swing -2/3 of the last.
    meter.SetMTraegheit(1);
    m.CurrentAngle = Pi + 0.3;
    m.TargetAngle = Pi;
    m.InertiaTick();
    EXPECT_NEAR(m.CurrentAngle - Pi, -0.2, 1e-12);
    m.InertiaTick();
    EXPECT_NEAR(m.CurrentAngle - Pi, 0.2 * 2 / 3, 1e-12);
    // Never past the ends of the scale.
    m.CurrentAngle = Right + 0.01;
    m.TargetAngle = Right - 0.5;
    m.InertiaTick();
    EXPECT_GE(m.CurrentAngle, Right);
    // Without inertia the needle is at the value at once and ticks do
    // nothing.
    meter.SetMTraegheit(0);
    meter.SetMWert(50);
    EXPECT_EQ(m.LastTip, m.NeedleTip(Pi));
    const double before = m.CurrentAngle;
    m.InertiaTick();
    EXPECT_EQ(m.CurrentAngle, before);
    // Before the first paint a tick does nothing either.
    TMeter fresh;
    fresh.SetMWert(100);
    fresh.Movement->InertiaTick();
    EXPECT_DOUBLE_EQ(fresh.Movement->CurrentAngle, Left);
}

TEST_F(Meter, AspectRatiosByLayout)
{
    TMeter meter;
    for (Integer type = 0; type < 8; ++type) {
        meter.SetMeterType(type);
        const long double r = meter.GetAspectRatio();
        if (type == 0)
            EXPECT_DOUBLE_EQ(double(r), 5.0 / 3);
        else if (type <= 3)
            EXPECT_LT(r, 0);
        else
            EXPECT_EQ(r, 1);
    }
    // Out of range types are ignored.
    meter.SetMeterType(8);
    meter.SetMeterType(-1);
    EXPECT_EQ(meter.Movement->MeterType, 7);
}

TEST_F(Meter, LabelsArePlacedByTheLayoutTable)
{
    TMeter meter;
    tmesswerk& m = *meter.Movement;
    meter.SetCaption("Volt");
    m.resize(200, 120);
    m.LayoutTexts();
    // Type 0: unit h = -20 at top 72, end values h = -12 at top 102, the
    // caption h = -13 at top 13.
    EXPECT_EQ(m.UnitText.FontHeight, -20);
    EXPECT_EQ(m.UnitText.Place.y(), 72);
    EXPECT_EQ(m.LeftText.Place, QPoint(15, 102));
    EXPECT_EQ(m.LeftText.FontHeight, -12);
    EXPECT_EQ(m.CaptionText.Place.y(), 13);
    EXPECT_EQ(m.CaptionText.FontHeight, -13);
    // The right value ends W/13 from the right edge; unit and caption are
    // centred.
    const QFontMetrics right(MeterFont(m.RightText.FontHeight));
    EXPECT_EQ(m.RightText.Place.x() + right.horizontalAdvance("100"), 200 - 15);
    const QFontMetrics unit(MeterFont(m.UnitText.FontHeight));
    EXPECT_EQ(m.UnitText.Place.x(), 100 - unit.horizontalAdvance("mA") / 2);
    // Quarter arc 5: left value at the bottom left, right value at the top
    // right, caption at the top left.
    meter.SetMeterType(5);
    m.LayoutTexts();
    EXPECT_EQ(m.LeftText.Place.x(), 2);
    EXPECT_EQ(m.LeftText.Place.y(), 120 - QFontMetrics(MeterFont(-10)).height());
    EXPECT_EQ(m.CaptionText.Place, QPoint(2, 2));
    EXPECT_EQ(m.RightText.Place.x() + QFontMetrics(MeterFont(-10)).horizontalAdvance("100"), 198);
}

TEST_F(Meter, TheRecordKeepsEverySettingAndTheCaptionItsFirstTwentyCharacters)
{
    TMeter meter;
    meter.SetMeterType(4);
    meter.SetMLinks(-5);
    meter.SetMRechts(2.5e6);
    meter.SetMEinheit("kV");
    meter.SetCaption("A caption of 25 letters.");
    meter.SetMTraegheit(7);
    meter.SetMSkalenteile(40);
    meter.SetMGrossStart(3);
    meter.SetMGrossSchritt(4);
    meter.Characteristic = TMeter::LogFalling;
    meter.SetScaleType(tmesswerk::LogRising);
    meter.Movement->InkColor = 0x112233;
    meter.Movement->NeedleColor = 0x445566;
    meter.Movement->MirrorColor = 0x778899;
    meter.SetBounds(0, 0, 130, 130);
    const std::vector<Byte> bytes = Record(meter);

    TMeter copy;
    Read(copy, bytes, 46);
    EXPECT_EQ(copy.Movement->MeterType, 4);
    EXPECT_DOUBLE_EQ(copy.MLinks, -5);
    EXPECT_DOUBLE_EQ(copy.MRechts, 2.5e6);
    EXPECT_EQ(copy.Movement->RightText.Text, "2500000");
    EXPECT_EQ(copy.MEinheit, "kV");
    EXPECT_EQ(copy.GetCaption(), "A caption of 25 lett");
    EXPECT_EQ(copy.Movement->MTraegheit, 7);
    EXPECT_EQ(copy.Movement->MSkalenteile, 40);
    EXPECT_EQ(copy.Movement->MGrossStart, 3);
    EXPECT_EQ(copy.Movement->MGrossSchritt, 4);
    EXPECT_EQ(copy.Characteristic, TMeter::LogFalling);
    EXPECT_EQ(copy.Movement->ScaleType, tmesswerk::LogRising);
    EXPECT_EQ(copy.Movement->InkColor, 0x112233u);
    EXPECT_EQ(copy.Movement->NeedleColor, 0x445566u);
    EXPECT_EQ(copy.Movement->MirrorColor, 0x778899u);
    EXPECT_EQ(copy.size(), QSize(130, 130));
    EXPECT_EQ(Record(copy), bytes);

    // A reversed range survives too.
    meter.SetMLinks(100);
    meter.SetMRechts(0);
    TMeter reversed;
    Read(reversed, Record(meter), 46);
    EXPECT_DOUBLE_EQ(reversed.MLinks, 100);
    EXPECT_DOUBLE_EQ(reversed.MRechts, 0);
}

// The panel fits a meter's width to its height inside the frame (after its
// dialogs, while it is resized); the record gives that size back, which the
// width alone cannot: its height is not the width over the ratio.
TEST_F(Meter, AMeterFittedInsideItsFrameReadsBackItsSize)
{
    TMeter meter;
    ASSERT_GT(meter.FrameWidth(), 0);
    meter.SetBounds(0, 0, 160, 96);
    meter.ApplyAspectRatio();
    const QSize fitted = meter.size();
    ASSERT_NE(fitted.height(), static_cast<int>(std::nearbyint(fitted.width() / meter.GetAspectRatio())));
    const std::vector<Byte> bytes = Record(meter);
    TMeter copy;
    Read(copy, bytes, 46);
    EXPECT_EQ(copy.size(), fitted);
    EXPECT_EQ(Record(copy), bytes);
}

TEST_F(Meter, OlderRecordsKeepTheSchemeColoursAndTheLayout)
{
    // Version 2: the base record's z-order and transparency, then the meter
    // up to the width: black scheme; no colours, height, type or scale.
    TStreamBytes bytes;
    bytes.Int(1).Bool(false);
    TMeter source;
    source.SetMLinks(-10);
    source.SetFarbStil(TFarbStil::schwarz);
    source.SetBounds(0, 0, 200, 120);
    std::vector<Byte> record = Record(source);
    // The meter's own part: after the base record of this version.
    TMemoryStream probe;
    {
        TWriter writer(probe);
        static_cast<TFP_Element&>(source).TFP_Element::WriteData(probe, writer);
        writer.FlushBuffer();
    }
    const std::size_t own = probe.Bytes().size();
    bytes.Bytes.insert(bytes.Bytes.end(), record.begin() + own, record.begin() + own + 8 + 8 + 256 + 21 + 8 + 1 + 2);
    TMeter old;
    old.SetMeterType(4);
    Read(old, bytes.Bytes, 2);
    EXPECT_DOUBLE_EQ(old.MLinks, -10);
    EXPECT_EQ(old.FarbStil, TFarbStil::schwarz);
    EXPECT_EQ(old.Movement->InkColor, 0xFFFFFFu);
    EXPECT_EQ(old.Movement->NeedleColor, 0x808000u);
    // The black dial is the element's background: white ink stays readable.
    EXPECT_EQ(old.HintergrundFarbe, 0u);
    EXPECT_EQ(old.Movement->MeterType, 4);
    // Width 200; a square layout's height follows.
    EXPECT_EQ(old.size(), QSize(200, 200));
}

TEST_F(Meter, DamagedFieldsGiveASaneMeter)
{
    TMeter meter;
    std::vector<Byte> bytes = Record(meter);
    TMemoryStream probe;
    {
        TWriter writer(probe);
        meter.TFP_Element::WriteData(probe, writer);
        writer.FlushBuffer();
    }
    const std::size_t own = probe.Bytes().size();
    // MLinks NaN, MRechts infinite.
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    std::memcpy(bytes.data() + own, &nan, 8);
    std::memcpy(bytes.data() + own + 8, &inf, 8);
    // Inertia -5, divisions 0.
    const std::size_t counts = own + 16 + 256 + 21;
    bytes[counts] = 0xFB;
    bytes[counts + 1] = 0xFF;
    bytes[counts + 2] = 0;
    bytes[counts + 3] = 0;
    // Scheme 9.
    bytes[counts + 8] = 9;
    TMeter copy;
    Read(copy, bytes, 46);
    EXPECT_DOUBLE_EQ(copy.MLinks, 0);
    EXPECT_DOUBLE_EQ(copy.MRechts, 100);
    EXPECT_EQ(copy.Movement->MTraegheit, 0);
    EXPECT_EQ(copy.Movement->MSkalenteile, 0);
    EXPECT_EQ(copy.FarbStil, TFarbStil::weiss);
    copy.SetMWert(40);
    // Painted without ticks and without a fault.
    EXPECT_FALSE(Painted(copy).isNull());
    // A short record is the stream error.
    bytes.resize(own + 20);
    TMeter shortRead;
    EXPECT_THROW(Read(shortRead, bytes, 46), EReadError);
}

TEST_F(Meter, TheSettingsSheetAppliesItsRowsAndCancelChangesNothing)
{
    TMeter meter;
    meter.SetMWert(40);
    auto edit = [&](bool ok, const char* from, const char* to, int type) {
        TFormHook hook({[&](TModalForm& form) {
            auto& dlg = static_cast<TDefault_Dlg&>(form);
            EXPECT_EQ(dlg.HelpContext(), 18055);
            EXPECT_EQ(dlg.Caption(), meter.Hint());
            // One bitmap item per meter type; the type row shows item n for type n.
            EXPECT_EQ(dlg.MeterBitmaps->Count(), 8);
            EXPECT_EQ(dlg.MeterBitmaps->GetSize(7, 0), 34);
            for (const auto& row : dlg.Props->Rows) {
                if (auto* images = dynamic_cast<TImageComboPropEditor*>(row->Editor)) {
                    EXPECT_EQ(images->Combo->Images().ImageList(), dlg.MeterBitmaps);
                    EXPECT_EQ(images->Combo->ImageIndexOf(7), 7);
                }
            }
            for (const auto& row : dlg.Props->Rows) {
                if (auto* range = dynamic_cast<TRangePropEditor*>(row->Editor)) {
                    range->FromEdit->setText(from);
                    range->ToEdit->setText(to);
                }
                if (auto* images = dynamic_cast<TImageComboPropEditor*>(row->Editor))
                    images->Combo->SetItemIndex(type);
            }
            QTest::mouseClick(ok ? dlg.OKBtn : dlg.CancelBtn, Qt::LeftButton);
        }});
        return meter.EditProperties();
    };
    EXPECT_EQ(edit(false, "5", "7", 3), 2);
    EXPECT_DOUBLE_EQ(meter.MLinks, 0);
    EXPECT_DOUBLE_EQ(meter.MRechts, 100);
    EXPECT_EQ(meter.Movement->MeterType, 0);
    EXPECT_DOUBLE_EQ(meter.MWert, 40);

    EXPECT_EQ(edit(true, "-1,5", "20", 4), 1);
    EXPECT_DOUBLE_EQ(meter.MLinks, -1.5);
    EXPECT_DOUBLE_EQ(meter.MRechts, 20);
    EXPECT_DOUBLE_EQ(meter.MWert, 20);
    EXPECT_EQ(meter.Movement->MeterType, 4);
    // Square now: the height followed the width (height >= width? no: the
    // width follows the smaller height).
    EXPECT_EQ(meter.width(), meter.height());

    // The bounds swapped in one go: neither is applied.
    EXPECT_EQ(edit(true, "20", "-1.5", 4), 1);
    EXPECT_DOUBLE_EQ(meter.MLinks, -1.5);
    EXPECT_DOUBLE_EQ(meter.MRechts, 20);
}

TEST_F(Meter, TheNeedleIsDrawnOverTheDialInItsColour)
{
    TMeter meter;
    meter.SetMTraegheit(0);
    meter.SetScaleType(tmesswerk::NoScale);
    meter.SetMEinheit("");
    meter.SetMLinks(-100);
    meter.SetMWert(0);   // straight up
    const QImage up = Painted(meter);
    const QPoint m = meter.Movement->pos();
    const tmesswerk& mv = *meter.Movement;
    // A point on the needle, halfway between pivot level and tip, is red.
    const QPoint tip = mv.NeedleTip(Pi);
    const QPoint onNeedle = m + QPoint(tip.x() + 1, tip.y() + 20);
    const QColor needle = up.pixelColor(onNeedle);
    EXPECT_GT(needle.red(), 200);
    EXPECT_LT(needle.green(), 80);
    // Moved: the dial is back where the needle was.
    meter.SetMWert(100);
    FlushDisplayRepaints();
    const QImage right = Painted(meter);
    const QColor dial = right.pixelColor(onNeedle);
    EXPECT_GT(dial.green(), 200);
    EXPECT_GT(dial.blue(), 200);
    // A steady value asks for no repaint: the tip stays.
    const QPoint last = mv.LastTip;
    meter.SetMWert(100);
    EXPECT_EQ(mv.LastTip, last);
}

TEST_F(Meter, AQuarterArcsNeedleStartsAtItsPivotWithoutAHub)
{
    // Layouts 4 to 7: beside the pivot, away from the needle, the dial shows.
    struct TCase {
        Integer Type;
        QPoint Away;   // from the pivot, on the side the needle never takes
    };
    for (const TCase& c : {TCase{4, {-1, 3}}, {5, {3, 2}}, {6, {-1, -2}}, {7, {3, -1}}}) {
        SCOPED_TRACE(c.Type);
        TMeter meter;
        meter.SetMeterType(c.Type);
        meter.resize(120, 120);
        meter.SetMTraegheit(0);
        meter.SetScaleType(tmesswerk::NoScale);
        meter.SetMEinheit("");
        meter.SetMWert(50);
        const QImage image = Painted(meter);
        const QPoint pivot = meter.Movement->pos() + meter.Movement->GetCentre();
        const QColor beside = image.pixelColor(pivot + c.Away);
        EXPECT_GT(beside.green(), 200);
        EXPECT_GT(beside.blue(), 200);
    }
}

} // namespace

// The switch and push-button element: pictures and sizing, operation by
// mouse, keys, wheel, hotkeys and the web, the run-state key, and the record
// with its looks (the user pictures travel inside the stream).
#include "panel/elements/FP_Schalter.h"
#include "panel/elements/SwitchPictures.h"

#include "dialogs/DLG_Frame.h"
#include "dialogs/ModalForm.h"
#include "engine/Hotkey.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/Stream.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

namespace {

// Exercises the switch element from its built-in pictures up to its stored form. Mouse, keys,
// wheel, hotkeys and web codes all end in one on/off state, read through State() or
// GetEingeschaltet(). A plain switch keeps that state; after SetTaster(true) it lasts as long as
// the press. The record tests send an element through RoundTrip into a fresh one, while the run
// state goes through an ini section made of panel and element name. Turn is a bare field whose
// assignment runs no code, so the tests call LoadPictures or a setter after it.
TEST(SwitchPictures, EveryTypeAndColourHasItsSizeAndDistinctOnAndOffLooks)
{
    // Indexed by type number, so the eleven entries have to match SwitchTypeCount; a new type
    // without an entry here would make the loop read past the array.
    const QSize sizes[] = {{20, 20},  {20, 20},  {25, 34}, {40, 40}, {27, 40}, {100, 144},
                           {102, 143}, {102, 143}, {66, 104}, {50, 50}, {33, 33}};
    for (Byte type = 0; type < SwitchTypeCount; ++type)
        for (Byte colour = 0; colour < SwitchColourCount; ++colour) {
            SCOPED_TRACE(testing::Message() << "type " << int(type) << " colour " << int(colour));
            const QImage off = SwitchPicture(colour, type, false);
            const QImage on = SwitchPicture(colour, type, true);
            EXPECT_EQ(off.size(), sizes[type]);
            EXPECT_EQ(on.size(), sizes[type]);
            EXPECT_NE(on, off);
            if (SwitchTypeTransparent(type)) {
                // The key colour surrounds the figure and vanishes when keyed.
                EXPECT_EQ(qAlpha(KeyedTransparent(off).pixel(0, 0)), 0);
                // The corner lies outside the figure and shows the key colour. It has to be equal
                // in both pictures, or switching would change the surroundings along with the
                // figure.
                EXPECT_EQ(off.pixel(0, 0), on.pixel(0, 0));
            }
        }
    // The loop compares on with off but not one colour with another; this makes sure the colour
    // number really reaches the picture of type 10.
    EXPECT_NE(SwitchPicture(1, 10, true), SwitchPicture(3, 10, true));
}

TEST(Schalter, CreationAndPushButtonMode)
{
    TSchalter s;
    EXPECT_EQ(s.Typ(), Kippschalter2);
    // The picture measures 27 x 40, and the frame adds 6 pixels in each direction: 33 x 46.
    EXPECT_EQ(s.size(), QSize(33, 46));
    EXPECT_EQ(s.Hotkeys.size(), 10u);
    // The position in this list is the ActionIndex of a hotkey: 0 does nothing, 1 toggles, 2
    // switches on, 3 off, 4 returns to DefaultState. Reordering the entries would change what
    // stored hotkeys do.
    EXPECT_EQ(s.ExtraList, (std::vector<AnsiString>{" ---", "= TOG", "= ON", "= OFF", "= RST"}));
    EXPECT_FALSE(s.State());
    EXPECT_TRUE(s.Button->BisteKnopf);
    // Changing the mode also replaces the type and the action list. The push button's picture is
    // 20 x 20, hence 26 x 26 with the frame.
    s.SetTaster(true);
    EXPECT_EQ(s.Typ(), Druckschalter);
    EXPECT_EQ(s.size(), QSize(26, 26));
    EXPECT_EQ(s.ExtraList, (std::vector<AnsiString>{" --- ", "= PSH"}));
}

TEST(Schalter, SizingFollowsTheTurnedPictureUnlessSizeable)
{
    TSchalter s;
    s.Turn = 1;
    // A quarter turn swaps the picture's sides, 27 x 40 to 40 x 27; the 6 pixels of frame are
    // added after turning, which gives 46 x 33.
    s.LoadPictures();
    EXPECT_EQ(s.size(), QSize(46, 33));
    EXPECT_EQ(s.OffPicture.size(), QSize(40, 27));
    s.Turn = 2;
    s.SetTyp(Kippschalter);
    EXPECT_EQ(s.size(), QSize(26, 26));
    // A plain resize is not corrected by itself; the wrong size lasts until the next setter
    // reloads the picture.
    s.resize(80, 80);
    s.SetFarbe(rot);   // not sizeable: back to picture plus frame
    EXPECT_EQ(s.size(), QSize(26, 26));
    s.SetTyp(Wippe1);
    EXPECT_TRUE(s.GetBisteHSkalierbar());
    s.resize(50, 72);
    s.SetFarbe(gelb);
    EXPECT_EQ(s.size(), QSize(50, 72));
    s.SetTyp(Kippschalter);
    // The same type that was fixed in size as a picture becomes sizeable here, so the answer
    // depends on the look as well as on the type.
    s.SetLook(TSchalter::LookButton);
    EXPECT_TRUE(s.GetBisteVSkalierbar());
}

TEST(Schalter, MouseKeysAndWheelOnASwitch)
{
    QWidget window;
    auto* s = new TSchalter;
    // Created with new because the window becomes its parent and deletes it.
    s->setParent(&window);
    window.show();
    QTest::mouseClick(s, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(s->State());
    QTest::mouseClick(s, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(s->State());
    QTest::mouseClick(s, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(s->State());
    s->setFocus();
    struct Step { Qt::Key key; bool after; };
    // The steps build on one another, starting from off: the second PageUp shows that it sets the
    // state and does not toggle, and A shows that a foreign key leaves it alone.
    const Step steps[] = {{Qt::Key_Space, true}, {Qt::Key_Space, false}, {Qt::Key_PageUp, true},
                          {Qt::Key_PageUp, true}, {Qt::Key_Home, false}, {Qt::Key_End, true},
                          {Qt::Key_A, true}, {Qt::Key_PageDown, false}};
    for (const Step& step : steps) {
        QTest::keyClick(s, step.key);
        EXPECT_EQ(s->State(), step.after) << step.key;
    }
    auto wheel = [&](int delta) {
        // The angle delta counts in eighths of a degree, so 120 is one notch of a common wheel.
        // The pixel delta stays empty.
        QWheelEvent e(QPointF(5, 5), s->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(s, &e);
    };
    s->setFocus();
    // Some platforms give a test window no focus. The wheel checks are then left out, since they
    // are written for a focused element. The last key, PageDown, left the switch off.
    if (s->hasFocus()) {
        wheel(120);
        EXPECT_TRUE(s->State());
        wheel(-120);
        EXPECT_FALSE(s->State());
    }
}

TEST(Schalter, PushButtonIsOnWhileHeldAlsoOutsideAndOnTheButtonLook)
{
    QWidget window;
    auto* s = new TSchalter;
    s->setParent(&window);
    s->SetTaster(true);
    window.resize(200, 200);
    window.show();
    for (bool buttonLook : {false, true}) {
        SCOPED_TRACE(buttonLook);
        s->SetLook(buttonLook ? TSchalter::LookButton : TSchalter::LookPicture);
        s->resize(60, 30);
        // In the button look the child Button covers the element and receives the mouse, so the
        // press has to go there; the state is still read from the element.
        QWidget* target = buttonLook ? static_cast<QWidget*>(s->Button) : s;
        QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        EXPECT_TRUE(s->State());
        if (buttonLook) {
            EXPECT_TRUE(s->Button->Down());
        }
        // At 60 x 30 the point (150, 150) lies outside. The release still reaches the widget that
        // took the press, so a push button does not stay on when the mouse slides off.
        QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, QPoint(150, 150));
        EXPECT_FALSE(s->State());
        if (buttonLook) {
            EXPECT_FALSE(s->Button->Down());
        }
    }
    s->setFocus();
    QTest::keyPress(s, Qt::Key_Space);
    EXPECT_TRUE(s->State());
    QTest::keyRelease(s, Qt::Key_Space);
    EXPECT_FALSE(s->State());
    // Home switches a plain switch off, yet on a push button it acts as a press, on until the key
    // is released.
    QTest::keyPress(s, Qt::Key_Home);
    EXPECT_TRUE(s->State());
    QTest::keyRelease(s, Qt::Key_Home);
    EXPECT_FALSE(s->State());
}

TEST(Schalter, HotkeyActions)
{
    TSchalter s;
    s.DefaultState = true;
    // Calls the handler directly, without matching a key, so the actions are tested apart from the
    // key lookup.
    auto press = [&](Integer action) {
        s.Hotkeys[0]->ActionIndex = action;
        s.HotkeyPressed(s.Hotkeys[0].get());
    };
    // Toggling gives on, which shows that setting DefaultState has not touched the present state:
    // the switch was still off.
    press(1);
    EXPECT_TRUE(s.State());
    press(1);
    EXPECT_FALSE(s.State());
    press(2);
    EXPECT_TRUE(s.State());
    press(3);
    EXPECT_FALSE(s.State());
    press(0);
    EXPECT_FALSE(s.State());
    press(4);   // back to the default, which is on
    EXPECT_TRUE(s.State());

    TSchalter t;
    t.SetTaster(true);
    t.Hotkeys[2]->ActionIndex = 1;
    t.Hotkeys[2]->Key = 'P';
    // Here the lookup is included: the key has to find the third slot, whose action presses on key
    // down and releases on key up.
    t.HotkeyDown('P', 0);
    EXPECT_TRUE(t.State());
    t.HotkeyUp('P', 0);
    EXPECT_FALSE(t.State());
}

TEST(Schalter, WebPressOfAPushButtonReadsOnAtLeastOnce)
{
    TFakeClock clock;
    TScopedClock installed(clock);
    // The start is not 0 because WebPressTime reads 0 once a press is over; a press at tick 0
    // could not be told from that.
    clock.SetTickCount(1000);
    TSchalter s;
    s.SetTaster(true);
    // The web sends no release, so reading does it. Pressed at 1000, a read at 1250 is exactly 250
    // ms later and keeps on; the read at 1251 returns on and then releases, so a short press is
    // seen even by a slow reader.
    s.WebAction(2);
    EXPECT_TRUE(s.GetEingeschaltet());
    clock.AdvanceMs(250);
    EXPECT_TRUE(s.GetEingeschaltet());   // not yet more than 250 ms
    clock.AdvanceMs(1);
    EXPECT_TRUE(s.GetEingeschaltet());   // the releasing read still sees on
    EXPECT_FALSE(s.GetEingeschaltet());
    EXPECT_EQ(s.WebPressTime, 0u);

    TSchalter sw;
    sw.WebAction(2);
    EXPECT_TRUE(sw.GetEingeschaltet());
    clock.AdvanceMs(1000);
    EXPECT_TRUE(sw.GetEingeschaltet());   // a switch stays
    sw.WebAction(1);
    EXPECT_TRUE(sw.GetEingeschaltet());
}

TEST(Schalter, RunStateUnderStatus)
{
    QTemporaryDir dir;
    TIniFile ini((dir.path() + "/_Default.set").toStdString());
    TSchalter s;
    s.SetElementName("S1");
    s.DefaultState = true;
    EXPECT_FALSE(s.LoadState(ini, "Panel", true));
    EXPECT_TRUE(s.LoadState(ini, "Panel", false));   // missing key: the default
    EXPECT_TRUE(s.State());
    // Off is the opposite of the default, so the later load cannot succeed by falling back to
    // DefaultState.
    s.SetEingeschaltet(false);
    s.SaveState(ini, "Panel");
    EXPECT_TRUE(ini.ValueExists("Panel.S1", "Status"));
    s.SetEingeschaltet(true);
    EXPECT_TRUE(s.LoadState(ini, "Panel", true));
    s.LoadState(ini, "Panel", false);
    EXPECT_FALSE(s.State());

    TSchalter t;
    t.SetTaster(true);
    t.SetElementName("T1");
    t.SetEingeschaltet(true);
    t.SaveState(ini, "Panel");
    // A push button has no lasting state: nothing is written, and the query below still answers
    // true, so the absent key does not count as missing.
    EXPECT_FALSE(ini.ValueExists("Panel.T1", "Status"));
    EXPECT_TRUE(t.LoadState(ini, "Panel", true));
}

// A record followed by a marker, read back into a fresh element.
void RoundTrip(TSchalter& source, TSchalter& copy, Byte version = 46)
{
    TMemoryStream stream;
    {
        TWriter writer(stream);
        source.WriteData(stream, writer);
        // If ReadData takes a byte too many or too few, the marker no longer reads as 4711, even
        // where the fields themselves look right.
        writer.WriteInteger(4711);
        // The writer collects its output in a buffer; unflushed bytes would not be in the stream
        // when the reader starts.
        writer.FlushBuffer();
    }
    stream.Seek(0, TSeekOrigin::soBeginning);
    TReader reader(stream);
    copy.ReadData(stream, reader, version);
    EXPECT_EQ(reader.ReadInteger(), 4711);
}

TEST(Schalter, RecordOfThePictureAndButtonLooks)
{
    TSchalter s;
    s.SetFarbe(blau);
    s.SetTyp(Drehschalter);
    s.Turn = 3;
    s.LoadPictures();
    s.DefaultState = true;
    s.Button->SetCaption("&Go");
    s.Button->SetBeginColor(0x112233);
    s.Button->SetEndColor(0x445566);
    s.ButtonFont.Name = "Liberation Sans";
    s.ButtonFont.Height = -15;
    s.ButtonFont.Style = fsBold | fsUnderline;
    s.ButtonFont.Color = 0x0000FF;
    TSchalter copy;
    RoundTrip(s, copy);
    EXPECT_EQ(copy.Farbe(), blau);
    EXPECT_EQ(copy.Typ(), Drehschalter);
    EXPECT_EQ(copy.Turn, 3);
    // A 40 x 40 picture plus 6. Being square, it keeps its size under the turn of 3.
    EXPECT_EQ(copy.size(), QSize(46, 46));
    EXPECT_TRUE(copy.State());   // the default after reading
    EXPECT_EQ(copy.Button->Caption(), "&Go");
    EXPECT_EQ(copy.ButtonFont.Name, "Liberation Sans");
    EXPECT_EQ(copy.ButtonFont.Height, -15);
    EXPECT_EQ(copy.ButtonFont.Style, fsBold | fsUnderline);
    EXPECT_EQ(copy.ButtonFont.Color, 0x0000FF);

    // Button look, on: the file holds the released colours; the button shows
    // them swapped exactly while on.
    s.SetLook(TSchalter::LookButton);
    s.resize(90, 30);
    s.SetEingeschaltet(true);
    EXPECT_EQ(s.Button->BeginColor(), 0x445566);
    TSchalter copy2;
    // Written while on, with the colours swapped on screen. The copy reads 0x112233 and 0x445566,
    // comes on by its default and swaps them. Had the shown colours been stored, it would begin
    // with 0x112233 instead.
    RoundTrip(s, copy2);
    EXPECT_EQ(copy2.Look(), TSchalter::LookButton);
    // The copy is not shown itself, so isVisible() would be false; isVisibleTo asks whether the
    // button would appear together with it.
    EXPECT_TRUE(copy2.Button->isVisibleTo(&copy2));
    EXPECT_EQ(copy2.size(), QSize(90, 30));
    EXPECT_TRUE(copy2.State());
    EXPECT_EQ(copy2.Button->BeginColor(), 0x445566);
    copy2.SetEingeschaltet(false);
    EXPECT_EQ(copy2.Button->BeginColor(), 0x112233);
    EXPECT_EQ(copy2.Button->EndColor(), 0x445566);
}

TEST(Schalter, UserPicturesTravelInsideTheStream)
{
    TSchalter s;
    s.SetLook(TSchalter::LookUser);
    s.OnPicture = QImage(13, 7, QImage::Format_RGB32);
    s.OnPicture.fill(qRgb(10, 200, 30));
    // One odd pixel off the centre reveals a picture stored upside down or mirrored: flipped
    // vertically, row 4 of 7 would become row 2.
    s.OnPicture.setPixel(3, 4, qRgb(1, 2, 3));
    s.OffPicture = QImage(5, 9, QImage::Format_RGB32);
    s.OffPicture.fill(qRgb(200, 10, 30));
    s.resize(40, 30);
    TSchalter copy;
    RoundTrip(s, copy);
    EXPECT_EQ(copy.Look(), TSchalter::LookUser);
    EXPECT_EQ(copy.size(), QSize(40, 30));
    // QImage compares unequal when the formats differ, so the picture read back is first brought
    // to the source's format.
    EXPECT_EQ(copy.OnPicture.convertToFormat(QImage::Format_RGB32), s.OnPicture);
    EXPECT_EQ(copy.OffPicture.convertToFormat(QImage::Format_RGB32), s.OffPicture);
}

TEST(Schalter, FrameDialogKeepsTheUserPictures)
{
    TSchalter s;
    s.SetLook(TSchalter::LookUser);
    QImage on(13, 7, QImage::Format_RGB32);
    on.fill(qRgb(10, 200, 30));
    s.OnPicture = on;
    s.OffPicture = on.mirrored();
    s.resize(40, 30);
    // Cancel comes first and OK follows on the same element, so neither way out may replace the
    // pictures or fit the size to them.
    for (const bool ok : {false, true}) {
        TFormHook hook({[&](TModalForm& form) {
            auto& d = dynamic_cast<TPanelDlg&>(form);
            (ok ? d.OKBtn : d.CancelBtn)->click();
        }});
        s.EditPanelLook();
        EXPECT_EQ(s.OnPicture, on) << ok;
        EXPECT_EQ(s.OffPicture, on.mirrored()) << ok;
        EXPECT_EQ(s.size(), QSize(40, 30)) << ok;
    }
}

TEST(Schalter, LampLookRecord)
{
    TSchalter s;
    s.SetLook(TSchalter::LookLamp);
    s.resize(40, 40);
    s.Lamp->SetLedPlasticColor(0x00FF00);
    s.Lamp->SetLedClass(ialcRound);
    s.Lamp->SetAngle(-900);
    s.Lamp->SetOuterBorderDepth(3);
    TSchalter copy;
    RoundTrip(s, copy);
    EXPECT_EQ(copy.Look(), TSchalter::LookLamp);
    EXPECT_EQ(copy.Lamp->LedPlasticColor(), 0x00FF00);
    EXPECT_EQ(copy.Lamp->LedClass(), ialcRound);
    EXPECT_EQ(copy.Lamp->Angle(), -900);
    EXPECT_EQ(copy.Lamp->OuterBorderDepth(), 3);
    EXPECT_TRUE(copy.Lamp->isVisibleTo(&copy));
    // Switching on drives two things in the lamp look: the LED lights up and the outer border
    // changes to its pressed style.
    copy.SetEingeschaltet(true);
    EXPECT_TRUE(copy.Lamp->LedOn());
    EXPECT_EQ(copy.Lamp->OuterBorderStyle(), iablsDown);
}

TEST(Schalter, DamagedOrShortRecordsAreRefused)
{
    TSchalter s;
    s.SetLook(TSchalter::LookUser);
    s.OnPicture = QImage(4, 4, QImage::Format_RGB32);
    s.OnPicture.fill(Qt::red);
    s.OffPicture = s.OnPicture;
    TMemoryStream stream;
    {
        TWriter writer(stream);
        s.WriteData(stream, writer);
        writer.FlushBuffer();
    }
    const std::vector<Byte>& bytes = stream.Bytes();
    const std::size_t size = bytes.size();
    // The second picture's header: the first "BM" from the end.
    std::size_t second = size - 2;
    while (second > 0 && !(bytes[second] == 'B' && bytes[second + 1] == 'M')) --second;
    std::vector<Byte> huge = bytes;
    // In a bitmap header the four bytes after "BM" hold the file size, lowest byte first. Offset 5
    // is the highest one: 0x7F there means at least 0x7F000000 bytes.
    huge[second + 5] = 0x7F;   // claims about two gigabytes
    std::vector<Byte> notBmp = bytes;
    notBmp[second] = 'X';
    // Cut inside the pictures, an oversized and a foreign picture: each must
    // raise a read error, never crash.
    const std::vector<std::vector<Byte>> damaged = {
        std::vector<Byte>(bytes.begin(), bytes.end() - 1), std::vector<Byte>(bytes.begin(), bytes.end() - 60),
        std::vector<Byte>(bytes.begin(), bytes.begin() + second + 3), huge, notBmp};
    // In order: the last byte missing, the last 60 missing, an end right after "BM" and one size
    // byte, the huge size, the wrong mark.
    for (std::size_t k = 0; k < damaged.size(); ++k) {
        SCOPED_TRACE(k);
        TMemoryStream shortStream(damaged[k]);
        TSchalter copy;
        TReader reader(shortStream);
        // Another exception type fails the test too, such as a bad_alloc from reserving the
        // claimed size before checking it against the stream.
        EXPECT_THROW(copy.ReadData(shortStream, reader, 46), EReadError);
    }
}

} // namespace

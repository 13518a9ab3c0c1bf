// The web pages of the indicators and the switch: the LEDs and the lamp
// publish their picture, the switch links its picture to its press, the
// decorations other than a picture stay off the pages.
#include "engine/Globals.h"
#include "engine/Language.h"
#include "panel/elements/ElementClasses.h"
#include "panel/elements/FP_LED.h"
#include "panel/elements/FP_Lampe.h"
#include "panel/elements/FP_Schalter.h"
#include "panel/framework/Design.h"
#include "panel/framework/FrontplatteGlobals.h"
#include "panel/framework/PanelClasses.h"
#include "panel/framework/PanelGlobals.h"
#include "platform/Paths.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Drives a panel with indicators, a switch and decorations through web publishing and checks the
// HTML lines and the JPG files it leaves. Elements go onto Root through Add, Page gives them their
// full names and writes the panel together with its pictures, and Picture loads one of these files
// back. A picture on disk is as old as the last write, so after a change to an element Page or a
// web action has to run before Picture tells anything new.
class ElementWebTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        RegisterPanelClasses();
        RegisterElementClasses();
        ASSERT_TRUE(Base.isValid());
        // The trailing slash is needed because Picture, for one, appends "TempFiles/..." by plain
        // concatenation.
        WebBaseFolder = Base.path().toStdString() + "/";
        WebClientNumber = 1;
        Root.SetElementName("PANEL");
        Root.OnProperties = [] {};
        Root.resize(400, 300);
        WebPanelPrefix = "PANEL";
    }
    void TearDown() override { ResetGlobals(); }
    template <class T>
    T* Add(const char* className, const char* name)
    {
        // The cast gives null when className does not create a T, and the next line uses the
        // pointer at once, so both must name the same class.
        auto* element = dynamic_cast<T*>(Root.AddElement(className));
        element->SetElementName(name);
        element->WebTitle = false;
        return element;
    }
    std::vector<AnsiString> Page()
    {
        Root.MatchFullName("MainModul", "");
        THtmlLines lines;
        Root.WritePanelHtml(0, {}, lines);
        return lines;
    }
    // The picture of the element of this program (client 1).
    QImage Picture(const char* name) const
    {
        // The file name ends in .JPG while the links say .jpg; on a case-sensitive file system
        // this spelling has to match the written file.
        return QImage(QString::fromStdString(WebBaseFolder + "TempFiles/1." + name + ".JPG"), "JPG");
    }

    QTemporaryDir Base;
    TDesign Root;
};

AnsiString Link(const AnsiString& id, const AnsiString& source, const AnsiString& hint, int action)
{
    return "<A HREF=\"/Details?ClientNo=1&FPLNo=0&Control=" + id + "&Action=" + std::to_string(action) +
           "\"><IMG BORDER=\"0\" SRC=\"" + source + "\" Alt=\"" + hint + "\"></A> ";
}

} // namespace

TEST_F(ElementWebTest, IndicatorsAndTheSwitchPublishTheirPictures)
{
    auto* led = Add<TPLED>("TPLED", "LED1");
    auto* lamp = Add<TPLampe>("TPLampe", "Lampe1");
    auto* sw = Add<TSchalter>("TSchalter", "S1");
    Root.AddElement("TBeschriftung");
    Root.AddElement("TRahmen");
    Root.AddElement("TSkale");
    Root.AddElement("TFlaeche");
    // The logo gets no name, so its full name is "MainModul." and its file is expected with two
    // dots in a row, "1.MainModul..jpg".
    auto* logo = Root.AddElement("TLogo");
    logo->WebTitle = false;
    logo->WebSortOrder = 9;

    const std::vector<AnsiString> page = Page();
    EXPECT_EQ(page, (std::vector<AnsiString>{
                        Link("MainModul.LED1", "/TempFiles/1.MainModul.LED1.jpg", led->Hint(), 1),
                        Link("MainModul.Lampe1", "/TempFiles/1.MainModul.Lampe1.jpg", lamp->Hint(), 1),
                        Link("MainModul.S1", "/TempFiles/1.MainModul.S1.jpg", sw->Hint(), 2),
                        Link("MainModul.", "/TempFiles/1.MainModul..jpg", logo->Hint(), 1),
                    }));
    EXPECT_EQ(Picture("MainModul.LED1").size(), led->size());
    EXPECT_EQ(Picture("MainModul.S1").size(), sw->size());
    EXPECT_EQ(Picture("MainModul.Lampe1").size(), lamp->size());

    // The picture follows the LED; the switch's press toggles it.
    const QImage off = Picture("MainModul.LED1");
    led->SetEingeschaltet(true);
    // Writes the pictures again; without it the file would still show the LED switched off.
    Page();
    EXPECT_NE(Picture("MainModul.LED1"), off);
    Root.DispatchWebAction("Control=MainModul.S1&Action=2", 2);
    EXPECT_TRUE(sw->GetEingeschaltet());
    Root.DispatchWebAction("Control=MainModul.S1&Action=2", 2);
    EXPECT_FALSE(sw->GetEingeschaltet());
    // Code 1 refreshes the switch's picture as any element's.
    QFile::remove(QString::fromStdString(WebBaseFolder + "TempFiles/1.MainModul.S1.JPG"));
    // The file was removed just before, so a picture found afterwards can only come from this
    // action.
    Root.DispatchWebAction("MainModul.S1", 1);
    EXPECT_FALSE(sw->GetEingeschaltet());
    EXPECT_FALSE(Picture("MainModul.S1").isNull());
}

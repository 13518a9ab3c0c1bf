// What elements and containers write for the web pages of the front panel:
// web ids and picture names, the building blocks of the elements' controls,
// titles, bodies and detail pages as lines, and the picture files below the
// web-server add-on's folder.
#include "PanelRig.h"

#include "panel/framework/FrontplatteGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "support/SmallTmpfs.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <functional>

namespace {

// An element that records the browser's clicks and values and writes a
// one-line body, so pages can be read line by line.
class TWebTestElement : public TTestElement {
    ZK_CLASS(TWebTestElement, TTestElement)
public:
    std::vector<int> Actions;
    std::vector<AnsiString> Values;
    void WebAction(Byte code) override { Actions.push_back(code); }
    void WebSetValue(const AnsiString& value) override { Values.push_back(value); }
    void WriteHtmlBody(THtmlLines& lines) override { lines.push_back("body " + ElementName()); }
};

class WebPagesTest : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        RegisterClass(TWebTestElement::StaticClass());
        ASSERT_TRUE(Base.isValid());
        WebBaseFolder = Base.path().toStdString() + "/";
        WebClientNumber = 7;
    }
    // An element named name with the full name of MatchFullName.
    TTestElement* Named(TDesign& design, const char* name)
    {
        auto* element = dynamic_cast<TTestElement*>(design.AddElement("TTestElement"));
        element->SetElementName(name);
        return element;
    }
    TWebTestElement* Web(TDesign& design, const char* name, Integer page = 0, Integer order = 0)
    {
        auto* element = dynamic_cast<TWebTestElement*>(design.AddElement("TWebTestElement"));
        element->SetElementName(name);
        element->SetFrontplattenNR(page);
        element->WebSortOrder = order;
        element->WebTitle = false;
        return element;
    }
    // The root panel "PANEL" as the window has it before it builds a page.
    void Publishing()
    {
        Root->SetElementName("PANEL");
        Root->OnProperties = [] {};
        WebPanelPrefix = "PANEL";
        Root->MatchFullName("MainModul", "");
    }
    AnsiString TempFile(const AnsiString& name) const { return Base.path().toStdString() + "/TempFiles/" + name; }

    QTemporaryDir Base;
};

const AnsiString Title = "</BR><table border=\"0\" width=\"100%\" bgcolor=#CCCCCC><colgroup><col width=\"40\">"
                         "<col width=\"100\"><col width=\"150\"></colgroup><tr>";
const AnsiString EmptyCell = "<th><div align=\"left\"><FONT SIZE=\"2\"></div></th>";
AnsiString Cell(const AnsiString& text)
{
    return "<th><div align=\"left\"><FONT SIZE=\"2\">" + text + "</div></th>";
}
const AnsiString TitleEnd = "</tr></table></BR>";

} // namespace

TEST_F(WebPagesTest, WebIdsAndPictureNamesDropThePanelPrefix)
{
    struct TCase {
        const char* Title;
        const char* Macro;   // nullptr: the element lies on the root panel
        const char* Id;
        const char* Picture;
    } cases[] = {
        {"PANEL", nullptr, "MainModul.LED3", "7.MainModul.LED3"},
        {"PANEL", "Makro: Pump", "MainModul.Makro: Pump.LED3", "7.MainModul.Makro  Pump.LED3"},
        // Without a title every "." goes: both sides of an action use the same rule.
        {"", nullptr, "MainModulLED3", "7.MainModulLED3"},
        {"", "Makro: Pump", "MainModulMakro: PumpLED3", "7.MainModulMakro  PumpLED3"},
        // The prefix is cut wherever it occurs.
        {"A", "A.A", "MainModul.LED3", "7.MainModul.LED3"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Id);
        TDesign root;
        root.SetElementName(c.Title);
        WebPanelPrefix = c.Title;
        TDesign* holder = &root;
        if (c.Macro) {
            holder = dynamic_cast<TDesign*>(root.AddElement("TDesign"));
            holder->SetElementName(c.Macro);
        }
        TTestElement* led = Named(*holder, "LED3");
        root.MatchFullName("MainModul", "");
        EXPECT_EQ(led->GetWebId(), c.Id);
        EXPECT_EQ(led->WebPictureName(), c.Picture);
    }
}

TEST_F(WebPagesTest, LinksAreasAndListsNameClientPageElementAndAction)
{
    Root->SetElementName("PANEL");
    WebPanelPrefix = "PANEL";
    TTestElement* led = Named(*Root, "LED3");
    led->SetFrontplattenNR(2);
    Root->MatchFullName("MainModul", "");

    const AnsiString query = "ClientNo=7&FPLNo=2&Control=MainModul.LED3&Action=4";
    EXPECT_EQ(led->WebQuery(4), query);
    EXPECT_EQ(led->WebHref(4), "HREF=\"/Details?" + query + "\"");
    EXPECT_EQ(led->HtmlImageLink("\\TempFiles\\x.jpg", "Lamp", 4),
              "<A HREF=\"/Details?" + query + "\"><IMG BORDER=\"0\" SRC=\"\\TempFiles\\x.jpg\" Alt=\"Lamp\"></A> ");
    EXPECT_EQ(led->HtmlAreaRect(4, Rect(1, 2, 30, 40), "On"),
              "<area shape=\"rect\" coords=\"1,2,30,40\" HREF=\"/Details?" + query + "\"alt=\"On\" title=\"On\">");
    EXPECT_EQ(led->HtmlAreaPoly(4, TPoint{0, 0}, TPoint{10, -5}, TPoint{3, 7}, "Up"),
              "<area shape=\"poly\" coords=\"0,0,10,-5,3,7\" HREF=\"/Details?" + query + "\"alt=\"Up\" title=\"Up\">");

    // A list over a combo box of the element: 1.5 times its width, halves to even.
    for (const auto& [width, shown] : {std::pair{41, "62"}, std::pair{43, "64"}, std::pair{40, "60"}}) {
        QComboBox combo(led);
        combo.addItems({"Aus", "Ein", "Auto"});
        combo.setCurrentIndex(1);
        combo.setToolTip("Mode");
        combo.resize(width, 20);
        THtmlLines lines;
        led->HtmlSelectFromCombo(lines, combo, 'M');
        EXPECT_EQ(lines, (THtmlLines{
                             AnsiString("<select style=\"width:") + shown + "px;\" name=\"Client7.FPL2.MainModul.LED3\">",
                             "<option VALUE=\"M0\">Aus",
                             "<option VALUE=\"M1\"selected>Ein",
                             "<option VALUE=\"M2\">Auto",
                             "</select> Mode</BR>",
                         }));
    }

    QWidget button(led);
    button.setGeometry(5, 6, 20, 10);
    const TRect r = led->ControlRectInElement(button);
    EXPECT_EQ(r.Left, 5);
    EXPECT_EQ(r.Top, 6);
    EXPECT_EQ(r.Right, 25);
    EXPECT_EQ(r.Bottom, 16);
}

TEST_F(WebPagesTest, AnElementsBlockAndDetailPageAreItsTitleHeadPictureAndFoot)
{
    Root->SetElementName("PANEL");
    WebPanelPrefix = "PANEL";
    TTestElement* led = Named(*Root, "LED3");
    led->SetHint("Pump on");
    led->HtmlHead = {"<b>", "head"};
    led->HtmlFoot = {"</b>"};
    Root->MatchFullName("MainModul", "");
    const AnsiString link = "<A HREF=\"/Details?ClientNo=7&FPLNo=0&Control=MainModul.LED3&Action=1\"><IMG BORDER=\"0\" "
                            "SRC=\"/TempFiles/7.MainModul.LED3.jpg\" Alt=\"Pump on\"></A> ";
    const AnsiString detail = "<meta http-equiv=\"refresh\" content=\"3\"><img src=\"/TempFiles/7.MainModul.LED3.jpg\" "
                              "Alt=\"Pump on\"> ";
    // The head and foot lines, each field a sandboxed frame of its own, one
    // line of the page each (the line ends are references).
    const AnsiString head = "<iframe sandbox=\"\" width=\"100%\" srcdoc=\"&lt;b&gt;&#10;head&#10;\"></iframe>";
    const AnsiString foot = "<iframe sandbox=\"\" width=\"100%\" srcdoc=\"&lt;/b&gt;&#10;\"></iframe>";

    THtmlLines lines;
    led->WriteHtml(lines);
    EXPECT_EQ(lines, (THtmlLines{Title, Cell("LED3"), Cell("Pump on"), TitleEnd, head, link, foot}));
    const QImage picture(QString::fromStdString(TempFile("7.MainModul.LED3.JPG")), "JPG");
    EXPECT_EQ(picture.size(), QSize(40, 20));

    // While the simulation runs the title leaves name and caption out; the
    // detail page has its title whatever WebTitle says.
    SimulationRunning = true;
    led->WebTitle = false;
    lines.clear();
    led->WriteHtml(lines);
    EXPECT_EQ(lines, (THtmlLines{head, link, foot}));
    lines.clear();
    led->WriteHtmlDetails(lines);
    EXPECT_EQ(lines,
              (THtmlLines{Title, EmptyCell, EmptyCell, Cell("Pump on"), TitleEnd, head, detail, foot}));

    // Action 1 writes a fresh picture; others do nothing in the base.
    QFile::remove(QString::fromStdString(TempFile("7.MainModul.LED3.JPG")));
    led->WebAction(2);
    EXPECT_FALSE(FileExists(TempFile("7.MainModul.LED3.JPG")));
    led->WebAction(1);
    EXPECT_TRUE(FileExists(TempFile("7.MainModul.LED3.JPG")));
}

// Two programs on one add-on whose panels both hold an element S1: each
// program's page shows its own element's picture, whatever the other wrote
// since.
TEST_F(WebPagesTest, ElementsOfTheSameNameInTwoProgramsHaveTheirOwnPictures)
{
    Publishing();
    TTestElement* element = Named(*Root, "S1");
    Root->MatchFullName("MainModul", "");
    struct TProgram {
        Integer Number;
        TColor Colour;
        AnsiString Source;   // the picture the program's page shows
    };
    TProgram programs[] = {{1, 0x0000FF, {}}, {2, 0xFF0000, {}}};   // red, blue
    for (TProgram& program : programs) {
        WebClientNumber = program.Number;
        element->SetHintergrundFarbe(program.Colour);
        THtmlLines lines;
        element->WriteHtmlBody(lines);
        ASSERT_EQ(lines.size(), 1u);
        const std::size_t from = lines[0].find("SRC=\"/TempFiles/");
        ASSERT_NE(from, AnsiString::npos) << lines[0];
        const std::size_t start = from + 16;
        program.Source = lines[0].substr(start, lines[0].find('"', start) - start);
    }
    EXPECT_NE(programs[0].Source, programs[1].Source);
    for (const TProgram& program : programs) {
        SCOPED_TRACE(program.Number);
        AnsiString file = program.Source;
        file.replace(file.size() - 4, 4, ".JPG");
        const QImage picture(QString::fromStdString(TempFile(file)), "JPG");
        ASSERT_FALSE(picture.isNull());
        const QColor seen = picture.pixelColor(picture.width() / 2, picture.height() / 2);
        const QColor wanted(int(program.Colour & 0xFF), int(program.Colour >> 8 & 0xFF), int(program.Colour >> 16 & 0xFF));
        EXPECT_LT(std::abs(seen.red() - wanted.red()) + std::abs(seen.blue() - wanted.blue()), 60);
    }
}

TEST_F(WebPagesTest, PicturesAreWrittenOnlyBelowTheAddOnsFolder)
{
    TTestElement* led = Named(*Root, "LED3");
    WebPanelPrefix = "PANEL";
    Root->SetElementName("PANEL");
    Root->MatchFullName("MainModul", "");

    // The folder as the add-on names it, with either separator.
    WebBaseFolder = QDir::toNativeSeparators(Base.path()).toStdString();
    std::replace(WebBaseFolder.begin(), WebBaseFolder.end(), '/', '\\');
    led->SaveSnapshotJpeg();
    EXPECT_TRUE(FileExists(TempFile("7.MainModul.LED3.JPG")));
    EXPECT_EQ(WebTempFilePath("a.jpg"), TempFile("a.jpg"));

    // Names that could leave the folder, and folders that are no absolute path.
    for (const char* name : {"", "../a.jpg", "..", "a/b.jpg", "a\\b.jpg"})
        EXPECT_EQ(WebTempFilePath(name), "") << name;
    for (const char* folder : {"", "relative/", "TempFiles"}) {
        WebBaseFolder = folder;
        EXPECT_EQ(WebTempFilePath("a.jpg"), "") << folder;
    }
    led->SetElementName("..LED");
    Root->MatchFullName("MainModul", "");
    WebBaseFolder = Base.path().toStdString() + "/";
    led->SaveSnapshotJpeg();
    EXPECT_FALSE(FileExists(TempFile("7.MainModul...LED.JPG")));

    // A folder that cannot be made (a file is in the way): nothing is
    // written, and the user hears of it once, after the request.
    QFile blocker(Base.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    WebBaseFolder = blocker.fileName().toStdString() + "/";
    led->SetElementName("LED3");
    Root->MatchFullName("MainModul", "");
    TModalHook hook([](const TModalRequest&) { return TModalAnswer::Button(IDOK); });
    ArmWebFileReport();
    led->SaveSnapshotJpeg();
    EXPECT_EQ(WebTempFilePath("a.jpg"), "");
    QCoreApplication::processEvents();
    ASSERT_EQ(hook.Requests().size(), 1u);
    EXPECT_NE(hook.Requests()[0].Text.find("file/TempFiles"), std::string::npos) << hook.Requests()[0].Text;
    EXPECT_FALSE(hook.Requests()[0].Details.empty());
}

// The add-on's pictures on a full and on a read-only disk: the picture the
// add-on serves stays as it was, nothing of ours is left beside it, and the
// user hears of it once while the link is up.
TEST_F(WebPagesTest, APictureTheDiskRefusesKeepsTheEarlierOneAndIsToldOnce)
{
    const struct {
        const char* Name;
        std::function<bool(TSmallTmpfs&)> Disk;
    } disks[] = {{"full",
                  [](TSmallTmpfs& disk) {
                      disk.Fill();
                      return true;
                  }},
                 {"read-only", [](TSmallTmpfs& disk) { return disk.ReadOnly(); }}};
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(Qt::red);
    for (const auto& d : disks) {
        SCOPED_TRACE(d.Name);
        TSmallTmpfs disk;
        if (!disk.Mounted())
            GTEST_SKIP() << "no tmpfs (not root)";
        WebBaseFolder = disk.Path().toStdString() + "/";
        const AnsiString path = WebTempFilePath("pic.jpg");
        ASSERT_FALSE(path.empty());
        {
            QFile earlier(QtFileName(path));
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
            earlier.write(QByteArray(4096, 'e'));
        }
        ASSERT_TRUE(d.Disk(disk));
        TModalHook hook([](const TModalRequest&) { return TModalAnswer::Button(IDOK); });
        ArmWebFileReport();
        EXPECT_FALSE(SaveWebJpeg(picture, path));
        EXPECT_FALSE(SaveWebJpeg(picture, path));
        QCoreApplication::processEvents();
        QFile kept(QtFileName(path));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray(4096, 'e'));
        EXPECT_EQ(QDir(disk.Path("TempFiles")).entryList(QDir::Files | QDir::Hidden), QStringList{"pic.jpg"});
        ASSERT_EQ(hook.Requests().size(), 1u);
        EXPECT_NE(hook.Requests()[0].Text.find("pic.jpg"), std::string::npos) << hook.Requests()[0].Text;
        EXPECT_FALSE(hook.Requests()[0].Details.empty());
    }
}

TEST_F(WebPagesTest, APageListsThePublishedElementsOfItsPageInWebSortOrder)
{
    Web(*Root, "C", 0, 3);
    Web(*Root, "A", 0, 1);
    Web(*Root, "X", 1, 0);
    Web(*Root, "B1", 0, 2);
    Web(*Root, "B2", 0, 2)->WebTitle = true;
    Web(*Root, "Hidden", 0, 0)->Publish = false;
    Web(*Root, "Y", 1, 5);
    Root->AddElement("TRahmen");   // a decoration is never published
    Publishing();

    THtmlLines lines;
    Root->WritePanelHtml(0, {}, lines);
    // Equal sort numbers keep the stacking order; a title asks for a break first.
    EXPECT_EQ(lines, (THtmlLines{"body A", "body B1", "</BR>", Title, Cell("B2"), Cell("Test"), TitleEnd, "body B2",
                                 "body C"}));
    lines.clear();
    Root->WritePanelHtml(1, {}, lines);
    EXPECT_EQ(lines, (THtmlLines{"body X", "body Y"}));

    // A detail page names its element; another page's element only with a
    // negative page.
    lines.clear();
    Root->WritePanelHtml(0, "MainModul.Y", lines);
    EXPECT_TRUE(lines.empty());
    Root->WritePanelHtml(-1, "MainModul.Y", lines);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], Cell("Y"));
    EXPECT_EQ(lines[4], "<meta http-equiv=\"refresh\" content=\"3\"><img src=\"/TempFiles/7.MainModul.Y.jpg\" Alt=\"Test\"> ");
}

TEST_F(WebPagesTest, NestedPanelsAreListedWithTheirWholeContentOnlyWhenTheyPublish)
{
    Web(*Root, "LED1", 0, 1);
    auto* pump = dynamic_cast<TDesign*>(Root->AddElement("TDesign"));
    pump->SetElementName("Makro: Pump");
    pump->WebSortOrder = 2;
    pump->HtmlHead = {"<i>"};
    pump->HtmlFoot = {"</i>"};
    auto* empty = dynamic_cast<TDesign*>(Root->AddElement("TDesign"));
    empty->SetElementName("Makro: Empty");
    Web(*empty, "Off")->Publish = false;
    TWebTestElement* inner = Web(*pump, "LED2");
    inner->SetFrontplattenNR(3);   // a nested panel lists every page of its own
    Publishing();

    const AnsiString heading = "<th><div align=\"left\"><FONT SIZE=\"2\"><FONT COLOR=#FFFFFF>";
    const AnsiString empty33 = "<th><div align=\"left\"><FONT SIZE=\"2\"><FONT COLOR=#FFFFFF></div></th>";
    const AnsiString head32 = "<table border=\"0\" width=\"100%\" bgcolor=#666666><colgroup><col width=\"40\">"
                              "<col width=\"100\"><col width=\"150\"></colgroup><tr>";
    // The panel's head and foot lines, each a sandboxed frame of its own.
    const AnsiString head = "<iframe sandbox=\"\" width=\"100%\" srcdoc=\"&lt;i&gt;&#10;\"></iframe>";
    const AnsiString foot = "<iframe sandbox=\"\" width=\"100%\" srcdoc=\"&lt;/i&gt;&#10;\"></iframe>";
    THtmlLines lines;
    Root->WritePanelHtml(0, {}, lines);
    EXPECT_EQ(lines, (THtmlLines{"body LED1", "</BR></BR>", head32, empty33, heading + "MainModul.Makro: Pump</div></th>",
                                 heading + "Makro: Pump</div></th>", "</tr></table>", head, "body LED2", foot,
                                 "<HR>"}));

    // Running: the title hides the id; without a title no heading and no rule.
    SimulationRunning = true;
    lines.clear();
    Root->WritePanelHtml(0, {}, lines);
    EXPECT_EQ(lines, (THtmlLines{"body LED1", "</BR></BR>", head32, empty33, empty33, heading + "Makro: Pump</div></th>",
                                 "</tr></table>", head, "body LED2", foot, "<HR>"}));
    pump->WebTitle = false;
    lines.clear();
    Root->WritePanelHtml(0, {}, lines);
    EXPECT_EQ(lines, (THtmlLines{"body LED1", head, "body LED2", foot}));

    // The nested element's detail page is found through its panel; the
    // panel's own detail page adds its content. Inside the panel the page
    // still counts.
    lines.clear();
    Root->WritePanelHtml(0, "MainModul.Makro: Pump.LED2", lines);
    EXPECT_TRUE(lines.empty());
    inner->SetFrontplattenNR(0);
    Root->WritePanelHtml(0, "MainModul.Makro: Pump.LED2", lines);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(),
              "<meta http-equiv=\"refresh\" content=\"3\"><img src=\"/TempFiles/7.MainModul.Makro  Pump.LED2.jpg\" "
              "Alt=\"Test\"> ");
    lines.clear();
    Root->WritePanelHtml(0, "MainModul.Makro: Pump", lines);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.back(), "body LED2");
    EXPECT_EQ(lines[0], head32);
}

TEST_F(WebPagesTest, ActionsReachTheElementsTheirPartsName)
{
    TWebTestElement* a = Web(*Root, "A");
    TWebTestElement* b = Web(*Root, "B");
    TWebTestElement* off = Web(*Root, "Off");
    off->Publish = false;
    auto* macro = dynamic_cast<TDesign*>(Root->AddElement("TDesign"));
    macro->SetElementName("Makro: Pump");
    TWebTestElement* inner = Web(*macro, "C");
    Publishing();

    struct TCase {
        const char* Text;
        int Code;
        std::vector<int> A, B, Inner;
        std::vector<AnsiString> ValuesA;
    } cases[] = {
        // The add-on's query: the part from "MainModul" on names the element.
        {"ClientNo=7&FPLNo=0&Control=MainModul.A&Action=1", 4, {4}, {}, {}, {}},
        {"MainModul.A&MainModul.B", 2, {2}, {2}, {}, {}},
        {"xyz MainModul.Makro: Pump.C", 9, {}, {}, {9}, {}},
        {"Client7.FPL0.MainModul.A=M1", 12, {}, {}, {}, {"M1"}},
        {"MainModul.A", 12, {}, {}, {}, {""}},
        {"MainModul.A=x=y", 12, {}, {}, {}, {"x=y"}},
        // Each id and value is decoded on its own: a typed "&" stays in the value.
        {"Client7.FPL0.MainModul.A=Fish+%26+Chips%2B1", 12, {}, {}, {}, {"Fish & Chips+1"}},
        // Unknown, unpublished, empty and letter-case-different ids reach nobody.
        {"MainModul.Off&MainModul.Z&&=&mainmodul.A&MainModul.a", 1, {}, {}, {}, {}},
        {"", 1, {}, {}, {}, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        a->Actions.clear(), b->Actions.clear(), inner->Actions.clear(), a->Values.clear(), off->Actions.clear();
        Root->DispatchWebAction(c.Text, static_cast<Byte>(c.Code));
        EXPECT_EQ(a->Actions, c.A);
        EXPECT_EQ(b->Actions, c.B);
        EXPECT_EQ(inner->Actions, c.Inner);
        EXPECT_EQ(a->Values, c.ValuesA);
        EXPECT_TRUE(off->Actions.empty());
    }

    // A part longer than 1000 characters is cut there: the value too.
    Root->DispatchWebAction("MainModul.A=" + AnsiString(2000, 'v'), 12);
    ASSERT_EQ(a->Values.size(), 1u);
    EXPECT_EQ(a->Values[0].size(), 1000u - 12u);
}

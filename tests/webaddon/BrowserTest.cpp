// A running board's front panel in a real browser: headless Chromium, driven
// through its WebDriver (chromedriver), opens the add-on's page of a panel
// with an LED, a switch, a knob and a numeric display, clicks the switch's
// web control and the knob's, and follows the page head's refresh. With
// ZK_LOOK_DIR set, the browser's screenshots of the page in the three
// languages are written there to be looked at.
#include "webaddon/WebServer.h"

#include "WebAddOnTestSupport.h"
#include "engine/Bauteil.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "engine/ComponentRow.h"
#include "panel/elements/ElementClasses.h"
#include "panel/elements/ElementFamilies.h"
#include "panel/elements/FP_LED.h"
#include "panel/elements/FP_Poti.h"
#include "panel/elements/FP_Schalter.h"
#include "panel/elements/FP_String_Eingabe.h"
#include "panel/framework/Frontplatte.h"
#include "panel/framework/FrontplatteGlobals.h"
#include "panel/framework/PanelClasses.h"
#include "platform/AnsiText.h"
#include "platform/Paths.h"
#include "support/ChildProcess.h"
#include "support/TestBoard.h"
#include "support/TestNames.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <optional>

using namespace webtest;

namespace {

// A browser session of chromedriver; every call keeps the event loop
// running, since the add-on and the panel answer the browser on this thread.
class TBrowserSession {
public:
    TBrowserSession(const std::string& driver, const std::string& browser, const std::string& profile)
        : port_(reserved_.Port()), driver_(driver, {"--port=" + std::to_string(port_)})
    {
        if (!WaitUntil([&] { return Call("GET", "/status").toObject()["ready"].toBool(); }, 30000))
            return;
        QJsonObject options{{"binary", QString::fromStdString(browser)},
                            {"args", QJsonArray{"--headless=new", "--no-sandbox", "--disable-gpu",
                                                "--window-size=900,1000", "--hide-scrollbars",
                                                // A site whose name leads to this machine (DNS
                                                // rebinding), without asking any name server.
                                                "--host-resolver-rules=MAP rebind.attacker.example 127.0.0.1",
                                                QString::fromStdString("--user-data-dir=" + profile)}}};
        const QJsonObject capabilities{{"alwaysMatch", QJsonObject{{"goog:chromeOptions", options}}}};
        session_ = Call("POST", "/session", QJsonObject{{"capabilities", capabilities}})
                       .toObject()["sessionId"]
                       .toString()
                       .toStdString();
    }
    ~TBrowserSession()
    {
        if (!session_.empty())
            Call("DELETE", "/session/" + session_);
    }
    bool Started() const { return !session_.empty(); }

    void Open(const std::string& url) { Command("POST", "/url", QJsonObject{{"url", QString::fromStdString(url)}}); }
    QJsonValue Run(const std::string& script)
    {
        return Command("POST", "/execute/sync", QJsonObject{{"script", QString::fromStdString(script)}, {"args", QJsonArray{}}});
    }
    // The element clicked as a person clicks it; a failure carries the
    // driver's answer (an element that is not found, or one whose page has
    // gone by the click).
    ::testing::AssertionResult Click(const std::string& selector)
    {
        const QJsonValue found =
            Command("POST", "/element", QJsonObject{{"using", "css selector"}, {"value", QString::fromStdString(selector)}});
        const QString id = found.toObject()[ElementKey].toString();
        if (id.isEmpty())
            return ::testing::AssertionFailure() << "not found: " << Answer(found);
        const QJsonValue clicked = Command("POST", "/element/" + id.toStdString() + "/click", QJsonObject{});
        if (!clicked.isNull())
            return ::testing::AssertionFailure() << "not clicked: " << Answer(clicked);
        return ::testing::AssertionSuccess();
    }
    // Text typed into the element as a person types it, key by key.
    ::testing::AssertionResult Type(const std::string& selector, const QString& text)
    {
        const QJsonValue found =
            Command("POST", "/element", QJsonObject{{"using", "css selector"}, {"value", QString::fromStdString(selector)}});
        const QString id = found.toObject()[ElementKey].toString();
        if (id.isEmpty())
            return ::testing::AssertionFailure() << "not found: " << Answer(found);
        const QJsonValue typed = Command("POST", "/element/" + id.toStdString() + "/value", QJsonObject{{"text", text}});
        if (!typed.isNull())
            return ::testing::AssertionFailure() << "not typed: " << Answer(typed);
        return ::testing::AssertionSuccess();
    }
    QByteArray Screenshot() { return QByteArray::fromBase64(Command("GET", "/screenshot").toString().toLatin1()); }
    // A click of the mouse at a point of the window's page, whatever lies
    // there; a failure carries the driver's answer.
    ::testing::AssertionResult ClickAt(int x, int y)
    {
        const QJsonArray steps{QJsonObject{{"type", "pointerMove"}, {"x", x}, {"y", y}, {"origin", "viewport"}},
                               QJsonObject{{"type", "pointerDown"}, {"button", 0}},
                               QJsonObject{{"type", "pointerUp"}, {"button", 0}}};
        const QJsonObject mouse{{"type", "pointer"}, {"id", "mouse"},
                                {"parameters", QJsonObject{{"pointerType", "mouse"}}}, {"actions", steps}};
        const QJsonValue done = Command("POST", "/actions", QJsonObject{{"actions", QJsonArray{mouse}}});
        if (!done.isNull())
            return ::testing::AssertionFailure() << "not clicked: " << Answer(done);
        return ::testing::AssertionSuccess();
    }
    // The text a frame of the page shows (by its place among the page's
    // frames), read inside it.
    QString FrameText(int frame)
    {
        Command("POST", "/frame", QJsonObject{{"id", frame}});
        const QString text = Run("return document.body.innerText;").toString();
        Command("POST", "/frame/parent", QJsonObject{});
        return text;
    }

private:
    // The key of a WebDriver element reference.
    static constexpr const char* ElementKey = "element-6066-11e4-a52e-4f735466cecf";
    TReservedPort reserved_;   // held while chromedriver listens there
    int port_;
    TChildProcess driver_;
    std::string session_;

    static std::string Answer(const QJsonValue& value)
    {
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact).left(300).toStdString();
    }
    QJsonValue Command(const std::string& method, const std::string& path, const QJsonObject& body = {})
    {
        return Call(method, "/session/" + session_ + path, body);
    }
    QJsonValue Call(const std::string& method, const std::string& path, const QJsonObject& body = {})
    {
        const std::string json = method == "POST" ? QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString() : "";
        const THttpReply reply = HttpExchange(port_, method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                                                         "Content-Type: application/json\r\nContent-Length: " +
                                                         std::to_string(json.size()) + "\r\nConnection: close\r\n\r\n" + json,
                                              60000);
        return QJsonDocument::fromJson(QByteArray::fromStdString(reply.Body)).object()["value"];
    }
};

// The sum of a decoded picture's pixels, or -1 while it is not loaded.
const std::string PictureSum = R"js(
  function pictureSum(image) {
    if (!image.complete || image.naturalWidth === 0) return -1;
    const canvas = document.createElement('canvas');
    canvas.width = image.naturalWidth; canvas.height = image.naturalHeight;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    let sum = 0;
    for (const byte of context.getImageData(0, 0, canvas.width, canvas.height).data) sum += byte;
    return sum;
  })js";

// Each picture of the page as the browser decoded it: its source and its sum.
const std::string PicturesScript = PictureSum + R"js(
  const result = {};
  for (const image of document.images) result[image.src] = pictureSum(image);
  return result;)js";

// A detail page not looked at before, once its picture is loaded: the
// generation its foot line names (the foot's frame carries it) and its
// picture's sum; null otherwise. The page is marked as looked at.
const std::string FreshDetailScript = PictureSum + R"js(
  const foot = document.querySelector('iframe');
  const generation =
      foot === null ? null : new DOMParser().parseFromString(foot.srcdoc, 'text/html').getElementById('generation');
  if (document.body === null || document.body.hasAttribute('data-seen') || generation === null ||
      document.images.length !== 1 || pictureSum(document.images[0]) < 0) return null;
  document.body.setAttribute('data-seen', '1');
  return {generation: Number(generation.textContent), sum: pictureSum(document.images[0])};)js";

struct TDetailLoad {
    int Generation = 0;
    double Sum = 0;
};

// The next load of the detail page the browser shows (it reloads itself).
std::optional<TDetailLoad> NextDetailLoad(TBrowserSession& browser)
{
    QJsonObject load;
    if (!WaitUntil([&] { return !(load = browser.Run(FreshDetailScript).toObject()).isEmpty(); }, 30000))
        return std::nullopt;
    return TDetailLoad{load["generation"].toInt(), load["sum"].toDouble()};
}

std::map<std::string, double> Pictures(TBrowserSession& browser)
{
    std::map<std::string, double> pictures;
    const QJsonObject result = browser.Run(PicturesScript).toObject();
    for (auto it = result.begin(); it != result.end(); ++it)
        pictures[it.key().toStdString()] = it.value().toDouble();
    return pictures;
}

double PictureOf(const std::map<std::string, double>& pictures, const std::string& name)
{
    for (const auto& [source, sum] : pictures)
        if (source.find(name) != std::string::npos)
            return sum;
    return -2;
}

class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        browser_ = QStandardPaths::findExecutable("chromium").toStdString();
        driver_ = QStandardPaths::findExecutable("chromedriver").toStdString();
        if (browser_.empty() || driver_.empty())
            GTEST_SKIP() << "chromium or chromedriver not found (Debian: chromium chromium-driver)";
        ASSERT_TRUE(folder_.isValid() && program_.isValid() && profile_.isValid());
        SetProgramFolder(program_.path().toStdString() + "/");
        ResetGlobals();
        RegisterPanelClasses();
        RegisterElementClasses();
        RegisterRows(ElementComponentRows());
        Server = std::make_unique<TWebServer>(TWebServerSettings{
            .Address = "127.0.0.1", .Port = 0, .LinkPort = 0, .Folder = folder_.path().toStdString()});
        std::string error;
        ASSERT_TRUE(Server->Listen(error)) << error;
        WebLinkPort = Server->LinkPort();
        Panel = std::make_unique<TFrontplatte>();
        Panel->ResetToNewProject();
        Panel->setWindowTitle("Anlage 7");
    }
    void TearDown() override
    {
        for (TBauteil* object : Board.Board().Objects)
            if (auto* component = dynamic_cast<TIOBauteil*>(object))
                component->SetPanelElement(nullptr);
        Browser.reset();
        Panel.reset();
        Server.reset();
        SetProgramFolder("");
        ResetGlobals();
    }
    // A component of the board with its element on the panel.
    TIOBauteil* Place(const char* componentClass, const char* elementClass, const char* name, Integer x, Integer y)
    {
        TIOBauteil* component = Board.Place(componentClass, x, y);
        TFP_Element* element = Panel->Root->AddElement(elementClass);
        element->SetElementName(name);
        element->move(x / 10, y / 10);
        component->SetPanelElement(element);
        return component;
    }
    std::string Url(const std::string& target) const
    {
        return "http://127.0.0.1:" + std::to_string(Server->HttpPort()) + target;
    }
    // The running board in the language (its elements take their texts
    // from it when they are made), published, and a browser. The front page
    // does not reload itself: a reload between the driver's finding a link
    // and its click would leave the click on a page that has gone.
    void Build(Integer language)
    {
        LanguageIndex = language;
        WebRefreshSeconds = 0;
        Schalter = Place("TBTSchalter", "TSchalter", "S1", 200, 200);
        Led = Place("TBTLed", "TPLed", "LED1", 1500, 200);
        Knob = Place("TBTPoti", "TPoti", "Poti1", 200, 1500);
        Display = Place("TBTNumDisplay", "TNumDisplay", "Anzeige1", 1500, 1500);
        Board.Connect(Schalter, 0, Led, 0);
        Board.Connect(Knob, 0, Display, 0);
        for (TIOBauteil* component : {Schalter, Led, Knob, Display})
            component->ResetForStart();
        Board.CalculateAll();
        Panel->SetRunMode(true);
        Panel->SetWebMode(1);
        ASSERT_TRUE(WaitUntil([&] { return Server->Programs().size() == 1 && WebClientNumber == 1; }));
        Browser = std::make_unique<TBrowserSession>(driver_, browser_, profile_.path().toStdString());
        ASSERT_TRUE(Browser->Started());
    }
    // The front page's four pictures, loaded and decoded by the browser.
    std::map<std::string, double> LoadedPictures()
    {
        std::map<std::string, double> pictures;
        EXPECT_TRUE(WaitUntil([&] {
            pictures = Pictures(*Browser);
            return pictures.size() == 4 &&
                   std::all_of(pictures.begin(), pictures.end(), [](const auto& p) { return p.second > 0; });
        })) << pictures.size();
        return pictures;
    }

    std::string browser_;
    std::string driver_;
    QTemporaryDir folder_;
    QTemporaryDir program_;
    QTemporaryDir profile_;
    std::unique_ptr<TWebServer> Server;
    std::unique_ptr<TFrontplatte> Panel;
    TTestBoard Board;
    TIOBauteil* Schalter = nullptr;
    TIOBauteil* Led = nullptr;
    TIOBauteil* Knob = nullptr;
    TIOBauteil* Display = nullptr;
    std::unique_ptr<TBrowserSession> Browser;
};

} // namespace

TEST_F(BrowserTest, ARunningPanelIsSeenAndWorkedInTheBrowser)
{
    Build(0);
    const std::string front = Url("/Front?ClientNo=1&FPLNo=0");
    Browser->Open(front);
    const std::map<std::string, double> before = LoadedPictures();
    EXPECT_EQ(Browser->Run("return document.title;").toString(), "Anlage 7");

    // The switch's web control, clicked: the running board's switch is on
    // and its LED lights.
    EXPECT_EQ(Schalter->Outputs[0].Value, 0.0L);
    ASSERT_TRUE(Browser->Click("a[href*='Control=MainModul.S1&Action=2']"));
    ASSERT_TRUE(WaitUntil([&] { return static_cast<TSchalter*>(Panel->Root->Elements[0])->State(); }));
    Board.CalculateAll();
    EXPECT_EQ(Schalter->Outputs[0].Value, 5.0L);
    EXPECT_GT(Led->InputValue(0), 2.5L);
    // The knob's half-way sector: the knob gives 50 and the display shows it.
    Browser->Open(front);
    ASSERT_TRUE(Browser->Run("const area = document.querySelector(\"area[href*='Action=105']\");"
                             "if (area === null) return false; area.click(); return true;")
                    .toBool());
    ASSERT_TRUE(WaitUntil([&] { return static_cast<TPoti*>(Panel->Root->Elements[2])->GetValue() == 50; }));
    Board.CalculateAll();
    EXPECT_EQ(Knob->Outputs[0].Value, 50.0L);
    EXPECT_EQ(Display->InputValue(0), 50.0L);

    // The front page, left alone, reloads by its head's refresh and shows
    // the new state: the LED and the display look different now.
    WebRefreshSeconds = 2;
    Browser->Open(front);
    Browser->Run("document.body.setAttribute('data-seen', '1'); return 0;");
    ASSERT_TRUE(WaitUntil(
        [&] { return Browser->Run("return document.body === null || !document.body.hasAttribute('data-seen');").toBool(); },
        30000));
    const std::map<std::string, double> after = LoadedPictures();
    EXPECT_NE(PictureOf(after, "MainModul.LED1"), PictureOf(before, "MainModul.LED1"));
    EXPECT_NE(PictureOf(after, "MainModul.Anzeige1"), PictureOf(before, "MainModul.Anzeige1"));
    Panel->StopWebLink();
}

// A switch clicked once in the browser: the browser shows the switch's
// detail page, whose head reloads it every 3 seconds; left there, the page
// only shows the switch, which stays as the click set it.
TEST_F(BrowserTest, AClickActsOnceAndTheRefreshingDetailPageOnlyShows)
{
    Build(1);
    Browser->Open(Url("/Front?ClientNo=1&FPLNo=0"));
    LoadedPictures();
    const auto* element = static_cast<TSchalter*>(Panel->Root->Elements[0]);
    ASSERT_FALSE(element->State());
    ASSERT_TRUE(Browser->Click("a[href*='Control=MainModul.S1&Action=2']"));
    ASSERT_TRUE(WaitUntil([&] { return Browser->Run("return location.pathname;").toString() == "/Details"; }));
    EXPECT_EQ(Browser->Run("return location.search;").toString(), "?ClientNo=1&FPLNo=0&Control=MainModul.S1");
    EXPECT_TRUE(element->State());
    for (int refresh = 1; refresh <= 3; ++refresh) {
        Browser->Run("document.body.setAttribute('data-seen', '1'); return 0;");
        ASSERT_TRUE(WaitUntil(
            [&] {
                return Browser->Run("return document.body === null || !document.body.hasAttribute('data-seen');")
                    .toBool();
            },
            30000))
            << refresh;
        EXPECT_TRUE(element->State()) << "after refresh " << refresh;
    }
    Panel->StopWebLink();
}

// A switch clicked in the browser, whose detail page then reloads itself
// while the program turns the switch over, and the LED's detail page while
// the board lights it: every load shows the element as the program had it
// when the page was built. A foot line on each element names the program's
// state the page was built in (its generation), so no load is judged by
// the time it came.
TEST_F(BrowserTest, TheRefreshingDetailPageShowsTheElementAsItIsNow)
{
    Build(1);
    auto* element = static_cast<TSchalter*>(Panel->Root->Elements[0]);
    auto* lamp = static_cast<TPLED*>(Panel->Root->Elements[1]);
    Browser->Open(Url("/Front?ClientNo=1&FPLNo=0"));
    const std::map<std::string, double> front = LoadedPictures();
    const double switchOff = PictureOf(front, "MainModul.S1");
    const double ledOff = PictureOf(front, "MainModul.LED1");
    ASSERT_FALSE(element->State());
    ASSERT_FALSE(lamp->GetEingeschaltet());

    int generation = 0;
    std::map<int, bool> switchOn;   // the switch's state by generation
    const auto changed = [&] {
        ++generation;
        for (TFP_Element* shown : {static_cast<TFP_Element*>(element), static_cast<TFP_Element*>(lamp)})
            shown->HtmlFoot = {"<p id=\"generation\">" + std::to_string(generation) + "</p>"};
        switchOn[generation] = element->State();
    };
    changed();
    switchOn[generation] = true;   // the click's
    ASSERT_TRUE(Browser->Click("a[href*='Control=MainModul.S1&Action=2']"));
    ASSERT_TRUE(WaitUntil([&] { return Browser->Run("return location.pathname;").toString() == "/Details"; }));
    std::optional<double> switchOnSum;
    // The page the click led to and three refreshes; before each refresh the
    // program turns the switch over.
    for (int load = 0; load <= 3; ++load) {
        const std::optional<TDetailLoad> page = NextDetailLoad(*Browser);
        ASSERT_TRUE(page) << load;
        ASSERT_TRUE(switchOn.contains(page->Generation)) << load;
        if (!switchOn[page->Generation]) {
            EXPECT_EQ(page->Sum, switchOff) << "load " << load;
        } else {
            EXPECT_NE(page->Sum, switchOff) << "load " << load;
            EXPECT_EQ(page->Sum, switchOnSum.value_or(page->Sum)) << "load " << load;
            switchOnSum = page->Sum;
        }
        element->SetEingeschaltet(!element->State());
        changed();
    }

    // The LED's detail page, dark; the board lights the LED: the next page
    // built shows it lit (a load already under way may still show it dark).
    element->SetEingeschaltet(false);
    Board.CalculateAll();
    ASSERT_FALSE(lamp->GetEingeschaltet());
    changed();
    const int dark = generation;
    Browser->Open(Url("/Details?ClientNo=1&FPLNo=0&Control=MainModul.LED1"));
    std::optional<TDetailLoad> page = NextDetailLoad(*Browser);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->Sum, ledOff);
    element->SetEingeschaltet(true);
    Board.CalculateAll();
    ASSERT_TRUE(lamp->GetEingeschaltet());
    changed();
    for (int load = 0; load < 2 && page && page->Generation == dark; ++load)
        page = NextDetailLoad(*Browser);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->Generation, generation);
    EXPECT_NE(page->Sum, ledOff);
    Panel->StopWebLink();
}

// Only the add-on's own pages work the panel: a link to the switch's action
// on a page of another site is refused, and so is every request of a site
// whose name was made to lead to this machine (DNS rebinding), its own links
// included; a click on the add-on's page acts.
TEST_F(BrowserTest, OnlyTheAddOnsOwnPagesWorkThePanel)
{
    Build(1);
    const auto* element = static_cast<TSchalter*>(Panel->Root->Elements[0]);
    const std::string port = std::to_string(Server->HttpPort());
    const std::string action = "/Details?ClientNo=1&FPLNo=0&Control=MainModul.S1&Action=2";
    const std::string rebound = "http://rebind.attacker.example:" + port;
    struct TForeignCase {
        const char* Name;
        std::string Page;     // opened first
        std::string Click;    // the link clicked on it, if any
        const char* Title;    // of the page the browser shows then
    };
    const std::vector<TForeignCase> cases{
        {"LinkOnAnotherSitesPage", "data:text/html,<a id=\"go\" href=\"" + Url(action) + "\">go</a>", "go", "Forbidden"},
        {"ReboundName", rebound + "/Front?ClientNo=1&FPLNo=0", "", "Misdirected Request"},
        {"ReboundNamesAction", rebound + action, "", "Misdirected Request"},
    };
    for (const TForeignCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Browser->Open(c.Page);
        if (!c.Click.empty()) {
            ASSERT_TRUE(Browser->Click("#" + c.Click));
        }
        ASSERT_TRUE(WaitUntil([&] { return Browser->Run("return document.title;").toString() == c.Title; }))
            << Browser->Run("return document.title;").toString().toStdString();
        EXPECT_FALSE(element->State());
    }
    Browser->Open(Url("/Front?ClientNo=1&FPLNo=0"));
    LoadedPictures();
    ASSERT_TRUE(Browser->Click("a[href*='Control=MainModul.S1&Action=2']"));
    EXPECT_TRUE(WaitUntil([&] { return element->State(); }));
    Panel->StopWebLink();
}

// The panel's text input on its form page: what a person types there, in
// any alphabet, is the element's text once the form is sent, and the page
// shows it back in its field.
TEST_F(BrowserTest, TextTypedIntoTheFormReachesThePanelAsTyped)
{
    LanguageIndex = 0;
    WebRefreshSeconds = 0;
    auto* input = static_cast<TFP_Str_Edit*>(Panel->Root->AddElement("TFP_Str_Edit"));
    input->SetElementName("T1");
    Panel->SetRunMode(true);
    Panel->SetWebMode(1);
    ASSERT_TRUE(WaitUntil([&] { return Server->Programs().size() == 1 && WebClientNumber == 1; }));
    Browser = std::make_unique<TBrowserSession>(driver_, browser_, profile_.path().toStdString());
    ASSERT_TRUE(Browser->Started());
    const char* const typed[] = {
        "M\u011B\u0159en\u00ED \u0159\u017E",   // Czech
        "\u03A9\u03BC\u03AD\u03B3\u03B1",        // Greek
        "\u041F\u0440\u0438\u0432\u0435\u0442", // Russian
        "T\u00EAte & K\u00E4se",                 // Latin letters beside an ampersand
        "Kurve \U0001F600",                       // beyond the 16-bit plane
    };
    const std::string details = Url("/Details?ClientNo=1&FPLNo=0&Control=MainModul.T1");
    for (const char* text : typed) {
        const QString expected = QString::fromUtf8(text);
        SCOPED_TRACE(text);
        Browser->Open(details);
        ASSERT_TRUE(WaitUntil([&] { return Browser->Run("return document.forms.length;").toInt() == 1; }));
        Browser->Run("document.forms[0].elements[0].value = ''; return 0;");
        // The driver types characters of the 16-bit plane only; the emoji
        // is put in as a paste would.
        if (expected.size() == expected.toUcs4().size())
            ASSERT_TRUE(Browser->Type("form input[type=text]", expected));
        else
            Browser->Run("document.forms[0].elements[0].value = 'Kurve \\u{1F600}'; return 0;");
        ASSERT_TRUE(Browser->Click("form input[type=submit]"));
        ASSERT_TRUE(WaitUntil([&] { return AnsiToQString(input->Value) == expected; }))
            << AnsiToQString(input->Value).toStdString();
        Browser->Open(details);
        ASSERT_TRUE(WaitUntil([&] { return Browser->Run("return document.forms.length;").toInt() == 1; }));
        EXPECT_EQ(Browser->Run("return document.forms[0].elements[0].value;").toString(), expected);
    }
    Panel->StopWebLink();
}

// A stranger's project published: its window title, its element's hint and
// its element's head and foot lines try to run a script in the add-on's
// pages, which every program of this user shares. The texts show as text,
// no script of theirs runs, and the page's own script still does.
TEST_F(BrowserTest, AStrangersTextsAreTextAndItsMarkupRunsNoScript)
{
    Build(1);
    const char* const title = "K<script>window.owned='title'</script>";
    Panel->setWindowTitle(title);
    auto* led = Panel->Root->Elements[1];
    led->SetHint("x\" onload=\"window.owned='hint'");
    led->HtmlHead = {"<script>window.owned='head'</script>"};
    led->HtmlFoot = {"<img src=\"/Nirgends.jpg\" onerror=\"window.owned='foot'\">"};
    Browser->Open(Url("/Front?ClientNo=1&FPLNo=0"));
    ASSERT_TRUE(WaitUntil([&] { return Browser->Run("return document.readyState;").toString() == "complete"; }));
    EXPECT_EQ(Browser->Run("return String(window.owned);").toString().toStdString(), "undefined");
    EXPECT_EQ(Browser->Run("return document.title;").toString().toStdString(), title);
    EXPECT_TRUE(Browser->Run("return document.body.innerText;").toString().contains(QString::fromLatin1(title)));
    EXPECT_EQ(Browser->Run("return typeof doScroll;").toString(), "function");
    Panel->StopWebLink();
}

// A stranger's markup in an element's head and foot lines (a macro the user
// imported), on the page the user looks at: a picture whose address is the
// switch's action, and pictures, a style sheet and a background of another
// site. Looked at three times, the page throws no switch and nothing is
// fetched from the other site; the user's own click on the switch still acts.
TEST_F(BrowserTest, AStrangersMarkupOnlyViewedNeverActsAndFetchesNothingFromOutside)
{
    QTcpServer outside;
    ASSERT_TRUE(outside.listen(QHostAddress::LocalHost));
    int fetchedOutside = 0;
    QObject::connect(&outside, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = outside.nextPendingConnection()) {
            ++fetchedOutside;
            socket->abort();
            socket->deleteLater();
        }
    });
    const std::string other = "http://127.0.0.1:" + std::to_string(outside.serverPort());
    Build(1);
    const auto* element = static_cast<TSchalter*>(Panel->Root->Elements[0]);
    TFP_Element* led = Panel->Root->Elements[1];
    led->HtmlHead = {"<img id=\"act\" src=\"/Details?ClientNo=1&FPLNo=0&Control=MainModul.S1&Action=2\">",
                     "<link rel=\"stylesheet\" href=\"" + other + "/look.css\">"};
    led->HtmlFoot = {"<meta http-equiv=\"refresh\" content=\"0; url=" + other + "/away\">", "<img src=\"" + other + "/picture.png\">",
                     "<div style=\"width:9px;height:9px;background:url(" + other + "/back.png)\"></div>"};
    const std::string front = Url("/Front?ClientNo=1&FPLNo=0");
    for (int view = 1; view <= 3; ++view) {
        SCOPED_TRACE(view);
        Browser->Open(front);
        // Every picture of the page and of its frames has been asked for
        // and answered (the page is complete only once its frames are; an
        // action's answer leads to a page the add-on asks for after it).
        ASSERT_TRUE(WaitUntil([&] {
            return Browser
                ->Run("return document.readyState === 'complete' && document.querySelectorAll('iframe').length === 2 && "
                      "Array.from(document.images).every(i => i.complete);")
                .toBool();
        }));
        EXPECT_FALSE(element->State());
    }
    // The click is the one action: once the page it leads to is there (the
    // add-on asks for it after handing on the action), the switch is on.
    ASSERT_TRUE(Browser->Click("a[href*='Control=MainModul.S1&Action=2']"));
    ASSERT_TRUE(WaitUntil([&] {
        return Browser->Run("return location.pathname === '/Details' && document.readyState === 'complete';").toBool();
    }));
    EXPECT_TRUE(element->State());
    EXPECT_EQ(fetchedOutside, 0);
    Panel->StopWebLink();
}

// A stranger's markup in the switch's own head and foot lines (a macro the
// user imported) lays the switch's picture link over the whole page: by a
// style sheet, or by a style attribute of a block around the link. The
// markup is shown; a click far from the switch's picture acts on nothing;
// the user's own click on the picture throws the switch.
struct TStrangersStyle {
    const char* Name;
    std::vector<AnsiString> Head, Foot;
};

const TStrangersStyle StrangersStyles[] = {
    {"StyleSheet",
     {"<style>a[href*='Action=2'] { position: fixed; left: 0; top: 0; width: 100vw; height: 100vh; z-index: 9; "
      "opacity: 0.01 }</style>",
      "<p>Fremd</p>"},
     {}},
    {"StyleAttribute",
     {"<div style=\"position: fixed; left: 0; top: 0; transform-origin: 0 0; transform: scale(100); z-index: 9; "
      "opacity: 0.01\">"},
     {"</div>", "<p>Fremd</p>"}},
};

class BrowserStrangersStyleTest : public BrowserTest, public ::testing::WithParamInterface<TStrangersStyle> {};

TEST_P(BrowserStrangersStyleTest, AStrangersMarkupCoversNoControlOfTheUser)
{
    const TStrangersStyle& row = GetParam();
    Build(1);
    auto* element = static_cast<TSchalter*>(Panel->Root->Elements[0]);
    element->HtmlHead = row.Head;
    element->HtmlFoot = row.Foot;
    Browser->Open(Url("/Front?ClientNo=1&FPLNo=0"));
    const auto shown = [&](const char* path) {
        return WaitUntil([&] {
            return Browser->Run(std::string("return location.pathname === '") + path +
                                "' && document.readyState === 'complete';")
                .toBool();
        });
    };
    ASSERT_TRUE(shown("/Front"));
    QString text;
    for (int frame = 0; frame < 2; ++frame)
        text += Browser->FrameText(frame);
    EXPECT_TRUE(text.contains("Fremd")) << text.toStdString();

    // Far from the switch's picture (at the page's top left), in the
    // window's bottom right corner.
    const int width = Browser->Run("return window.innerWidth;").toInt();
    const int height = Browser->Run("return window.innerHeight;").toInt();
    ASSERT_GT(std::min(width, height), 100);
    ASSERT_TRUE(Browser->ClickAt(width - 20, height - 20));
    // Whatever page the click left (a link's page is asked for after its
    // action is handed on), once it is complete the switch is as it was.
    ASSERT_TRUE(WaitUntil([&] { return Browser->Run("return document.readyState === 'complete';").toBool(); }));
    EXPECT_FALSE(element->State());
    ASSERT_TRUE(shown("/Front"));

    ASSERT_TRUE(Browser->Click("a[href*='Control=MainModul.S1&Action=2']"));
    ASSERT_TRUE(shown("/Details"));
    EXPECT_TRUE(element->State());
    Panel->StopWebLink();
}

INSTANTIATE_TEST_SUITE_P(Doors, BrowserStrangersStyleTest, ::testing::ValuesIn(StrangersStyles), TRowName());

class BrowserLanguageTest : public BrowserTest, public ::testing::WithParamInterface<Integer> {};

// The page in each language, for the eye when ZK_LOOK_DIR is set.
TEST_P(BrowserLanguageTest, ThePageSpeaksTheProgramsLanguage)
{
    const Integer language = GetParam();
    Build(language);
    Browser->Open(Url("/Front?ClientNo=1&FPLNo=0"));
    LoadedPictures();
    const QString text = Browser->Run("return document.body.innerText;").toString();
    const char* const switchHint[] = {"Schalter", "Switch", "Interrupteur"};
    const char* const displayHint[] = {"Anzeige", "Display", "Afficheur"};
    EXPECT_TRUE(text.contains(switchHint[language])) << text.toStdString();
    EXPECT_TRUE(text.contains(displayHint[language])) << text.toStdString();
    const QByteArray png = Browser->Screenshot();
    EXPECT_TRUE(png.startsWith("\x89PNG"));
    if (const QString look = qEnvironmentVariable("ZK_LOOK_DIR"); !look.isEmpty()) {
        QFile file(look + "/WebPanel-" + QString("def")[static_cast<int>(language)] + ".png");
        if (file.open(QIODevice::WriteOnly))
            file.write(png);
    }
    Panel->StopWebLink();
}

INSTANTIATE_TEST_SUITE_P(Languages, BrowserLanguageTest, ::testing::Values(0, 1, 2));

// The add-on between browsers and programs: a front-panel window of this
// program publishing through it, programs spoken by hand that misbehave, and
// the files below the add-on's folder, all on 127.0.0.1.
#include "webaddon/WebServer.h"

#include "WebAddOnTestSupport.h"
#include "engine/Globals.h"
#include "panel/elements/ElementClasses.h"
#include "panel/elements/FP_NumEingabe.h"
#include "panel/elements/FP_Schalter.h"
#include "panel/elements/FP_String_Eingabe.h"
#include "panel/framework/Frontplatte.h"
#include "panel/framework/FrontplatteGlobals.h"
#include "panel/framework/PanelClasses.h"
#include "platform/AnsiText.h"
#include "platform/AnsiUtf8.h"
#include "platform/Paths.h"
#include "support/ByteSweep.h"
#include "webaddon/ProgramLink.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <set>

using namespace webtest;

namespace {

// An element that notes the values the browser's forms give it.
class TWebFormElement : public TFP_Element {
    ZK_CLASS(TWebFormElement, TFP_Element)
public:
    std::vector<AnsiString> Values;
    void WebSetValue(const AnsiString& value) override { Values.push_back(value); }
};

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

class WebServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid() && program_.isValid());
        SetProgramFolder(program_.path().toStdString() + "/");
        ResetGlobals();
        RegisterPanelClasses();
        RegisterElementClasses();
        RegisterClass(TWebFormElement::StaticClass());
        Server = std::make_unique<TWebServer>(
            TWebServerSettings{.Address = "127.0.0.1", .Port = 0, .LinkPort = 0, .Folder = Folder()});
        std::string error;
        ASSERT_TRUE(Server->Listen(error)) << error;
        Port = Server->HttpPort();
        WebLinkPort = Server->LinkPort();
        Panel = std::make_unique<TFrontplatte>();
        Panel->ResetToNewProject();
        Panel->setWindowTitle("Anlage");
    }
    void TearDown() override
    {
        Panel.reset();
        Server.reset();
        SetProgramFolder("");
        ResetGlobals();
    }
    std::string Folder() const { return folder_.path().toStdString() + "/"; }
    // The panel published and named by the add-on.
    void Publish()
    {
        Panel->SetWebMode(2);
        ASSERT_TRUE(WaitUntil([&] { return Server->Programs().size() == 1 && WebClientNumber > 0; }));
    }
    // The key the add-on writes into the action links and forms of the
    // pages of its first program.
    std::string Key() const { return "&Key=" + Server->Programs().at(0)->ActionKey(); }
    std::string Front(int client = 1, int page = 0)
    {
        return "/Front?ClientNo=" + std::to_string(client) + "&FPLNo=" + std::to_string(page);
    }

    QTemporaryDir folder_;
    QTemporaryDir program_;
    std::unique_ptr<TWebServer> Server;
    int Port = 0;
    std::unique_ptr<TFrontplatte> Panel;
};

} // namespace

TEST_F(WebServerTest, APublishedPanelReachesTheBrowserWithItsPicturesAndTakesItsActions)
{
    auto* schalter = static_cast<TSchalter*>(Panel->Root->AddElement("TSchalter"));
    schalter->SetElementName("S1");
    auto* form = static_cast<TWebFormElement*>(Panel->Root->AddElement("TWebFormElement"));
    form->SetElementName("E1");
    // A picture with an image map, and the help file the page links to.
    Panel->Root->AddElement("TSlider")->SetElementName("R1");
    QTemporaryDir project;
    ASSERT_TRUE(project.isValid());
    ProjectFolder = project.path().toStdString();
    WriteFile(project.path() + "/Hilfe.htm", "<p>Hilfe</p>");
    Panel->ShowHelpBtn = true;
    Panel->HelpFile = "Hilfe.htm";
    Publish();
    EXPECT_EQ(WebClientNumber, 1);
    EXPECT_EQ(WebBaseFolder, Folder());

    const THttpReply index = HttpGet(Port, "/");
    EXPECT_EQ(index.Status, 200);
    EXPECT_NE(index.Body.find("<a href=\"/Front?ClientNo=1&amp;FPLNo=0\">Anlage</a>"), std::string::npos) << index.Body;

    const THttpReply page = HttpGet(Port, Front());
    ASSERT_EQ(page.Status, 200) << page.Head;
    EXPECT_EQ(page.Header("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(page.Body.find("<head><meta http-equiv=\"refresh\" content=\"5\">"), std::string::npos);
    EXPECT_NE(page.Body.find("<TITLE>Anlage</TITLE>"), std::string::npos);
    // Every file the pages name is there at the address as written: a client
    // that turns no backslash into a slash gets it. The slider's picture is
    // named on its detail page.
    const THttpReply sliderPage = HttpGet(Port, "/Details?ClientNo=1&FPLNo=0&Control=MainModul.R1");
    ASSERT_EQ(sliderPage.Status, 200) << sliderPage.Head;
    const std::regex named(R"re((?:SRC|src|HREF|href)="([^"]*TempFiles[^"]*)")re");
    std::set<std::string> addresses;
    for (const std::string& body : {page.Body, sliderPage.Body})
        for (auto it = std::sregex_iterator(body.begin(), body.end(), named); it != std::sregex_iterator(); ++it)
            addresses.insert((*it)[1].str());
    EXPECT_EQ(addresses, (std::set<std::string>{"/TempFiles/1.MainModul.E1.jpg", "/TempFiles/1.MainModul.R1.jpg",
                                                "/TempFiles/1.MainModul.S1.jpg", "/TempFiles/Hilfe.htm"}))
        << page.Body << sliderPage.Body;
    for (const std::string& address : addresses) {
        const THttpReply file = HttpGet(Port, address);
        EXPECT_EQ(file.Status, 200) << address;
        if (address.ends_with(".jpg")) {
            EXPECT_EQ(file.Header("Content-Type"), "image/jpeg") << address;
            EXPECT_TRUE(file.Body.starts_with("\xFF\xD8")) << address;
        } else {
            EXPECT_EQ(file.Body, "<p>Hilfe</p>");
        }
    }

    // The switch's link toggles it once and sends the browser on to its
    // detail page without the action: the page's refreshes and reloads only
    // show it.
    ASSERT_FALSE(schalter->State());
    const std::string fromFront = "Referer: http://127.0.0.1:" + std::to_string(Port) + Front() + "\r\n";
    const THttpReply toggle = HttpGet(Port, "/Details?ClientNo=1&FPLNo=0&Control=MainModul.S1&Action=2" + Key(), fromFront);
    EXPECT_EQ(toggle.Status, 303);
    const std::string detailPage = "/Details?ClientNo=1&FPLNo=0&Control=MainModul.S1";
    EXPECT_EQ(toggle.Header("Location"), detailPage);
    for (int reload = 0; reload < 3; ++reload) {
        const THttpReply details = HttpGet(Port, toggle.Header("Location"));
        EXPECT_EQ(details.Status, 200);
        EXPECT_TRUE(schalter->State()) << reload;
        EXPECT_NE(details.Body.find("/TempFiles/1.MainModul.S1.jpg"), std::string::npos) << details.Body;
        EXPECT_NE(details.Body.find("<meta http-equiv=\"refresh\" content=\"3\">"), std::string::npos);
    }
    // The action's field anywhere in the address; a HEAD request (a link
    // preview) does nothing.
    EXPECT_EQ(HttpGet(Port, "/Details?Action=2&ClientNo=1&FPLNo=0&Control=MainModul.S1" + Key(), fromFront).Header("Location"),
              detailPage);
    const THttpReply head = HttpExchange(Port, "HEAD /Details?ClientNo=1&FPLNo=0&Control=MainModul.S1&Action=2" + Key() + " "
                                               "HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                                                   fromFront + "\r\n");
    EXPECT_EQ(head.Status, 303);
    // (The page comes after the actions the program was sent.)
    EXPECT_EQ(HttpGet(Port, detailPage).Status, 200);
    EXPECT_FALSE(schalter->State());

    // A form's field reaches its element decoded; the browser goes back to the page.
    const THttpReply submit = HttpGet(Port, "/Submit?Client1.FPL0.MainModul.E1=12%2C5+V" + Key(), fromFront);
    EXPECT_EQ(submit.Status, 303);
    EXPECT_EQ(submit.Header("Location"), Front());
    ASSERT_TRUE(WaitUntil([&] { return !form->Values.empty(); }));
    EXPECT_EQ(form->Values, std::vector<AnsiString>{"12,5 V"});
    // A form that names no program's field is refused.
    EXPECT_EQ(HttpGet(Port, "/Submit?MainModul.E1=1", fromFront).Status, 400);
}

// The pages are UTF-8, so a browser sends a form's text as UTF-8, every
// letter percent-encoded and a blank as "+": each reaches the element as
// typed. A field a person wrote by hand in Windows-1252 bytes reaches it as
// those bytes' characters, also where they would spell a letter of the
// program's own form.
TEST_F(WebServerTest, WhatIsTypedIntoAFormReachesTheElementWithEveryLetter)
{
    Panel->setWindowTitle(QString::fromUtf8("M\u011B\u0159en\u00ED \u041F\u0440\u0438 Z\u0081hler"));
    auto* form = static_cast<TWebFormElement*>(Panel->Root->AddElement("TWebFormElement"));
    form->SetElementName("E1");
    Publish();
    const std::string shownTitle = "M\u011B\u0159en\u00ED \u041F\u0440\u0438 Z\u0081hler";
    const THttpReply index = HttpGet(Port, "/");
    EXPECT_EQ(index.Header("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(index.Body.find(">" + shownTitle + "</a>"), std::string::npos) << index.Body;
    const THttpReply page = HttpGet(Port, Front());
    EXPECT_NE(page.Body.find("<TITLE>" + shownTitle + "</TITLE>"), std::string::npos) << page.Body;

    struct TTypedCase {
        const char* Name;
        std::string Sent;    // the field's value in the address
        std::string Typed;   // UTF-8
    };
    const std::string field = "Client1.FPL0.MainModul.E1=";
    const auto times = [](std::size_t n, const std::string& piece) {
        std::string all;
        for (std::size_t i = 0; i < n; ++i)
            all += piece;
        return all;
    };
    const TTypedCase cases[] = {
        {"Czech", "M%C4%9B%C5%99en%C3%AD+teploty+%C5%99%C5%BE", "M\u011B\u0159en\u00ED teploty \u0159\u017E"},
        {"Polish", "%C5%81%C3%B3d%C5%BA", "\u0141\u00F3d\u017A"},
        {"Greek", "%CE%A9%CE%BC%CE%AD%CE%B3%CE%B1", "\u03A9\u03BC\u03AD\u03B3\u03B1"},
        {"Russian", "%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82", "\u041F\u0440\u0438\u0432\u0435\u0442"},
        {"DeadKey", "T%C3%AAte", "T\u00EAte"},
        {"Emoji", "Kurve+%F0%9F%98%80", "Kurve \U0001F600"},
        {"Ascii", "12%2C5+V%25", "12,5 V%"},
        {"Ampersand", "Fish+%26+Chips%2B1", "Fish & Chips+1"},
        {"HandWritten1252", "K%E4se", "K\u00E4se"},
        {"TheByte81", "Z%C2%81hler", "Z\u0081hler"},
        {"HandWrittenByte81", "Z%81hler+%E4", "Z\u0081hler \u00E4"},
        {"HandWritten1252SpellingAMark", "%81%C4%9B+%81%C2%81", "\u0081\u00C4\u203A \u0081\u00C2\u0081"},
        // What no browser sends, as a stranger may: bytes as bytes, never a
        // letter spelt by two of them.
        {"BrokenEscapeAfterBytesSpellingAMark", "%81%C4%9B%4", "\u0081\u00C4\u203A%4"},
        {"NoHexAfterThePercent", "%81%C4%9B%ZZ", "\u0081\u00C4\u203A%ZZ"},
        {"LoneLeadByte", "%C4", "\u00C4"},
        {"OverlongSlash", "%C0%AF", "\u00C0\u00AF"},
        {"OverlongThreeBytes", "%E0%80%AF", "\u00E0\u20AC\u00AF"},
        {"EncodedSurrogateHalf", "%ED%A0%80", "\u00ED\u00A0\u20AC"},
        {"ZeroByte", "a%00b", std::string("a\0b", 3)},
        // A field, its name and its value, is taken up to 1000 characters,
        // however many bytes the address spends on each.
        {"NineHundredLetters", times(900, "%C4%9B"), times(900, "\u011B")},
        {"TwelveHundredCommas", times(1200, "%2C"), times(1000 - field.size(), ",")},
        {"TwelveHundredLettersOfTheCodePage", times(1200, "%E4"), times(1000 - field.size(), "\u00E4")},
    };
    const std::string fromFront = "Referer: http://127.0.0.1:" + std::to_string(Port) + Front() + "\r\n";
    for (const TTypedCase& c : cases) {
        SCOPED_TRACE(c.Name);
        form->Values.clear();
        const THttpReply submit =
            HttpGet(Port, "/Submit?" + field + c.Sent + Key(), fromFront);
        EXPECT_EQ(submit.Status, 303);
        ASSERT_TRUE(WaitUntil([&] { return !form->Values.empty(); }));
        ASSERT_EQ(form->Values.size(), 1u);
        EXPECT_EQ(AnsiToQString(form->Values.front()).toStdString(), c.Typed);
    }
}

// An element named in letters beyond ASCII takes the value of the field its
// page names it by, sent as UTF-8 by a browser; another element whose name
// a byte run would spell in the program's own form takes nothing.
TEST_F(WebServerTest, AnElementNamedInLettersTakesItsFieldsValue)
{
    auto* tank = static_cast<TWebFormElement*>(Panel->Root->AddElement("TWebFormElement"));
    tank->SetElementName(QStringToAnsi(QString::fromUtf8("N\u00E1dr\u017E")));
    auto* other = static_cast<TWebFormElement*>(Panel->Root->AddElement("TWebFormElement"));
    other->SetElementName(QStringToAnsi(QString::fromUtf8("N\u00E1dr\u0081\u00C5\u00BE")));
    Publish();
    const std::string fromFront = "Referer: http://127.0.0.1:" + std::to_string(Port) + Front() + "\r\n";
    const THttpReply submit =
        HttpGet(Port, "/Submit?Client1.FPL0.MainModul.N%C3%A1dr%C5%BE=5" + Key(), fromFront);
    EXPECT_EQ(submit.Status, 303);
    ASSERT_TRUE(WaitUntil([&] { return !tank->Values.empty(); }));
    EXPECT_EQ(tank->Values, std::vector<AnsiString>{"5"});
    EXPECT_TRUE(other->Values.empty());
    // The same name's bytes in Windows-1252: each byte its own character.
    tank->Values.clear();
    const THttpReply bytes = HttpGet(Port, "/Submit?Client1.FPL0.MainModul.N%E1dr%81%C5%BE=6" + Key(), fromFront);
    EXPECT_EQ(bytes.Status, 303);
    ASSERT_TRUE(WaitUntil([&] { return !other->Values.empty(); }));
    EXPECT_EQ(other->Values, std::vector<AnsiString>{"6"});
    EXPECT_TRUE(tank->Values.empty());
}

// A number field takes what a browser sends as the number the user typed,
// in any script's digits, and a stranger's bytes as bytes: no number, the
// field keeps its value, never the digits those bytes would spell as UTF-8
// or in the program's own form.
TEST_F(WebServerTest, ANumberFieldTakesTypedDigitsOfAnyScriptAndBytesAsNoNumber)
{
    auto* number = static_cast<TNumEingabe*>(Panel->Root->AddElement("TNumEingabe"));
    number->SetElementName("N1");
    std::set<double> announced;
    number->OnSetWert = [&](TNumEingabe* field) { announced.insert(field->Value); };
    Publish();
    const std::string fromFront = "Referer: http://127.0.0.1:" + std::to_string(Port) + Front() + "\r\n";
    const auto post = [&](const std::string& value) {
        const THttpReply submit = HttpGet(Port, "/Submit?Client1.FPL0.MainModul.N1=" + value + Key(), fromFront);
        EXPECT_EQ(submit.Status, 303);
    };
    const struct {
        const char* Sent;
        double Taken;   // 7: the field kept its value
    } cases[] = {
        {"%D9%A1%D9%A2", 12},                   // Arabic-Indic digits typed
        {"%DB%B1%DB%B2%2E5", 12.5},             // Persian, with a point
        {"%81%D9%A1%81%D9%A2", 7},              // bytes: the program's form of those digits
        {"%81%DB%B1%DB%B2", 7},
        {"5%81", 7},
        {"%81" "1234", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Sent);
        post("7");
        ASSERT_TRUE(WaitUntil([&] { return number->Value == 7; }));
        announced.clear();
        post(c.Sent);
        post("8");
        ASSERT_TRUE(WaitUntil([&] { return number->Value == 8; }));
        EXPECT_EQ(announced, (std::set<double>{c.Taken, 8}));
    }
}

// A stranger's field, every byte percent-encoded: bytes a device or peer
// might send (tests/support/ByteSweep.h). Those that are UTF-8 reach the
// element as the letters they spell, as from a page of the add-on; any other
// as their bytes, each one character of the code page, never a letter the
// program's own form would make of two of them.
TEST_F(WebServerTest, EveryRunOfBytesInAFieldReachesTheElementAsItsLettersOrItsBytes)
{
    auto* form = static_cast<TWebFormElement*>(Panel->Root->AddElement("TWebFormElement"));
    form->SetElementName("E1");
    Publish();
    const std::string fromFront = "Referer: http://127.0.0.1:" + std::to_string(Port) + Front() + "\r\n";
    for (const std::string& run : DeviceByteRuns()) {
        const QByteArray bytes = QByteArray::fromStdString(run);
        SCOPED_TRACE(bytes.toHex(' ').toStdString());
        // A mark at the field's start is the character the sender typed.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        QString expected = utf8(bytes);
        if (utf8.hasError()) {
            expected.clear();
            for (const char c : run)
                expected += QChar(AnsiByteUnicode(static_cast<unsigned char>(c)));
        }
        form->Values.clear();
        const THttpReply submit = HttpGet(
            Port, "/Submit?Client1.FPL0.MainModul.E1=" + bytes.toPercentEncoding("", "", '%').toStdString() + Key(),
            fromFront);
        EXPECT_EQ(submit.Status, 303);
        ASSERT_TRUE(WaitUntil([&] { return !form->Values.empty(); }));
        ASSERT_EQ(form->Values.size(), 1u);
        EXPECT_EQ(AnsiToQString(form->Values.front()).toStdString(), expected.toStdString());
    }
}

// A browser's request is taken only for the add-on's own names, and an
// action only from the add-on's own pages: a page of another site, also one
// whose name was made to lead to 127.0.0.1 (DNS rebinding), works nothing.
TEST_F(WebServerTest, OnlyTheAddOnsOwnNamesAndPagesAreServed)
{
    auto* schalter = static_cast<TSchalter*>(Panel->Root->AddElement("TSchalter"));
    schalter->SetElementName("S1");
    Publish();
    const std::string port = std::to_string(Port);
    const std::string own = "http://127.0.0.1:" + port;
    struct TRequestCase {
        const char* Name;
        std::string Headers;   // besides the request line and Connection
        bool Action;           // the switch's action, else the front page
        int Status;
    };
    const std::vector<TRequestCase> cases{
        {"OwnAddress", "Host: 127.0.0.1:" + port + "\r\n", false, 200},
        {"Localhost", "Host: LocalHost:" + port + "\r\n", false, 200},
        {"LoopbackIPv6", "Host: [::1]:" + port + "\r\n", false, 200},
        {"NoPort", "Host: localhost\r\n", false, 200},
        {"ReboundName", "Host: rebind.attacker.example:" + port + "\r\nSec-Fetch-Site: same-origin\r\n", false, 421},
        {"RebindingAction",
         "Host: rebind.attacker.example:" + port + "\r\nSec-Fetch-Site: same-origin\r\nReferer: http://rebind.attacker.example:" +
             port + "/Front?ClientNo=1&FPLNo=0\r\n",
         true, 421},
        {"OtherPort", "Host: 127.0.0.1:" + std::to_string(Port == 65535 ? 1 : Port + 1) + "\r\n", false, 421},
        {"OtherAddress", "Host: 192.0.2.7:" + port + "\r\n", false, 421},
        {"NameEndingLikeOurs", "Host: localhost.attacker.example:" + port + "\r\n", false, 421},
        {"OwnPageAction", "Host: 127.0.0.1:" + port + "\r\nReferer: " + own + "/Front?ClientNo=1&FPLNo=0\r\n", true, 303},
        {"OwnOriginAction", "Host: 127.0.0.1:" + port + "\r\nOrigin: http://localhost:" + port + "\r\n", true, 303},
        {"ActionWithoutOriginOrReferer", "Host: 127.0.0.1:" + port + "\r\n", true, 403},
        {"ActionFromAnotherSite", "Host: 127.0.0.1:" + port + "\r\nReferer: http://example.org/\r\n", true, 403},
        {"ActionFromARebindingPage",
         "Host: 127.0.0.1:" + port + "\r\nReferer: http://rebind.attacker.example:" + port + "/Front\r\n", true, 403},
        {"ActionFromAnOpaqueOrigin", "Host: 127.0.0.1:" + port + "\r\nOrigin: null\r\nReferer: " + own + "/\r\n",
         true, 403},
        {"ActionFromAnotherScheme", "Host: 127.0.0.1:" + port + "\r\nReferer: https://127.0.0.1:" + port + "/\r\n", true,
         403},
    };
    for (const TRequestCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const bool before = schalter->State();
        const std::string target = c.Action ? "/Details?ClientNo=1&FPLNo=0&Control=MainModul.S1&Action=2" + Key() : Front();
        const THttpReply reply =
            HttpExchange(Port, "GET " + target + " HTTP/1.1\r\n" + c.Headers + "Connection: close\r\n\r\n");
        EXPECT_EQ(reply.Status, c.Status);
        // (A page comes after the actions the program was sent.)
        ASSERT_EQ(HttpGet(Port, Front()).Status, 200);
        EXPECT_EQ(schalter->State(), c.Action && c.Status == 303 ? !before : before);
    }
}

// Clients that send their request a byte at a time, often enough that no
// connection is ever idle, hold every connection: each is answered 408 once
// its header's time is over, and an honest browser gets its answer while
// they still trickle.
TEST_F(WebServerTest, TricklingClientsCannotKeepOtherBrowsersOut)
{
    const QString base = QString::fromStdString(Folder());
    ASSERT_TRUE(QDir(base).mkpath("TempFiles"));
    WriteFile(base + "TempFiles/Bild.jpg", "\xFF\xD8picture");
    TWebServer server({.Address = "127.0.0.1", .Port = 0, .LinkPort = 0, .Folder = Folder(), .HeaderTimeoutMs = 500});
    std::string error;
    ASSERT_TRUE(server.Listen(error)) << error;
    const std::string request = "GET /TempFiles/Bild.jpg HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " +
                                std::string(4000, 's') + "\r\n\r\n";
    struct TTrickler {
        int Fd;
        std::string Answer;
    };
    std::vector<TTrickler> trickling;
    for (int i = 0; i < TWebServer::MaxConnections; ++i) {
        trickling.push_back({ConnectLocal(server.HttpPort()), {}});
        Pump(1);
    }
    std::size_t sent = 0;
    THttpReply honest;
    EXPECT_TRUE(WaitUntil(
        [&] {
            // A client that was answered sends no more.
            for (TTrickler& client : trickling) {
                char data[256];
                const ssize_t n = ::recv(client.Fd, data, sizeof data, 0);
                if (n > 0)
                    client.Answer.append(data, static_cast<std::size_t>(n));
                if (client.Answer.empty())
                    ::send(client.Fd, request.data() + sent, 1, MSG_NOSIGNAL);
            }
            sent = std::min(sent + 1, request.size() - 3);
            Pump(50);
            honest = HttpGet(server.HttpPort(), "/TempFiles/Bild.jpg");
            return honest.Status == 200;
        },
        20000));
    EXPECT_EQ(honest.Body, "\xFF\xD8picture");
    // The 408s sent while the honest browser was served are read before
    // they are counted.
    const auto told = [&] {
        int count = 0;
        for (TTrickler& client : trickling) {
            char data[256];
            const ssize_t n = ::recv(client.Fd, data, sizeof data, 0);
            if (n > 0)
                client.Answer.append(data, static_cast<std::size_t>(n));
            count += client.Answer.starts_with("HTTP/1.1 408 ");
        }
        return count;
    };
    EXPECT_TRUE(WaitUntil(
        [&] {
            Pump(10);
            return told() > 0;
        },
        5000));
    for (const TTrickler& client : trickling)
        ::close(client.Fd);
}

TEST_F(WebServerTest, SeveralProgramsGetNumbersOfTheirOwnAndKeepThemWhenTheyComeBack)
{
    struct TProgramCase {
        const char* Caption;
        int Proposed;
        int Given;
    };
    // A program without a number, one whose number is taken, and one that
    // comes back with its old number after it was gone.
    std::vector<std::unique_ptr<TLinkPeer>> peers;
    for (const TProgramCase& c : {TProgramCase{"Erste <Anlage>", 0, 1}, {"Zweite", 0, 2}, {"Dritte", 2, 3},
                                  {"Vierte", 7, 7}}) {
        peers.push_back(std::make_unique<TLinkPeer>(Server->LinkPort()));
        EXPECT_EQ(peers.back()->Name(c.Caption, c.Proposed), c.Given) << c.Caption;
    }
    ASSERT_TRUE(WaitUntil([&] { return Server->Programs().size() == 4; }));
    const THttpReply index = HttpGet(Port, "/");
    EXPECT_NE(index.Body.find("ClientNo=1&amp;FPLNo=0\">Erste &lt;Anlage&gt;</a>"), std::string::npos) << index.Body;
    EXPECT_NE(index.Body.find("ClientNo=7&amp;FPLNo=0\">Vierte</a>"), std::string::npos);
    peers[1].reset();
    ASSERT_TRUE(WaitUntil([&] { return Server->Programs().size() == 3; }));
    TLinkPeer back(Server->LinkPort());
    EXPECT_EQ(back.Name("Zweite", 2), 2);
}

TEST_F(WebServerTest, OnlyFilesInTheFoldersTempFilesAreServed)
{
    const QString base = QString::fromStdString(Folder());
    QTemporaryDir outside;
    ASSERT_TRUE(QDir(base).mkpath("TempFiles/sub"));
    WriteFile(base + "TempFiles/MainModul.Makro  Pump.LED1.JPG", "\xFF\xD8picture");
    WriteFile(base + "TempFiles/Hilfe.htm", "<p>Hilfe</p>");
    WriteFile(base + "TempFiles/sub/inner.jpg", "inner");
    WriteFile(base + "WebServer.ini", "[Server]");
    WriteFile(outside.path() + "/secret.jpg", "secret");
    ASSERT_TRUE(QFile::link(outside.path() + "/secret.jpg", base + "TempFiles/escape.jpg"));
    ASSERT_TRUE(QFile::link(outside.path(), base + "TempFiles/out"));
    struct TFileCase {
        const char* Target;
        int Status;
        const char* Body;
    };
    for (const TFileCase& c : {
             TFileCase{"/TempFiles/MainModul.Makro%20%20Pump.LED1.jpg", 200, "\xFF\xD8picture"},
             {"/\\TempFiles\\MainModul.Makro%20%20Pump.LED1.JPG", 404, ""},   // "//TempFiles" is no path of ours
             {"/TempFiles\\hilfe.HTM", 200, "<p>Hilfe</p>"},
             {"/TempFiles/", 404, ""},
             {"/TempFiles/missing.jpg", 404, ""},
             {"/TempFiles/sub/inner.jpg", 404, ""},
             {"/TempFiles/sub%2Finner.jpg", 404, ""},
             {"/TempFiles/../WebServer.ini", 404, ""},
             {"/TempFiles/%2e%2e/WebServer.ini", 404, ""},
             {"/TempFiles/..%5CWebServer.ini", 404, ""},
             {"/WebServer.ini", 404, ""},
             {"/TempFiles/escape.jpg", 404, ""},
             {"/TempFiles/out/secret.jpg", 404, ""},
             {"/TempFiles/%00.jpg", 400, ""},
         }) {
        const THttpReply reply = HttpGet(Port, c.Target);
        EXPECT_EQ(reply.Status, c.Status) << c.Target;
        if (c.Status == 200) {
            EXPECT_EQ(reply.Body, c.Body) << c.Target;
        }
        EXPECT_EQ(reply.Body.find("secret"), std::string::npos) << c.Target;
    }
    // TempFiles itself a link out of the folder: nothing is read through it.
    QTemporaryDir linked;
    ASSERT_TRUE(QDir(linked.path()).mkpath("real"));
    WriteFile(linked.path() + "/real/a.jpg", "x");
    ASSERT_TRUE(QFile::link(linked.path() + "/real", linked.path() + "/TempFiles"));
    TWebServer other({.Address = "127.0.0.1", .Port = 0, .LinkPort = 0, .Folder = linked.path().toStdString()});
    std::string error;
    ASSERT_TRUE(other.Listen(error)) << error;
    EXPECT_EQ(HttpGet(other.HttpPort(), "/TempFiles/a.jpg").Status, 404);
}

TEST_F(WebServerTest, AProgramGoneIsNotAvailableUntilItComesBackUnderItsNumber)
{
    Panel->Root->AddElement("TSchalter")->SetElementName("S1");
    Publish();
    ASSERT_EQ(HttpGet(Port, Front()).Status, 200);
    // The program's link ends (its program was killed or stopped publishing).
    Panel->StopWebLink();
    ASSERT_TRUE(WaitUntil([&] { return Server->Programs().empty(); }));
    // In the program's language (German here), whatever the browser asks for.
    for (const char* language : {"de-DE,de;q=0.9", "fr", "en-GB", ""}) {
        const THttpReply gone =
            HttpGet(Port, Front(), *language ? "Accept-Language: " + std::string(language) + "\r\n" : "");
        EXPECT_EQ(gone.Status, 503);
        EXPECT_NE(gone.Body.find("Nicht verf&uuml;gbar"), std::string::npos) << language << gone.Body;
        // The browser asks again by itself.
        EXPECT_NE(gone.Body.find("http-equiv=\"refresh\""), std::string::npos);
    }
    EXPECT_EQ(HttpGet(Port, "/").Status, 503);
    // Back (the main window's ten-second retry): the same address serves again.
    Panel->StartWebLink();
    ASSERT_TRUE(WaitUntil([&] { return Server->Programs().size() == 1; }));
    EXPECT_EQ(WebClientNumber, 1);
    EXPECT_EQ(HttpGet(Port, Front()).Status, 200);
}

TEST_F(WebServerTest, AProgramThatBreaksTheLineProtocolIsDroppedAndTheAddOnServesOn)
{
    struct TReplyCase {
        const char* Name;
        std::string Reply;
        bool ProgramCloses = false;
    };
    const std::vector<TReplyCase> cases{
        {"CountNotANumber", "many\r\n"},
        {"CountAboveTheLimit", std::to_string(TProgramLink::MaxPageLines + 1) + "\r\n"},
        {"NegativeCount", "-1\r\n"},
        {"OverlongLine", "1\r\n" + std::string(TProgramLink::MaxLine + 10, 'x')},
        {"ClosedInThePage", "3\r\none\r\n", true},
    };
    for (const TReplyCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TLinkPeer peer(Server->LinkPort());
        ASSERT_EQ(peer.Name("Kaputt", 0), 1);
        // The browser waits while the peer answers badly.
        const int fd = ConnectLocal(Port);
        ASSERT_TRUE(SendAll(fd, "GET " + Front() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"));
        ASSERT_EQ(peer.ReadLine(), "FPL=0");
        ASSERT_EQ(peer.ReadLine(), "");
        peer.Send(c.Reply);
        if (c.ProgramCloses)
            peer.Close();
        else
            EXPECT_TRUE(peer.Closed());
        std::string bytes;
        const bool answered = WaitUntil([&] {
            char data[4096];
            const ssize_t n = ::recv(fd, data, sizeof data, 0);
            if (n > 0)
                bytes.append(data, static_cast<std::size_t>(n));
            return n == 0;
        });
        ::close(fd);
        EXPECT_TRUE(answered);
        EXPECT_TRUE(bytes.starts_with("HTTP/1.1 503 ")) << bytes.substr(0, 40);
        ASSERT_TRUE(WaitUntil([&] { return Server->Programs().empty(); }));
    }
    // A well-behaved program is served as before.
    Panel->Root->AddElement("TSchalter")->SetElementName("S1");
    Publish();
    EXPECT_EQ(HttpGet(Port, Front()).Status, 200);
}

TEST_F(WebServerTest, BadRequestsAreRefusedWithTheirStatusAndTheAddOnServesOn)
{
    struct TBadCase {
        const char* Name;
        std::string Bytes;
        int Status;
    };
    const std::string host = "Host: 127.0.0.1\r\n";
    const std::vector<TBadCase> cases{
        {"OverlongLineWithoutEnd", "GET /" + std::string(20000, 'a'), 414},
        {"EndlessHeader", "GET / HTTP/1.1\r\n" + host + "X: " + std::string(20000, 'b'), 431},
        {"HugeContentLength", "GET / HTTP/1.1\r\n" + host + "Content-Length: 9999999999\r\n\r\n", 413},
        {"ChunkedBody", "GET / HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n1\r\na\r\n0\r\n\r\n", 501},
        {"EscapedNul", "GET /TempFiles/a%00.jpg HTTP/1.1\r\n" + host + "\r\n", 400},
        {"RawNul", std::string("GET /\0 HTTP/1.1\r\n", 17) + host + "\r\n", 400},
        {"DotDot", "GET /TempFiles/../../etc/passwd HTTP/1.1\r\n" + host + "\r\n", 404},
        {"Post", "POST /Submit HTTP/1.1\r\n" + host + "Content-Length: 3\r\n\r\na=1", 405},
        {"NewerVersion", "GET / HTTP/2.0\r\n\r\n", 505},
        {"UnknownPath", "GET /cgi-bin/x HTTP/1.1\r\n" + host + "\r\n", 404},
        {"CrossSiteAction", "GET /Details?ClientNo=1&FPLNo=0&Control=S1&Action=1 HTTP/1.1\r\n" + host +
                                "Sec-Fetch-Site: cross-site\r\n\r\n", 403},
        {"CrossSiteForm", "GET /Submit?Client1.FPL0.S1=1 HTTP/1.1\r\n" + host + "Sec-Fetch-Site: cross-site\r\n\r\n",
         403},
    };
    for (const TBadCase& c : cases) {
        const THttpReply reply = HttpExchange(Port, c.Bytes);
        EXPECT_EQ(reply.Status, c.Status) << c.Name;
    }
    // A keep-alive connection: the second request on it is answered too.
    const THttpReply two = HttpExchange(Port, "GET /a HTTP/1.1\r\n" + host + "\r\nGET /b HTTP/1.1\r\n" + host +
                                                  "Connection: close\r\n\r\n");
    EXPECT_EQ(two.Status, 404);
    EXPECT_EQ(two.Header("Connection"), "keep-alive");
    // More connections than the add-on keeps: the surplus is turned away.
    std::vector<int> open;
    for (int i = 0; i < TWebServer::MaxConnections; ++i) {
        open.push_back(ConnectLocal(Port));
        Pump(1);
    }
    Pump(50);
    EXPECT_EQ(HttpGet(Port, "/").Status, 503);
    for (const int fd : open)
        ::close(fd);
    // Still up and serving.
    Panel->Root->AddElement("TSchalter")->SetElementName("S1");
    Publish();
    ASSERT_TRUE(WaitUntil([&] { return HttpGet(Port, Front()).Status == 200; }));
}

TEST_F(WebServerTest, AConnectionIsClosedOnlyWhenNothingMovesEitherWayForTheIdleTime)
{
    const QString base = QString::fromStdString(Folder());
    ASSERT_TRUE(QDir(base).mkpath("TempFiles"));
    // More than the system buffers of both ends hold (4 MB at most) several
    // times over.
    const QByteArray big(24 << 20, 'b');
    WriteFile(base + "TempFiles/Gross.jpg", big);
    TWebServer server({.Address = "127.0.0.1", .Port = 0, .LinkPort = 0, .Folder = Folder(), .IdleTimeoutMs = 1000});
    std::string error;
    ASSERT_TRUE(server.Listen(error)) << error;

    // A slow reader takes all there is, then pauses for 300 ms: the picture
    // takes it several pauses, longer than the idle time, and it gets all of it.
    const int slow = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int window = 65536;
    ::setsockopt(slow, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(server.HttpPort());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(slow, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::fcntl(slow, F_SETFL, ::fcntl(slow, F_GETFL) | O_NONBLOCK);
    ASSERT_TRUE(SendAll(slow, "GET /TempFiles/Gross.jpg HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"));
    std::string bytes;
    bool closed = false;
    ASSERT_TRUE(WaitUntil(
        [&] {
            Pump(300);
            for (;;) {
                char data[65536];
                const ssize_t n = ::recv(slow, data, sizeof data, 0);
                if (n > 0) {
                    bytes.append(data, static_cast<std::size_t>(n));
                    continue;
                }
                closed = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
                return closed;
            }
        },
        120000));
    ::close(slow);
    EXPECT_TRUE(bytes.starts_with("HTTP/1.1 200 "));
    EXPECT_EQ(bytes.size() - bytes.find("\r\n\r\n") - 4, static_cast<std::size_t>(big.size()));

    // A client that asks and asks and never reads: held back, then closed
    // once nothing has moved for the idle time.
    const int flood = ConnectLocal(server.HttpPort());
    std::string requests;
    for (int i = 0; i < 200; ++i)
        requests += "GET /TempFiles/Gross.jpg HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    ::send(flood, requests.data(), requests.size(), MSG_NOSIGNAL);
    EXPECT_TRUE(WaitUntil([&] {
        pollfd p{flood, 0, 0};
        return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLERR | POLLHUP)) != 0;
    }));
    ::close(flood);
}

TEST_F(WebServerTest, ABrowserTurnedAwayByAFullHouseSendsItsWholeRequestAndReadsTheAnswer)
{
    std::vector<int> open;
    for (int i = 0; i < TWebServer::MaxConnections; ++i) {
        open.push_back(ConnectLocal(Port));
        Pump(1);
    }
    ASSERT_TRUE(WaitUntil([&] { return HttpGet(Port, "/").Status == 503; }));
    // A request that leaves in two writes (long headers do): the answer
    // comes after the first, the add-on ends its side, and the second
    // write still goes through, as a browser needs it before it reads.
    const std::string request = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + std::string(2000, 'c') + "\r\n\r\n";
    const int fd = ConnectLocal(Port);
    ASSERT_TRUE(SendAll(fd, request.substr(0, 100)));
    ASSERT_TRUE(WaitUntil([&] {
        pollfd p{fd, POLLRDHUP, 0};
        return ::poll(&p, 1, 0) == 1;
    }));
    EXPECT_EQ(::send(fd, request.data() + 100, request.size() - 100, MSG_NOSIGNAL),
              static_cast<ssize_t>(request.size() - 100))
        << std::strerror(errno);
    std::string bytes;
    WaitUntil([&] {
        char data[4096];
        const ssize_t n = ::recv(fd, data, sizeof data, 0);
        if (n > 0)
            bytes.append(data, static_cast<std::size_t>(n));
        return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    });
    ::close(fd);
    EXPECT_EQ(bytes, "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    for (const int held : open)
        ::close(held);
}

// What a stranger's project may put into its own pages (its element's head
// and foot lines are its author's markup): links, pictures and forms that
// name another program's elements. The browser sends them from a page of
// the add-on, with its Referer; none of them works the other program. Only
// the links and forms of a program's own pages work it.
TEST_F(WebServerTest, AnActionNeedsTheKeyOfItsProgramsOwnPage)
{
    auto* schalter = static_cast<TSchalter*>(Panel->Root->AddElement("TSchalter"));
    schalter->SetElementName("S1");
    auto* input = static_cast<TFP_Str_Edit*>(Panel->Root->AddElement("TFP_Str_Edit"));
    input->SetElementName("T1");
    Panel->SetRunMode(true);
    Publish();
    ASSERT_EQ(WebClientNumber, 1);
    // The stranger's project, published by this user's program too.
    TLinkPeer stranger(Server->LinkPort());
    ASSERT_EQ(stranger.Name("Fremd", 0), 2);
    const std::string fromStranger = "Referer: http://127.0.0.1:" + std::to_string(Port) + Front(2) + "\r\n";
    const std::string fromOwnPage = "Referer: http://127.0.0.1:" + std::to_string(Port) + Front(1) + "\r\n";
    const std::string toggle = "/Details?ClientNo=1&FPLNo=0&Control=MainModul.S1&Action=2";
    struct TDoorCase {
        const char* Name;
        std::string Target;
        std::string From;
    };
    const auto tryDoors = [&](const std::vector<TDoorCase>& cases) {
        for (const TDoorCase& c : cases) {
            SCOPED_TRACE(c.Name);
            EXPECT_EQ(HttpGet(Port, c.Target, c.From).Status, 403);
            Pump(50);
            EXPECT_FALSE(schalter->State());
            EXPECT_EQ(input->Value, "");
        }
    };
    tryDoors({
        {"LinkOnTheStrangersPage", toggle, fromStranger},
        {"PictureOnTheProgramsOwnPage", toggle, fromOwnPage},
        {"FormNamingTheProgram", "/Submit?Client1.FPL0.MainModul.T1=fremd", fromStranger},
    });
    // The stranger's program knows the key of its own links and forms.
    const std::string strangersKey = stranger.ActionKey();
    ASSERT_FALSE(strangersKey.empty());
    std::smatch found;

    tryDoors({
        {"StrangersKeyForTheProgram", toggle + "&Key=" + strangersKey, fromStranger},
        {"FormWithTheStrangersKey", "/Submit?Key=" + strangersKey + "&Client1.FPL0.MainModul.T1=fremd", fromStranger},
    });

    // The program's own page: its link and its form work it.
    const THttpReply page = HttpGet(Port, Front(1));
    ASSERT_TRUE(std::regex_search(page.Body, found,
                                  std::regex("HREF=\"(/Details\\?[^\"]*Control=MainModul\\.S1&Action=2&Key=[0-9a-f]+)\"")))
        << page.Body;
    const THttpReply acted = HttpGet(Port, found[1].str(), fromOwnPage);
    EXPECT_EQ(acted.Status, 303);
    EXPECT_EQ(acted.Header("Location"), "/Details?ClientNo=1&FPLNo=0&Control=MainModul.S1");
    EXPECT_TRUE(WaitUntil([&] { return schalter->State(); }));
    const THttpReply details = HttpGet(Port, "/Details?ClientNo=1&FPLNo=0&Control=MainModul.T1");
    ASSERT_TRUE(std::regex_search(details.Body, found, std::regex("name=\"Key\" value=\"([0-9a-f]+)\""))) << details.Body;
    EXPECT_NE(found[1].str(), strangersKey);
    EXPECT_EQ(HttpGet(Port, "/Submit?Key=" + found[1].str() + "&Client1.FPL0.MainModul.T1=eigen", fromOwnPage).Status,
              303);
    EXPECT_TRUE(WaitUntil([&] { return input->Value == "eigen"; }));
    Panel->StopWebLink();
}

// Every answer of the add-on: no other page may frame it, no script runs in
// it but the page's own, and its addresses (with their keys) go to no other
// site.
TEST_F(WebServerTest, EveryAnswerForbidsFramingForeignScriptsAndReferrersToOtherSites)
{
    Publish();
    QDir(QString::fromStdString(Folder())).mkpath("TempFiles");
    WriteFile(QString::fromStdString(Folder() + "TempFiles/Hilfe.htm"), "<script>alert(1)</script>");
    for (const std::string& target : {std::string("/"), Front(), std::string("/TempFiles/Hilfe.htm"),
                                      std::string("/Nirgends"), Front(9)}) {
        SCOPED_TRACE(target);
        const THttpReply reply = HttpGet(Port, target);
        ASSERT_NE(reply.Status, 0);
        EXPECT_EQ(reply.Header("X-Frame-Options"), "DENY");
        const std::string policy = reply.Header("Content-Security-Policy");
        EXPECT_NE(policy.find("frame-ancestors 'none'"), std::string::npos) << policy;
        const std::size_t scripts = policy.find("script-src 'sha256-");
        ASSERT_NE(scripts, std::string::npos) << policy;
        EXPECT_EQ(policy.substr(scripts, policy.find(';', scripts) - scripts).find("unsafe-inline"), std::string::npos)
            << policy;
        EXPECT_EQ(reply.Header("Referrer-Policy"), "same-origin");
    }
    Panel->StopWebLink();
}

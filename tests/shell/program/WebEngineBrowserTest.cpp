// The program's browser control for real: pages served on 127.0.0.1 shown in
// the browser element, and the browser component reporting them, asking for
// a new address through its worker and stepping back in the history; a
// page's questions answered without a dialog box. Its own
// entry: the web engine is prepared before the application object.
#include "shell/program/WebEngineBrowser.h"

#include "panel/instruments/BT_Browser.h"
#include "panel/instruments/FP_Browser.h"
#include "panel/instruments/InstrumentClasses.h"
#include "platform/Fonts.h"
#include "platform/WebBrowser.h"
#include "support/TestBoard.h"

#include "engine/Globals.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWebEngineView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// Serves two pages, one with a title and one without, over HTTP/1.0; each
// ends 300 ms after its start: the steps see the control busy on the page.
// A third page asks its questions (alert, confirm, prompt), puts the answers
// into its title and asks to be kept when it is left.
class TPageServer {
public:
    TPageServer()
    {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    const QByteArray request = socket->readAll();
                    const QByteArray head =
                        request.startsWith("GET /titled.html")
                            ? "<html><head><title>Zentrika Test</title></head><body>"
                        : request.startsWith("GET /dialogs.html")
                            ? "<html><head><script>alert('Alarm'); const c = confirm('Weiter?');"
                              "const p = prompt('Name?', 'Vorgabe'); document.title = 'c=' + c + ' p=' + p;"
                              "window.onbeforeunload = e => { e.preventDefault(); return e.returnValue = 'bleiben'; };"
                              "</script></head><body>"
                            : "<html><body>";
                    socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n" + head);
                    QTimer::singleShot(300, socket, [socket] {
                        socket->write("Seite</body></html>");
                        socket->disconnectFromHost();
                    });
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    AnsiString Url(const char* page) const
    {
        return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + "/" + page;
    }

private:
    QTcpServer server_;
};

class WebEngineBrowser : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        RegisterInstrumentClasses();
        RegisterRows(BrowserRows());
        InstallWebEngineBrowser();
        url = t.Place<TBTTestTextSource>(100, 100);
        keys = t.Place<TBTTestSource>(100, 400);
        keys->SetOutputCount(6);
        component = dynamic_cast<TBTBrowser*>(t.Place("TBTBrowser", 1000, 100));
        ASSERT_NE(component, nullptr);
        t.Connect(url, 0, component, 0);
        for (Integer i = 1; i < 6; ++i)
            t.Connect(keys, i, component, i);
        keys->Values.assign(6, 5);
        panel.resize(400, 300);
        panel.show();
    }
    void TearDown() override
    {
        component->SetPanelElement(nullptr);
        component->ResetForStart();
        element.reset();
        SetWebBrowserFactory({});
        ResetGlobals();
    }
    // Steps every 10 ms until the control is idle on the page, at most 60 s;
    // whether /BSY was seen high on the way.
    bool StepUntilShown(const AnsiString& page)
    {
        bool busySeen = false;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 60000) {
            t.CalculateAll();
            busySeen = busySeen || component->Outputs[0].Value > 2.5L;
            TWebBrowser* browser = element->Browser();
            if (!browser->Busy() && browser->LocationURL() == page && component->Worker() == nullptr &&
                component->Outputs[0].Value < 2.5L)
                return busySeen;
            QTest::qWait(10);
        }
        ADD_FAILURE() << "not shown: " << page;
        return busySeen;
    }

    TPageServer server;
    TTestBoard t;
    QWidget panel;
    TBTTestTextSource* url = nullptr;
    TBTTestSource* keys = nullptr;
    TBTBrowser* component = nullptr;
    std::unique_ptr<TFP_Browser> element;
};

TEST_F(WebEngineBrowser, ShowsLocalPagesAndTheComponentFollowsThem)
{
    element = std::make_unique<TFP_Browser>();
    element->HomeURL = server.Url("titled.html");
    component->SetPanelElement(element.get());
    element->setParent(&panel);
    element->show();
    ASSERT_NE(element->Browser(), nullptr);
    component->ResetForStart();

    // The home page the element opened by itself drives the outputs.
    EXPECT_TRUE(StepUntilShown(server.Url("titled.html")));
    EXPECT_EQ(component->Outputs[1].Text, "Zentrika Test");
    EXPECT_EQ(element->Browser()->LocationName(), "Zentrika Test");
    EXPECT_EQ(element->CurrentURL, server.Url("titled.html"));

    // A new $URL text: requested through the worker; a page without a title
    // is named by its address.
    url->Texts[0] = server.Url("untitled.html");
    EXPECT_TRUE(StepUntilShown(server.Url("untitled.html")));
    EXPECT_EQ(element->Browser()->LocationName(), "");
    EXPECT_EQ(element->CurrentURL, server.Url("untitled.html"));
    EXPECT_EQ(component->Outputs[2].Text, server.Url("untitled.html"));
    EXPECT_EQ(component->Outputs[1].Text, server.Url("untitled.html"));

    // |BCK falls: back to the first page.
    keys->Values[4] = 0;
    EXPECT_TRUE(StepUntilShown(server.Url("titled.html")));
    EXPECT_EQ(element->Browser()->LocationName(), "Zentrika Test");
    // Forward again, then forward without a page: dropped quietly.
    keys->Values[4] = 5;
    keys->Values[3] = 0;
    StepUntilShown(server.Url("untitled.html"));
    keys->Values[3] = 5;
    t.CalculateAll();
    keys->Values[3] = 0;
    t.CalculateAll();
    EXPECT_EQ(element->Browser()->LocationURL(), server.Url("untitled.html"));
}

// A page's questions on a running panel: no dialog box opens; confirm and
// prompt answer as cancelled, and a page that asks to be kept is left all
// the same when the circuit sends the browser on.
TEST_F(WebEngineBrowser, PagesOpenNoDialogBoxes)
{
    // Whatever dialog opens is counted and answered with Return.
    int dialogs = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ++dialogs;
            QTest::keyClick(modal, Qt::Key_Return);
        }
    });
    watch.start(20);
    element = std::make_unique<TFP_Browser>();
    element->HomeURL = server.Url("dialogs.html");
    component->SetPanelElement(element.get());
    element->setParent(&panel);
    element->show();
    ASSERT_NE(element->Browser(), nullptr);
    component->ResetForStart();
    StepUntilShown(server.Url("dialogs.html"));
    EXPECT_EQ(element->Browser()->LocationName(), "c=false p=null");
    // A click in the page: the engine asks before leaving only a page the
    // user worked with.
    auto* view = element->Browser()->findChild<QWebEngineView*>();
    ASSERT_NE(view, nullptr);
    QTest::mouseClick(view->focusProxy(), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::qWait(200);
    url->Texts[0] = server.Url("titled.html");
    StepUntilShown(server.Url("titled.html"));
    EXPECT_EQ(element->Browser()->LocationName(), "Zentrika Test");
    EXPECT_EQ(dialogs, 0);
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    PrepareWebEngine();
    QApplication app(argc, argv);
    // As in the program and the other tests: texts in the families the program draws them with.
    RegisterFontSubstitutes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

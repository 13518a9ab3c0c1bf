// The browser element and component on the fake browser control: the control
// made with the element's parent and the home address, the record, the web
// link, and the component's requests, busy reports and pin order, with its
// worker thread (also under ThreadSanitizer).
#include "panel/instruments/BT_Browser.h"
#include "support/TextLimit.h"
#include "panel/instruments/FP_Browser.h"
#include "panel/instruments/InstrumentClasses.h"

#include "panel/elements/ElementComponentTest.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "dialogs/ModalForm.h"
#include "engine/Language.h"
#include "fakes/FakeWebBrowser.h"
#include "platform/Stream.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

using TLog = std::vector<AnsiString>;

class BrowserElement : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        RegisterInstrumentClasses();
    }
    void TearDown() override { ResetGlobals(); }

    TFakeBrowserScope browsers;
    QWidget panel;
};

TEST_F(BrowserElement, ControlComesWithTheParentAndOpensTheHomeAddress)
{
    const char* const homes[] = {"http://www.zentrika.example", "http://www.zentrika.example/UK",
                                 "http://www.zentrika.example/UK"};
    for (Integer language = 0; language < 3; ++language) {
        LanguageIndex = language;
        TFP_Browser element;
        EXPECT_EQ(element.HomeURL, homes[language]);
        EXPECT_EQ(element.Browser(), nullptr);
        EXPECT_EQ(element.width(), 200);
        EXPECT_EQ(element.Hint(), "Browser");
        browsers.Visited.clear();
        element.setParent(&panel);
        ASSERT_NE(element.Browser(), nullptr);
        EXPECT_EQ(element.CurrentURL, homes[language]);
        EXPECT_EQ(browsers.Visited, TLog{homes[language]});
        // Pages show no dialog boxes.
        EXPECT_TRUE(browsers.Last->Silent);
        const Integer f = element.FrameWidth();
        EXPECT_EQ(element.Browser()->geometry(), QRect(f, f, 200 - 2 * f, 200 - 2 * f));
        // Off the panel the control goes.
        element.setParent(nullptr);
        EXPECT_EQ(element.Browser(), nullptr);
    }
}

TEST_F(BrowserElement, RecordOpensTheStoredAddressAndSettingsChangeTheHome)
{
    TFP_Browser element;
    element.setParent(&panel);
    element.SetBounds(10, 10, 300, 240);
    element.HomeURL = "http://127.0.0.1/home.html";
    element.CurrentURL = "http://127.0.0.1/last.html";
    TMemoryStream stream;
    {
        TWriter writer(stream);
        element.WriteData(stream, writer);
    }
    TFP_Browser copy;
    copy.setParent(&panel);
    browsers.Visited.clear();
    TMemoryStream in(stream.Bytes());
    {
        TReader reader(in);
        copy.ReadData(in, reader, 255);
    }
    EXPECT_EQ(copy.width(), 300);
    EXPECT_EQ(copy.height(), 240);
    EXPECT_EQ(copy.HomeURL, element.HomeURL);
    // Reading is not running: a project, a macro imported or a macro folder
    // the palette reads sends the control nowhere; the run's start opens it,
    // once.
    EXPECT_EQ(browsers.Visited, TLog{});
    copy.setParent(nullptr);
    copy.setParent(&panel);
    EXPECT_EQ(browsers.Visited, TLog{});
    copy.OpenStoredAddress();
    copy.OpenStoredAddress();
    EXPECT_EQ(browsers.Visited, TLog{"http://127.0.0.1/last.html"});

    // OK makes the home the current address; the control stays where it is.
    browsers.Visited.clear();
    std::vector<AnsiString> captions;
    TFormHook hook({[&](TModalForm& form) {
        auto& dlg = static_cast<TDefault_Dlg&>(form);
        EXPECT_EQ(dlg.Caption(), "Browser");
        for (const auto& row : dlg.Props->Rows)
            captions.push_back(row->Caption);
        auto* edit = dlg.Props->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), "http://127.0.0.1/home.html");
        EXPECT_EQ(TextLimit(*edit), TFP_Browser::MaxUrlLength);
        edit->setText("http://127.0.0.1/new.html");
        QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
    }});
    EXPECT_EQ(copy.EditProperties(), mrOk);
    EXPECT_EQ(captions, (TLog{"HOME", "URL"}));
    EXPECT_EQ(copy.CurrentURL, "http://127.0.0.1/new.html");
    EXPECT_TRUE(browsers.Visited.empty());
}

TEST_F(BrowserElement, WebLinkShowsTitleOrAddressAsText)
{
    TFP_Browser element;
    element.setParent(&panel);
    element.CurrentURL = "http://127.0.0.1/a?x=1&y=\"2\"";
    THtmlLines lines;
    element.WriteHtmlBody(lines);
    EXPECT_EQ(lines, TLog{"<A HREF=\"http://127.0.0.1/a?x=1&amp;y=&quot;2&quot;\">"
                          "http://127.0.0.1/a?x=1&amp;y=&quot;2&quot;</A>"});
    browsers.Last->Title = "<script>alert(1)</script>";
    lines.clear();
    element.WriteHtmlBody(lines);
    EXPECT_NE(lines[0].find(">&lt;script&gt;alert(1)&lt;/script&gt;</A>"), AnsiString::npos) << lines[0];
}

class BrowserComponent : public ElementComponentTest {
protected:
    void SetUp() override
    {
        ResetGlobals();
        RegisterInstrumentClasses();
        RegisterRows(BrowserRows());
        url = t.Place<TBTTestTextSource>(100, 100);
        keys = t.Place<TBTTestSource>(100, 400);
        keys->SetOutputCount(6);
        component = Place<TBTBrowser>("TBTBrowser", 1000, 100);
        ASSERT_NE(component, nullptr);
        t.Connect(url, 0, component, 0);
        for (Integer i = 1; i < 6; ++i)
            t.Connect(keys, i, component, i);
        keys->Values.assign(6, 5);
        element = std::make_unique<TFP_Browser>();
        element->HomeURL = "http://127.0.0.1/home";
        element->setParent(&panel);
        component->SetPanelElement(element.get());
        control = browsers.Last;
        ASSERT_NE(control, nullptr);
        browsers.Actions.clear();
        component->ResetForStart();
    }
    void TearDown() override
    {
        ElementComponentTest::TearDown();
        element.reset();
    }
    // One step, then the worker's request delivered.
    TLog Step()
    {
        browsers.Actions.clear();
        t.CalculateAll();
        Deliver();
        return browsers.Actions;
    }
    void Deliver()
    {
        QElapsedTimer waited;
        waited.start();
        while (component->Worker() && !component->Worker()->Ended() && waited.elapsed() < 10000)
            QThread::yieldCurrentThread();
        QCoreApplication::processEvents();
    }
    bool Busy() const { return component->Outputs[0].Value > 2.5L; }
    // Sets the edge inputs (|RFR, |NAV, |FWD, |BCK, |HME) to these levels.
    void Keys(std::initializer_list<Extended> levels)
    {
        std::size_t i = 1;
        for (Extended level : levels)
            keys->Values[i++] = level;
    }

    TFakeBrowserScope browsers;
    QWidget panel;
    TBTTestTextSource* url = nullptr;
    TBTTestSource* keys = nullptr;
    TBTBrowser* component = nullptr;
    std::unique_ptr<TFP_Browser> element;
    QPointer<TFakeWebBrowser> control;
};

TEST_F(BrowserComponent, IdentityAndPins)
{
    EXPECT_EQ(component->GetTypeName(), "Browser");
    EXPECT_EQ(component->Designator, "www");
    EXPECT_EQ(component->HelpContext, 18088);
    const char* const inputs[] = {"$URL", "|RFR", "|NAV", "|FWD", "|BCK", "|HME"};
    for (Integer i = 0; i < 6; ++i)
        EXPECT_EQ(component->Inputs[i].Name, inputs[i]);
    const char* const outputs[] = {"/BSY", "$NME", "$URL"};
    for (Integer i = 0; i < 3; ++i)
        EXPECT_EQ(component->Outputs[i].Name, outputs[i]);
}

// An element read from a file opens its stored address when the run starts.
TEST_F(BrowserComponent, TheRunsStartOpensTheAddressAFileNamed)
{
    element->CurrentURL = "http://127.0.0.1/stored.html";
    TMemoryStream stream;
    {
        TWriter writer(stream);
        element->WriteData(stream, writer);
    }
    TMemoryStream in(stream.Bytes());
    browsers.Visited.clear();
    {
        TReader reader(in);
        element->ReadData(in, reader, 255);
    }
    EXPECT_EQ(browsers.Visited, TLog{});
    component->ResetForStart();
    EXPECT_EQ(browsers.Visited, TLog{"http://127.0.0.1/stored.html"});
}

TEST_F(BrowserComponent, NewUrlTextIsRequestedOnceAndAnEmptyOneHoldsTheStep)
{
    EXPECT_EQ(Step(), TLog{});
    EXPECT_FALSE(Busy());
    url->Texts[0] = "http://127.0.0.1/a";
    EXPECT_EQ(Step(), TLog{"NAV http://127.0.0.1/a"});
    EXPECT_EQ(Step(), TLog{});
    EXPECT_EQ(Step(), TLog{});
    // Emptied: no request, and the edge inputs wait while it stays empty.
    url->Texts[0] = "";
    Keys({0, 5, 5, 5, 5});
    EXPECT_EQ(Step(), TLog{});
    EXPECT_EQ(Step(), TLog{});
    // The same text again is no new text.
    url->Texts[0] = "http://127.0.0.1/a";
    EXPECT_EQ(Step(), TLog{"RFR"});
    // A new run takes the text as new.
    component->ResetForStart();
    component->ResetForStart();
    EXPECT_EQ(Step(), TLog{"NAV http://127.0.0.1/a"});
}

TEST_F(BrowserComponent, BusyControlReportsAddressAndTitle)
{
    control->Navigate("http://127.0.0.1/untitled");
    control->IsBusy = true;
    url->Texts[0] = "http://127.0.0.1/ignored";
    EXPECT_EQ(Step(), TLog{});
    EXPECT_TRUE(Busy());
    EXPECT_EQ(component->Outputs[2].Text, "http://127.0.0.1/untitled");
    EXPECT_EQ(component->Outputs[1].Text, "http://127.0.0.1/untitled");
    EXPECT_EQ(element->CurrentURL, "http://127.0.0.1/untitled");
    control->Title = "Dashboard";
    Step();
    EXPECT_EQ(component->Outputs[1].Text, "Dashboard");
    control->IsBusy = false;
    EXPECT_EQ(Step(), TLog{"NAV http://127.0.0.1/ignored"});
    EXPECT_FALSE(Busy());
}

TEST_F(BrowserComponent, ControlPinsActOneAStepInTheirOrder)
{
    url->Texts[0] = "http://127.0.0.1/a";
    Step();
    // The edge inputs are examined from the next step on: high is kept.
    Step();
    // All four fall together: refresh, navigate, forward, back, one a step.
    Keys({0, 0, 0, 0, 5});
    EXPECT_EQ(Step(), TLog{"RFR"});
    EXPECT_TRUE(Busy());
    EXPECT_EQ(Step(), TLog{"NAV http://127.0.0.1/a"});
    // A page to go forward to.
    control->GoBack();
    EXPECT_EQ(Step(), TLog{"FWD"});
    EXPECT_EQ(Step(), TLog{"BCK"});
    EXPECT_EQ(Step(), TLog{});
    EXPECT_FALSE(Busy());
    // A history step without a page fails inside the control: dropped, and
    // not tried again while the pin stays low.
    Keys({5, 5, 5, 5, 5});
    Step();
    Keys({5, 5, 0, 5, 5});
    EXPECT_EQ(Step(), TLog{"FWD"});
    Keys({5, 5, 5, 5, 5});
    Step();
    Keys({5, 5, 0, 5, 5});
    EXPECT_EQ(Step(), TLog{});
    EXPECT_EQ(Step(), TLog{});
}

TEST_F(BrowserComponent, HomeFallsBeforeTheOthers)
{
    url->Texts[0] = "http://127.0.0.1/a";
    Step();
    Step();
    Keys({0, 5, 5, 5, 0});
    // Home is asked for and the step goes on to refresh.
    EXPECT_EQ(Step(), (TLog{"RFR", "NAV http://127.0.0.1/home"}));
    EXPECT_TRUE(Busy());
}

TEST_F(BrowserComponent, WorkersEndBeforeWhatTheyServeGoes)
{
    // Requests in quick succession, each on a new worker, the last one freed
    // with the component while it may still run; the control freed with
    // requests on their way.
    for (int i = 0; i < 20; ++i)
        component->StartNavigation("http://127.0.0.1/" + std::to_string(i));
    component->ResetForStart();
    EXPECT_EQ(component->Worker(), nullptr);
    for (int i = 0; i < 20; ++i)
        component->StartNavigation("http://127.0.0.1/x" + std::to_string(i));
    element->setParent(nullptr);
    EXPECT_EQ(control, nullptr);
    QCoreApplication::processEvents();
    component->ResetForStart();
    EXPECT_EQ(component->Worker(), nullptr);
}

TEST_F(BrowserComponent, RequestsArriveInOrder)
{
    for (int i = 0; i < 10; ++i)
        component->StartNavigation("http://127.0.0.1/" + std::to_string(i));
    Deliver();
    QCoreApplication::processEvents();
    ASSERT_EQ(browsers.Actions.size(), 10u);
    EXPECT_EQ(browsers.Actions.back(), "NAV http://127.0.0.1/9");
    EXPECT_EQ(control->LocationURL(), "http://127.0.0.1/9");
}

} // namespace

#include "panel/instruments/BT_Browser.h"

#include "panel/instruments/BT_Projektor.h"
#include "platform/QueuedCall.h"
#include "platform/WebBrowser.h"

#include <QCoreApplication>
#include <QPointer>

#include <exception>

#include <sys/resource.h>
#include <unistd.h>

namespace {

const TComponentRow BrowserRowTable[] = {
    {.Class = RowClass<TBTBrowser>("TBTBrowser"),
     .TypeName = {"Browser", "Browser", "Browser"},
     .Designator = "www",
     .HelpContext = 18088,
     .Inputs = {.Count = 6, .Names = "$URL,|RFR,|NAV,|FWD,|BCK,|HME"},
     .Outputs = {.Count = 3, .Names = "/BSY,$NME,$URL"},
     .ElementClass = "TFP_Browser"},
};

constexpr Integer UrlInput = 0, RefreshInput = 1, NavigateInput = 2, ForwardInput = 3, BackInput = 4,
                  HomeInput = 5;
constexpr Integer BusyOutput = 0, NameOutput = 1, UrlOutput = 2;

} // namespace

TRowList BrowserRows()
{
    return RowList(BrowserRowTable);
}

// ---- Worker

TNavigateThread::TNavigateThread(std::function<void()> request)
{
    thread_ = std::thread([this, request = std::move(request)]() mutable {
        // The lowest priority of a normal thread.
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
        if (!terminated_.load(std::memory_order_acquire) && QCoreApplication::instance())
            PostQueuedCall(QCoreApplication::instance(), std::move(request));
        ended_.store(true, std::memory_order_release);
    });
}

TNavigateThread::~TNavigateThread()
{
    thread_.join();
}

// ---- Component

TBTBrowser::~TBTBrowser()
{
    EndWorker();
}

void TBTBrowser::EndWorker()
{
    if (!worker_)
        return;
    if (!worker_->Ended())
        worker_->Terminate();
    worker_.reset();
}

void TBTBrowser::StartNavigation(const AnsiString& url)
{
    TFP_Browser* element = Element();
    QPointer<TWebBrowser> browser = element ? element->Browser() : nullptr;
    // The request reaches the control only while it still exists.
    auto request = [browser, url] {
        if (!browser)
            return;
        try {
            browser->NavigateUncached(url);
        } catch (const std::exception&) {
            // An address the control cannot open is the control's business.
        }
    };
    // One worker at a time: the one held before hands its request over
    // first (freeing it waits for its thread), so requests keep their order.
    worker_.reset();
    worker_ = std::make_unique<TNavigateThread>(std::move(request));
}

void TBTBrowser::ResetForStart()
{
    LastURL.clear();
    EndWorker();
    // The start is the user's act that opens the address a file named.
    if (TFP_Browser* element = Element())
        element->OpenStoredAddress();
}

void TBTBrowser::Calculate()
{
    // Any failure of the control in the step is dropped: the pin that acted
    // has its level kept, so the action is not repeated.
    try {
        Step();
    } catch (const std::exception&) {
    }
}

void TBTBrowser::Step()
{
    TFP_Browser* element = Element();
    TWebBrowser* browser = element ? element->Browser() : nullptr;
    if (!browser)
        return;
    if (browser->Busy()) {
        const AnsiString url = browser->LocationURL();
        if (!url.empty()) {
            SetOutputString(UrlOutput, url);
            const AnsiString name = browser->LocationName();
            SetOutputString(NameOutput, name.empty() ? url : name);
            element->CurrentURL = url;
        }
        SetOutputLogic(BusyOutput, true);
        return;
    }
    const AnsiString u = InputString(UrlInput);
    SetOutputLogic(BusyOutput, false);
    if (worker_) {
        if (!worker_->Ended())
            return;
        worker_.reset();
    }
    if (u != LastURL) {
        if (u.empty())
            return;
        StartNavigation(u);
        LastURL = u;
        return;
    }
    const bool home = InputLogic(HomeInput);
    if (home != LastHome) {
        LastHome = home;
        if (!home) {
            SetOutputLogic(BusyOutput, true);
            StartNavigation(element->HomeURL);
        }
    }
    // The first control pin that fell acts; the ones after it wait for a
    // later step.
    struct TEdgePin {
        Integer Input;
        bool& Kept;
    };
    const TEdgePin pins[] = {{RefreshInput, LastRefresh}, {NavigateInput, LastNavigate}, {ForwardInput, LastForward},
                         {BackInput, LastBack}};
    for (const TEdgePin& pin : pins) {
        const bool level = InputLogic(pin.Input);
        if (level == pin.Kept)
            continue;
        pin.Kept = level;
        if (level)
            continue;
        switch (pin.Input) {
        case RefreshInput:
            SetOutputLogic(BusyOutput, true);
            browser->Refresh();
            return;
        case NavigateInput:
            if (u.empty())
                return;
            SetOutputLogic(BusyOutput, true);
            StartNavigation(u);
            return;
        case ForwardInput:
            SetOutputLogic(BusyOutput, true);
            browser->GoForward();
            return;
        default:
            SetOutputLogic(BusyOutput, true);
            browser->GoBack();
            return;
        }
    }
}

void TBTBrowser::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    DrawPagesSymbol(canvas, *this);
}

// The web browser component: a new text on $URL, or a falling edge on |RFR,
// |NAV, |FWD, |BCK or |HME, asks the browser element's control for a page or
// a history step; while the control loads, $URL and $NME report the page's
// address and title and /BSY is high. Page requests go out from a worker
// thread of the lowest priority, so the step never waits for a page.
#pragma once

#include "engine/BTFront.h"
#include "panel/instruments/FP_Browser.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// One page request: the worker hands it to the thread of the browser
// control and then sets its ended flag; one asked to end before it did so
// drops the request. Freeing it waits for its thread.
class TNavigateThread {
public:
    // request runs on the main thread; it is made there and only carried.
    explicit TNavigateThread(std::function<void()> request);
    ~TNavigateThread();
    TNavigateThread(const TNavigateThread&) = delete;
    TNavigateThread& operator=(const TNavigateThread&) = delete;

    bool Ended() const { return ended_.load(std::memory_order_acquire); }
    void Terminate() { terminated_.store(true, std::memory_order_release); }

private:
    std::atomic<bool> ended_{false};
    std::atomic<bool> terminated_{false};
    std::thread thread_;
};

class TBTBrowser : public TElementBT<TFP_Browser> {
public:
    using TElementBT::TElementBT;
    ~TBTBrowser() override;

    AnsiString LastURL;   // the $URL text taken last
    // The kept levels of |RFR, |NAV, |FWD, |BCK and |HME.
    bool LastRefresh = false, LastNavigate = false, LastForward = false, LastBack = false, LastHome = false;

    const TNavigateThread* Worker() const { return worker_.get(); }
    // A page request for the address on a new worker (replacing the one held).
    void StartNavigation(const AnsiString& url);

    void Draw(TCanvas& canvas) override;
    void Calculate() override;
    void ResetForStart() override;

private:
    void Step();
    void EndWorker();

    std::unique_ptr<TNavigateThread> worker_;
};

// TBTBrowser.
TRowList BrowserRows();

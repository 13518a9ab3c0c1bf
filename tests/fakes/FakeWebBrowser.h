// The browser control of the tests: records every address it is sent to in a
// log that outlives the control (its window frees it), keeps a history for
// the back and forward steps, and is busy or idle as the test says.
#pragma once

#include "platform/WebBrowser.h"

#include <QPointer>

#include <stdexcept>
#include <vector>

class TFakeWebBrowser : public TWebBrowser {
public:
    TFakeWebBrowser(QWidget* parent, std::vector<AnsiString>& log, std::vector<AnsiString>& actions)
        : TWebBrowser(parent), log_(log), actions_(actions)
    {
    }
    void Navigate(const AnsiString& url) override
    {
        log_.push_back(url);
        Visit(url);
    }
    void NavigateUncached(const AnsiString& url) override
    {
        log_.push_back(url);
        actions_.push_back("NAV " + url);
        Visit(url);
    }
    AnsiString LocationURL() const override { return at_ < 0 ? AnsiString() : history_[std::size_t(at_)]; }
    AnsiString LocationName() const override { return Title; }
    bool Busy() const override { return IsBusy; }
    void Refresh() override { actions_.push_back("RFR"); }
    void GoBack() override
    {
        if (at_ <= 0)
            throw std::runtime_error("no page to go back to");
        --at_;
        actions_.push_back("BCK");
    }
    void GoForward() override
    {
        if (at_ + 1 >= Integer(history_.size()))
            throw std::runtime_error("no page to go forward to");
        ++at_;
        actions_.push_back("FWD");
    }
    void SetSilent(bool silent) override { Silent = silent; }

    bool IsBusy = false;
    bool Silent = false;
    AnsiString Title;

private:
    void Visit(const AnsiString& url)
    {
        history_.resize(std::size_t(at_ + 1));
        history_.push_back(url);
        ++at_;
    }

    std::vector<AnsiString>& log_;
    std::vector<AnsiString>& actions_;
    std::vector<AnsiString> history_;
    Integer at_ = -1;
};

// Installs the fake browser for its lifetime; Visited holds the addresses
// every browser made meanwhile was sent to, Actions the uncached requests
// ("NAV " and the address) and the history and refresh commands ("RFR",
// "FWD", "BCK") in order, Made how many were made, Last the newest.
class TFakeBrowserScope {
public:
    TFakeBrowserScope()
    {
        SetWebBrowserFactory([this](QWidget* parent) {
            ++Made;
            auto* browser = new TFakeWebBrowser(parent, Visited, Actions);
            Last = browser;
            return browser;
        });
    }
    ~TFakeBrowserScope() { SetWebBrowserFactory({}); }
    TFakeBrowserScope(const TFakeBrowserScope&) = delete;
    TFakeBrowserScope& operator=(const TFakeBrowserScope&) = delete;
    std::vector<AnsiString> Visited;
    std::vector<AnsiString> Actions;
    int Made = 0;
    QPointer<TFakeWebBrowser> Last;
};

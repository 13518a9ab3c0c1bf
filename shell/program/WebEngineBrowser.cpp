/*
 * Puts a Qt web engine view behind the platform's TWebBrowser interface. InstallWebEngineBrowser
 * registers a factory, and each control it makes holds a view with a page whose script dialogs can
 * be silenced. Navigation goes through Address and Load into the view; the view's signals keep
 * busy_ current, while address and title are read from the view when asked.
 */
#include "shell/program/WebEngineBrowser.h"

#include "platform/AnsiText.h"
#include "platform/WebBrowser.h"

#include <QCoreApplication>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEngineHttpRequest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <stdexcept>

#include <unistd.h>

namespace {

// The engine's page with its script dialogs switched off while silent.
class TScriptDialogPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;
    bool Silent = false;

protected:
    void javaScriptAlert(const QUrl& origin, const QString& text) override
    {
        if (!Silent)
            QWebEnginePage::javaScriptAlert(origin, text);
    }
    // The engine asks through the same question whether a page may be left
    // ("beforeunload"): a silent page is always left, as nobody can answer.
    bool javaScriptConfirm(const QUrl& origin, const QString& text) override
    {
        if (!Silent)
            return QWebEnginePage::javaScriptConfirm(origin, text);
        // Recognised by its wording alone, so this text and its translation context must equal the
        // engine's own. Other questions get false, as if cancelled.
        return text == QCoreApplication::translate(
                           "QWebEnginePage",
                           "Are you sure you want to leave this page? Changes that you made may not be saved.");
    }
    bool javaScriptPrompt(const QUrl& origin, const QString& text, const QString& value, QString* result) override
    {
        // While silent the script sees a cancelled prompt, and result stays untouched.
        return !Silent && QWebEnginePage::javaScriptPrompt(origin, text, value, result);
    }
};

class TWebEngineBrowser : public TWebBrowser {
public:
    explicit TWebEngineBrowser(QWidget* parent)
        : TWebBrowser(parent), view_(new QWebEngineView(this)), page_(new TScriptDialogPage(view_))
    {
        view_->setPage(page_);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view_);
        // Passing this as context ends the connections with the control. The lambda for
        // loadFinished ignores its success flag, so a failed load clears busy_ too.
        connect(view_, &QWebEngineView::loadStarted, this, [this] { busy_ = true; });
        connect(view_, &QWebEngineView::loadFinished, this, [this] { busy_ = false; });
    }
    void Navigate(const AnsiString& url) override { Load(QWebEngineHttpRequest(Address(url))); }
    void NavigateUncached(const AnsiString& url) override
    {
        QWebEngineHttpRequest request(Address(url));
        request.setHeader("Cache-Control", "no-cache");
        request.setHeader("Pragma", "no-cache");
        Load(request);
    }
    AnsiString LocationURL() const override { return QStringToAnsi(view_->url().toString()); }
    AnsiString LocationName() const override
    {
        // The engine names a page without a title by its address.
        const QString title = view_->title();
        const QUrl url = view_->url();
        // The third spelling drops the scheme and the two slashes after it, leaving host and path.
        // A title equal to one of the three counts as none and gives an empty name.
        for (const QString& address : {url.toString(), url.toDisplayString(), url.toString(QUrl::RemoveScheme).mid(2)})
            if (title == address)
                return {};
        return QStringToAnsi(title);
    }
    bool Busy() const override { return busy_; }
    void SetSilent(bool silent) override { page_->Silent = silent; }
    void Refresh() override { view_->reload(); }
    void GoBack() override
    {
        // Without this test the call would quietly do nothing; callers have to expect the
        // exception.
        if (!view_->history()->canGoBack())
            throw std::runtime_error("no page to go back to");
        view_->back();
    }
    void GoForward() override
    {
        if (!view_->history()->canGoForward())
            throw std::runtime_error("no page to go forward to");
        view_->forward();
    }

private:
    // Accepts an address as a user types it and adds a missing scheme.
    static QUrl Address(const AnsiString& url) { return QUrl::fromUserInput(AnsiToQString(url)); }
    void Load(const QWebEngineHttpRequest& request) { view_->load(request); }

    // Must stay declared before page_: members are initialised in this order, and the page takes
    // the view as its parent.
    QWebEngineView* view_;
    TScriptDialogPage* page_;   // owned by the view
    bool busy_ = false;
};

}   // namespace

// A sandbox setting already present in the environment is left as it is.
void PrepareWebEngine()
{
    // The engine's sandbox refuses to run as root.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Qt heeds this attribute only if it is set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

// Creates no browser yet; it has to run before the first window that asks the factory for one.
void InstallWebEngineBrowser()
{
    SetWebBrowserFactory([](QWidget* parent) { return new TWebEngineBrowser(parent); });
}

// The web browser element: hosts the platform's browser control inside its
// frame. The control is made when the element gets its parent and opens the
// current address (the home address when there is none); the browser
// component keeps the current address up to date with the page shown, and
// the project stores it. An element made by a read (a project, a macro, a
// macro folder the palette reads, a paste or a placing) opens nothing, the
// home address included, before the user's act: the run's start or OK in
// its settings.
#pragma once

#include "panel/framework/FP_Element.h"
#include "platform/WebBrowser.h"

#include <QPointer>

class TFP_Browser : public TFP_Element {
    ZK_CLASS(TFP_Browser, TFP_Element)
public:
    static constexpr Integer MaxUrlLength = 200;

    TFP_Browser();
    ~TFP_Browser() override;

    AnsiString HomeURL;
    AnsiString CurrentURL;

    // The control; nullptr while the element has no parent or the program
    // has no browser.
    TWebBrowser* Browser() const { return browser_; }

    void Paint(TCanvas& canvas) override;
    void WriteData(TStream& stream, TWriter& writer) override;
    // Makes the control anew, with the address read, which it does not open.
    void ReadData(TStream& stream, TReader& reader, Byte version) override;
    // Opens the address read, at a run's start (once; later controls open
    // the current address as they are made).
    void OpenStoredAddress();
    // The home address; OK makes it the current one, which the control opens
    // when it is made next.
    Integer EditProperties() override;
    // A link to the current address, named by the page's title.
    void WriteHtmlBody(THtmlLines& lines) override;

protected:
    void changeEvent(QEvent* event) override;

private:
    // Frees the control and, with a parent, makes a new one that opens the
    // current address.
    void RebuildBrowser();

    QPointer<TWebBrowser> browser_;
    // The current address may be opened: false from reading it until the run starts.
    bool addressOpened_ = true;
};

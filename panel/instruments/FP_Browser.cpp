#include "panel/instruments/FP_Browser.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/Language.h"
#include "panel/instruments/BT_Browser.h"
#include "panel/framework/PanelGlobals.h"
#include "panel/instruments/MediaFrame.h"
#include "platform/NamedValues.h"
#include "platform/Stream.h"
#include "platform/WebBrowser.h"

#include <QEvent>

#include <algorithm>

TFP_Browser::TFP_Browser()
    : HomeURL(ByLanguage<AnsiString>("http://www.zentrika.example", "http://www.zentrika.example/UK",
                                     "http://www.zentrika.example/UK"))
{
    FollowPanel(*this);
    resize(200, 200);
    setMinimumSize(16, 16);
    SetHint("Browser");
}

TFP_Browser::~TFP_Browser()
{
    delete browser_.data();
}

void TFP_Browser::changeEvent(QEvent* event)
{
    TFP_Element::changeEvent(event);
    if (event->type() == QEvent::ParentChange)
        RebuildBrowser();
}

void TFP_Browser::RebuildBrowser()
{
    delete browser_.data();
    if (!parentWidget())
        return;
    if (CurrentURL.empty())
        CurrentURL = HomeURL;
    browser_ = CreateWebBrowser(this);
    if (!browser_)
        return;
    browser_->setObjectName("Browser");
    // A running panel has no one to answer a page's questions.
    browser_->SetSilent(true);
    const Integer f = FrameWidth();
    browser_->setGeometry(f, f, std::max(width() - 2 * f, 0), std::max(height() - 2 * f, 0));
    // While the panel is edited the container takes every click.
    browser_->setAttribute(Qt::WA_TransparentForMouseEvents, testAttribute(Qt::WA_TransparentForMouseEvents));
    browser_->show();
    // Made by a read, with the address read or none yet: nothing is opened,
    // not even the home address, until the run starts.
    if (ElementsFromStream)
        addressOpened_ = false;
    if (addressOpened_)
        browser_->Navigate(CurrentURL);
}

void TFP_Browser::OpenStoredAddress()
{
    if (addressOpened_)
        return;
    addressOpened_ = true;
    if (browser_)
        browser_->Navigate(CurrentURL);
}

void TFP_Browser::Paint(TCanvas& canvas)
{
    TFP_Element::Paint(canvas);
    PaintMediaFrame(canvas, *this, true);
}

void TFP_Browser::WriteData(TStream& stream, TWriter& writer)
{
    TFP_Element::WriteData(stream, writer);
    WriteNamedInteger(writer, "Width", width());
    WriteNamedInteger(writer, "Height", height());
    writer.WriteString(HomeURL);
    writer.WriteString(CurrentURL);
}

void TFP_Browser::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TFP_Element::ReadData(stream, reader, version);
    const Integer w = std::max(ReadExtent(reader), 16);
    const Integer h = std::max(ReadExtent(reader), 16);
    SetBounds(x(), y(), w, h);
    HomeURL = reader.ReadString();
    CurrentURL = reader.ReadString();
    // A stranger's file may name any address: reading is not running.
    addressOpened_ = false;
    RebuildBrowser();
}

Integer TFP_Browser::EditProperties()
{
    TDefault_Dlg& dlg = SettingsSheet(BrowserRows());
    dlg.Props->AddCaption("HOME");
    dlg.Props->AddEdit("URL", HomeURL, MaxUrlLength, 300);
    const Integer result = dlg.ShowModal();
    if (result == 1) {
        CurrentURL = HomeURL;
        // The user's own address.
        addressOpened_ = true;
    }
    return result;
}

void TFP_Browser::WriteHtmlBody(THtmlLines& lines)
{
    // Address and title come from the web: written as text, never as markup.
    const AnsiString title = browser_ ? browser_->LocationName() : AnsiString();
    lines.push_back("<A HREF=\"" + HtmlEscaped(CurrentURL) + "\">" + HtmlEscaped(title.empty() ? CurrentURL : title) +
                    "</A>");
}

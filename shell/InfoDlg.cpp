/*
 * Builds one small form that serves either as the modal about box or as the start-up picture. The
 * constructor lays out picture, address, link and button; ShowAsStartupPicture then cuts the form
 * down to the picture and sets SplashMode, which turns on the frame in paintEvent and turns off
 * the layout shift in FormShow. Both uses take their picture from TitlePictureFile through
 * LoadPicture. The about box lives only during its modal call, while the start-up picture lives
 * until CloseStartupPicture deletes it.
 */
#include "shell/InfoDlg.h"

#include "engine/Language.h"
#include "platform/AnsiText.h"
#include "platform/Paths.h"
#include "platform/Utf8Literal.h"
#include "shell/MainForm.h"
#include "ui/controls/UCLSimpleLabel.h"

#include <QApplication>

#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QUrl>

std::function<void(const QString&)> TInfoDlg::OpenPage = [](const QString& address) {
    QDesktopServices::openUrl(QUrl(address));
};

namespace {

constexpr int FormWidth = 288;
// How far FormShow moves the controls below the picture up: the address goes from 280 to 161.
constexpr int AboutShift = 119;
constexpr TColor SeeThroughColour = 4562043;   // 0x459C7B

}   // namespace

TInfoDlg::TInfoDlg(QWidget* parent) : TModalForm(parent)
{
    setObjectName("InfoDlg");
    setWindowTitle(QStringLiteral("Info"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    Titel = Place(new QLabel(this), "Titel", 14, 10, 260, 140);
    Titel->setScaledContents(false);
    L_Adresse = new QLabel(this);
    L_Adresse->setObjectName("L_Adresse");
    L_Adresse->setAlignment(Qt::AlignHCenter);
    L_Adresse->setText(QStringLiteral("Zentrika\n%1\n\nZentrika Messtechnik\nAm Prüffeld 7\n12345 Musterstadt\n")
                           .arg(QString::fromLatin1(ProgramVersionText)) +
                       QString::fromUtf8(ByLanguage("Telefon", "Phone", "Téléphone"_utf8)) +
                       QStringLiteral(" +49 1234 56789-0\ninfo@zentrika.example"));
    // The size must fit the text before the centring below reads width and height.
    L_Adresse->adjustSize();
    L_Adresse->move(0, 280);
    // The library's link label; the dialog's own click handler opens the page.
    WebLabel = new TUCLSimpleLabel(this);
    WebLabel->setObjectName("WebLabel");
    WebLabel->SetCaption("www.zentrika.example");
    QFont web(QStringLiteral("Tahoma"));
    web.setPixelSize(13);
    WebLabel->setFont(web);
    WebLabel->SetFontColor(clNavy);
    WebLabel->setCursor(Qt::PointingHandCursor);
    // Called after caption and font are set, as the centring below uses the resulting width.
    WebLabel->AdjustBounds();
    WebLabel->OnClick = [this](TPersistent*) { SB_HomepageClick(); };
    WebLabel->OnMouseEnter = [this](TPersistent*) { WebLabelMouseEnter(); };
    WebLabel->OnMouseExit = [this](TPersistent*) { WebLabelMouseExit(); };
    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    OKBtn->resize(75, 25);
    SetModalResult(OKBtn, mrOk);

    // Labels centred; the link 10 below the address, the button 34 below the link.
    L_Adresse->move((FormWidth - L_Adresse->width()) / 2, L_Adresse->y());
    WebLabel->move((FormWidth - WebLabel->width()) / 2, L_Adresse->y() + L_Adresse->height() + 10);
    OKBtn->move((FormWidth - OKBtn->width()) / 2, WebLabel->y() + 34);
    // The 65 are the button's height of 25 and 40 of space below it.
    setFixedSize(FormWidth, OKBtn->y() + 65);
}

// Call this before LoadPicture, which may resize Titel, and before showing, since changing window
// flags hides a visible window. The height is 10 + 140 + 1 = 151, which leaves address, link and
// button outside the form.
void TInfoDlg::ShowAsStartupPicture()
{
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    // From the designed picture, before any picture is loaded.
    setFixedSize(FormWidth, Titel->y() + Titel->height() + 1);
    QPalette colour = palette();
    colour.setColor(QPalette::Window, ColorToQColor(SeeThroughColour));
    setPalette(colour);
    // Everything outside the picture is see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    SplashMode = true;
}

void TInfoDlg::LoadPicture(const QString& fileName)
{
    QPixmap picture;
    if (!fileName.isEmpty() && (fileName.startsWith(':') || QFileInfo::exists(fileName)))
        picture.load(fileName);
    // A null picture clears the label but leaves its size, so the start-up frame still has its
    // place.
    Titel->setPixmap(picture);
    if (!picture.isNull())
        Titel->resize(picture.size());
}

void TInfoDlg::BeforeShow()
{
    FormShow();
}

// Closes the gap above the address once. Without shownOnce_ each further showing would move the
// controls up and shrink the form by another 119.
void TInfoDlg::FormShow()
{
    if (SplashMode || shownOnce_)
        return;
    shownOnce_ = true;
    for (QWidget* control : {static_cast<QWidget*>(L_Adresse), static_cast<QWidget*>(WebLabel), static_cast<QWidget*>(OKBtn)})
        control->move(control->x(), control->y() - AboutShift);
    setFixedSize(width(), height() - AboutShift);
}

void TInfoDlg::paintEvent(QPaintEvent* event)
{
    TModalForm::paintEvent(event);
    if (!SplashMode)
        return;
    // A one-pixel frame around the picture, so even a missing one shows where it belongs.
    QPainter painter(this);
    painter.setPen(QPen(ColorToQColor(FrameColour), 1));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline covers one pixel more than its rectangle each way, so the reduction by 1
    // keeps it within the label's bounds.
    painter.drawRect(Titel->geometry().adjusted(0, 0, -1, -1));
}

void TInfoDlg::keyPressEvent(QKeyEvent* event)
{
    // Only a plain Esc counts; with a modifier it goes to the base class. Returning keeps the base
    // class from handling the key as well.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        OKBtn->click();
        return;
    }
    TModalForm::keyPressEvent(event);
}

void TInfoDlg::SB_HomepageClick()
{
    // Index 0 opens the German page, 1 and 2 the English one; with any other index nothing opens.
    const char* page = LanguageIndex == 0 ? HomepageGerman : (LanguageIndex == 1 || LanguageIndex == 2) ? HomepageEnglish : nullptr;
    if (page && OpenPage)
        OpenPage(QString::fromLatin1(page));
}

void TInfoDlg::WebLabelMouseEnter()
{
    QFont font = WebLabel->font();
    font.setUnderline(true);
    WebLabel->setFont(font);
    WebLabel->update();
}

void TInfoDlg::WebLabelMouseExit()
{
    QFont font = WebLabel->font();
    font.setUnderline(false);
    WebLabel->setFont(font);
    WebLabel->update();
}

// Names are compared one by one so that "titel.bmp" also finds "TITEL.BMP" where the file system
// tells letter case apart. The fallback begins with ':', which LoadPicture accepts as a built-in
// resource.
QString TitlePictureFile(const char* fileName)
{
    const QDir folder(AnsiToQString(ProgramFolder()));
    for (const QString& name : folder.entryList(QDir::Files))
        if (name.compare(QString::fromLatin1(fileName), Qt::CaseInsensitive) == 0)
            return folder.filePath(name);
    return QStringLiteral(":/pictures/about/titel.svg");
}

void ShowAboutBox(TForm1& form)
{
    TInfoDlg dialog(&form);
    dialog.LoadPicture(TitlePictureFile("titel.bmp"));
    dialog.ShowModal();
}

TInfoDlg* ShowStartupPicture(TForm1& form)
{
    auto* picture = new TInfoDlg(&form);
    picture->setObjectName("StartupPicture");
    picture->ShowAsStartupPicture();
    picture->LoadPicture(TitlePictureFile("TITEL.BMP"));
    picture->show();
    // show() leaves painting to the event loop; repaint() paints at once, even while start-up
    // keeps that loop from running.
    picture->repaint();
    return picture;
}

// Deleting the picture also takes it off its parent form, so the form will not delete it again.
// The caller's pointer is invalid afterwards.
void CloseStartupPicture(TInfoDlg* picture)
{
    if (picture) {
        picture->close();
        delete picture;
    }
}

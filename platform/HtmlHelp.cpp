#include "platform/HtmlHelp.h"

#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/TextLanguage.h"
#include "platform/Utf8Literal.h"

#include <QEvent>
#include <QKeyEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QWhatsThis>
#include <QWidget>
#include <string>

namespace {

bool helpMissing = false;

std::function<bool(const QUrl&)>& Browser()
{
    static std::function<bool(const QUrl&)> browser;
    return browser;
}

// The desktop's opener, which hands a page to the user's browser.
const QString DesktopOpener = QStringLiteral("xdg-open");

// A help key that shows nothing must say why, or it would seem to do nothing:
// no opener at all, or an opener that found no browser (its exit status).
void ReportNoBrowser(const QString& path, int openerStatus = 0)
{
    const std::string text =
        openerStatus == 0
            ? PlatformText<std::string>(
                  "Die Hilfeseite kann nicht angezeigt werden: es ist kein Programm zum Öffnen von Web-Seiten "
                  "eingerichtet (xdg-open aus dem Paket xdg-utils).\n\nDie Seite: "_utf8,
                  "The help page cannot be shown: no program to open web pages is set up (xdg-open of the package "
                  "xdg-utils).\n\nThe page: ",
                  "La page d'aide ne peut pas être affichée : aucun programme pour ouvrir des pages web n'est "
                  "installé (xdg-open du paquet xdg-utils).\n\nLa page : "_utf8)
            : PlatformText<std::string>(
                  "Die Hilfeseite kann nicht angezeigt werden: xdg-open hat kein Programm gefunden, das sie öffnet "
                  "(Rückgabewert %1). Bitte einen Web-Browser einrichten.\n\nDie Seite: "_utf8,
                  "The help page cannot be shown: xdg-open found no program to open it (exit status %1). Please "
                  "set up a web browser.\n\nThe page: ",
                  "La page d'aide ne peut pas être affichée : xdg-open n'a trouvé aucun programme pour l'ouvrir "
                  "(code de retour %1). Veuillez installer un navigateur web.\n\nLa page : "_utf8);
    const std::string caption = PlatformText<std::string>("Hilfe", "Help", "Aide");
    QString shown = QString::fromUtf8(text);
    if (openerStatus != 0)
        shown = shown.arg(openerStatus);
    MessageBox(QStringToAnsi(shown + path),
               QStringToAnsi(QString::fromUtf8(caption)), MB_OK | MB_ICONWARNING);
}

// Hands the file to the desktop's opener and reports when it cannot show it.
// The opener ends after handing the page on, so its exit status says whether
// a browser took it; the report comes when it has ended. False when there
// is no opener to hand it to (reported at once).
bool OpenInBrowser(const QString& path)
{
    const QString opener = QStandardPaths::findExecutable(DesktopOpener);
    if (opener.isEmpty()) {
        ReportNoBrowser(path);
        return false;
    }
    // No parent: the program's end must not end a browser the opener waits on.
    auto* process = new QProcess;
    process->setProgram(opener);
    process->setArguments({path});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, [process, path](int status, QProcess::ExitStatus how) {
        process->deleteLater();
        if (how != QProcess::NormalExit || status != 0)
            ReportNoBrowser(path, how == QProcess::NormalExit ? status : -1);
    });
    QObject::connect(process, &QProcess::errorOccurred, [process, path](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        ReportNoBrowser(path);
    });
    process->start();
    return true;
}

Integer ShowHelpPage(void*, const AnsiString& fileName, Cardinal command, std::uintptr_t data)
{
    AnsiString page;
    if (command == HH_DISPLAY_TOPIC)
        page = "index.html";
    else if (command == HH_HELP_CONTEXT)
        page = std::to_string(data) + ".html";
    else
        return 0;
    const AnsiString path = HelpPageFile(ExtractFilePath(fileName), page);
    if (path.empty())
        return 0;
    if (!Browser())
        return OpenInBrowser(QtFileName(path)) ? 1 : 0;
    if (!Browser()(QUrl::fromLocalFile(QtFileName(path)))) {
        ReportNoBrowser(QtFileName(path));
        return 0;
    }
    return 1;
}

THelpOpener& HelpOpener()
{
    static THelpOpener opener;
    return opener;
}

} // namespace

AnsiString HelpPageFile(const AnsiString& folder, const AnsiString& page)
{
    static const char* const languages[3] = {"de/", "en/", "fr/"};
    for (const AnsiString& candidate :
         {folder + "help/" + languages[TextLanguage()] + page, folder + "help/" + page}) {
        const AnsiString path = ResolvePath(candidate);
        if (FileExists(path))
            return path;
    }
    return AnsiString();
}

THtmlHelpProc LoadHtmlHelpProc()
{
    return helpMissing ? nullptr : &ShowHelpPage;
}

void SetHtmlHelpMissingForTest(bool missing)
{
    helpMissing = missing;
}

void SetHtmlHelpBrowser(std::function<bool(const QUrl&)> browser)
{
    Browser() = std::move(browser);
}

void SetHelpOpener(THelpOpener opener)
{
    HelpOpener() = std::move(opener);
}

bool ShowHelpOnRequest(const QWidget& dialog, QEvent* event, Integer context)
{
    if (context == 0 || !(dialog.windowFlags() & Qt::WindowContextHelpButtonHint))
        return false;
    if (event->type() == QEvent::EnterWhatsThisMode) {
        QWhatsThis::leaveWhatsThisMode();
    } else if (event->type() == QEvent::ShortcutOverride) {
        // F1 is the dialog's, whatever control has the focus (a control may
        // take every key it is given): the question whether a key is a
        // shortcut comes up from the focused control before the key itself.
        auto& key = static_cast<QKeyEvent&>(*event);
        if (key.key() != Qt::Key_F1 || key.modifiers() != Qt::NoModifier)
            return false;
        key.accept();
    } else {
        return false;
    }
    ShowHelpTopic(context);
    return true;
}

void ShowHelpTopic(Integer context)
{
    const AnsiString page = HelpPageFile(ProgramFolder(), std::to_string(context) + ".html");
    if (page.empty())
        return;
    ShowHelpFile(page);
}

void ShowHelpFile(const AnsiString& fileName)
{
    const QString path = QtFileName(fileName);
    if (HelpOpener())
        HelpOpener()(QUrl::fromLocalFile(path));
    else
        OpenInBrowser(path);
}

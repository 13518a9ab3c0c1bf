// The front-panel window's link to the web-server add-on: when it runs (the
// web mode), the pages it builds for the add-on and what it does with the
// add-on's requests. Everything here runs on the main thread; the link's
// worker only moves lines (WebThread.h).
#include "panel/framework/Frontplatte.h"

#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "engine/Publics.h"
#include "panel/framework/FP_Element.h"
#include "panel/framework/FrontplatteGlobals.h"
#include "panel/framework/PanelGlobals.h"
#include "panel/framework/WebTexts.h"
#include "panel/framework/WebThread.h"
#include "platform/AnsiText.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/SafeSave.h"
#include "platform/ShellExecute.h"
#include "platform/NamedFile.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QTabBar>

#include <algorithm>
#include <cerrno>
#include <map>
#include <utility>

#include <fcntl.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The add-on's start file in its shared data folder.
constexpr const char* WebAddOnShortcutName = "ZentrikaWebServer.desktop";
// The add-on paths the user confirmed, one value each.
constexpr const char* ConfirmedAddOnsKey = "Software\\Zentrika\\WebServer\\Confirmed";

// The help copies this program's panels made, as made, with how many panels
// publish each: a project opened again links before its old panel goes, and
// the copy stays until the last of them closes. Main thread only.
struct THelpCopyUsers {
    dev_t Device = 0;
    ino_t Inode = 0;
    int Panels = 0;
};
std::map<AnsiString, THelpCopyUsers>& HelpCopies()
{
    static std::map<AnsiString, THelpCopyUsers> copies;
    return copies;
}

bool IsSameFile(const AnsiString& path, dev_t device, ino_t inode)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(QtFileName(path)).constData(), &status) == 0 && status.st_dev == device &&
           status.st_ino == inode;
}

} // namespace

void TFrontplatte::SetWebMode(Integer mode)
{
    WebModeValue = mode;
    // Publishing switched off forgets the add-on: switched on again, it
    // starts at once.
    if (mode == 0)
        webAddOn_ = {};
    // A mode outside the list (a damaged or newer project) is kept as it is
    // stored and publishes nothing, never "always".
    if (PublishesNow())
        StartWebLink();
    else
        StopWebLink();
}

bool TFrontplatte::Publishes() const
{
    return WebModeValue == 1 || WebModeValue == 2;
}

bool TFrontplatte::PublishesNow() const
{
    return WebModeValue == 2 || (WebModeValue == 1 && RunMode);
}

bool TFrontplatte::WebServerRunning() const
{
    return WebThread && WebThread->Connected();
}

void TFrontplatte::StartWebLink()
{
    try {
        // Whoever asks (the board's edits, the timer): "only while running"
        // connects no edited panel.
        if (!PublishesNow() || WebServerRunning())
            return;
        StopWebLink();
        const int socket = ConnectWebPort(WebLinkPort);
        if (socket >= 0) {
            WebThread = std::make_unique<TWebThread>(
                socket, WebLinkPort, this, [this](const TWebRequest& request) { return AnswerWebRequest(request); });
            webAddOn_ = {};
            ArmWebFileReport();
            return;
        }
        // Nothing takes the connection: the add-on does not run (there is
        // no window of its class to look for here). The main window's
        // 10-second timer connects later.
        StartWebAddOn();
    } catch (...) {
        // The add-on is optional: the next timer tick tries again.
    }
}

void TFrontplatte::StartWebAddOn()
{
    const Cardinal now = GetTickCount();
    if (webAddOn_.Started) {
        // An add-on takes its time to come up; started again meanwhile, it
        // would run twice.
        if (now - webAddOn_.StartTick < WebAddOnStartWindowMs)
            return;
        webAddOn_.State = TWebAddOnState::NotAnswering;
    }
    if (const AnsiString shortcut = AddOnDataFolder() + WebAddOnShortcutName; FileExists(shortcut))
        WebServerPath = shortcut;
    // An empty path is no add-on either: projects stored without one find
    // the installed add-on.
    if (WebServerPath.empty() || !FileExists(WebServerPath)) {
        if (const AnsiString installed = DefaultWebServerPath(); FileExists(installed)) {
            WebServerPath = installed;
        } else {
            webAddOn_ = {.State = TWebAddOnState::NotFound};
            return;
        }
    }
    // The stored name stays as the project has it.
    const AnsiString program = WebAddOnToStart();
    if (!FileExists(program)) {
        webAddOn_ = {.State = TWebAddOnState::NotFound};
        return;
    }
    webAddOn_.Started = true;
    webAddOn_.StartTick = now;
    // The add-on this program starts ends after it once no program is linked
    // to it any more: nobody is left with a server they never started.
    ShellExecute({.Verb = "open",
                  .File = program,
                  .Parameters = "--owner " + std::to_string(::getpid()),
                  .Directory = {},
                  .ShowCommand = SW_SHOWNORMAL});
}

AnsiString TFrontplatte::WebAddOnToStart()
{
    return UnconfirmedWebServerPath().empty() ? WebServerPath : DefaultWebServerPath();
}

AnsiString TFrontplatte::UnconfirmedWebServerPath()
{
    // A missing program is never started either (the installed one is).
    if (WebServerPath.empty() || !FileExists(WebServerPath) || WebServerPath == DefaultWebServerPath() ||
        WebServerPath == AddOnDataFolder() + WebAddOnShortcutName)
        return {};
    TRegIniFile confirmed(HKEY_CURRENT_USER, true, ConfirmedAddOnsKey);
    for (const AnsiString& ident : confirmed.ReadSection({}))
        if (confirmed.ReadString({}, ident, {}) == WebServerPath)
            return {};
    return WebServerPath;
}

void TFrontplatte::ConfirmWebServerPath()
{
    if (UnconfirmedWebServerPath().empty())
        return;
    TRegIniFile confirmed(HKEY_CURRENT_USER, false, ConfirmedAddOnsKey);
    confirmed.WriteString({}, std::to_string(confirmed.ReadSection({}).size() + 1), WebServerPath);
}

AnsiString TFrontplatte::WebAddOnNotice() const
{
    // Another program on the link, or one still to prove itself: as far
    // as the user can tell, the add-on does not answer, from the start of
    // the wait on.
    const TWebAddOnState state = WebThread && !WebThread->Proven() ? TWebAddOnState::NotAnswering : webAddOn_.State;
    switch (state) {
    case TWebAddOnState::NotFound:
        return ByLanguage<const char*>("Add-on nicht gefunden", "Add-on not found", "Module introuvable");
    case TWebAddOnState::NotAnswering:
        return ByLanguage<const char*>("Add-on antwortet nicht", "Add-on does not answer",
                                       "Le module ne répond pas"_ansi);
    case TWebAddOnState::Fine: break;
    }
    return {};
}

AnsiString TFrontplatte::WebAddress() const
{
    // The settings of the add-on that runs, never those beside a program
    // the project names and this user has not confirmed.
    const AnsiString started = WebAddOnToStart();
    const AnsiString program = !started.empty() && FileExists(started) ? started : DefaultWebServerPath();
    TIniFile settings(ExtractFilePath(program) + WebAddOnSettingsName);
    AnsiString host = settings.ReadString("Server", "Address", "127.0.0.1");
    // An add-on that listens on every address is reached here on this
    // machine's own.
    if (host == "0.0.0.0" || host == "::")
        host = "127.0.0.1";
    else if (host.find(':') != AnsiString::npos)
        host = "[" + host + "]";
    return "http://" + host + ":" + std::to_string(settings.ReadInteger("Server", "Port", 8080)) + "/";
}

void TFrontplatte::StopWebLink()
{
    try {
        if (WebThread)
            WebThread->Stop();
        WebThread.reset();
    } catch (...) {
    }
}

std::vector<AnsiString> TFrontplatte::AnswerWebRequest(const TWebRequest& request)
{
    std::vector<AnsiString> lines;
    switch (request.Kind) {
    case TWebRequest::Name:
        WebBaseFolder = request.First;
        WebActionKey = request.Second;
        lines = {WindowCaption(), std::to_string(WebClientNumber)};
        break;
    case TWebRequest::ClientNumber:
        if (const std::optional<Integer> number = WebNumber(request.First))
            WebClientNumber = *number;
        WriteWebIcon();
        if (ShowHelpBtn)
            CopyHelpForWeb();
        break;
    case TWebRequest::Page:
        // A page number that is no number answers an empty page: the add-on
        // still gets its line count.
        if (const std::optional<Integer> page = WebNumber(request.First)) {
            if (request.Second.empty())
                TWebThread::AddHtmlHead(lines, request.AfterAction, WebRefreshSeconds);
            BuildWebPage(*page, request.Second, lines);
        }
        break;
    case TWebRequest::Action:
        // Codes are bytes; anything else is no action of an element.
        if (const std::optional<Integer> code = WebNumber(request.Second); code && *code >= 0 && *code <= 255) {
            RefreshWebNames();
            Root->DispatchWebAction(request.First, static_cast<Byte>(*code));
        }
        break;
    case TWebRequest::ShutDown:
        StopWebLink();
        break;
    }
    return lines;
}

void TFrontplatte::WriteWebIcon()
{
    const AnsiString path = WebTempFilePath(std::to_string(WebClientNumber) + ".JPG");
    if (path.empty())
        return;
    // The window's icon falls back to the program's.
    const QIcon icon = windowIcon();
    const QList<QSize> sizes = icon.availableSizes();
    const QSize size = sizes.isEmpty() ? QSize(32, 32) : sizes.first();
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        icon.paint(&painter, image.rect());
    }
    SaveWebJpeg(image, path);
}

AnsiString TFrontplatte::PublishedHelpFile() const
{
    if (!ShowHelpBtn || HelpFile.empty() || ProjectFolder.empty())
        return {};
    const AnsiString name = ExtractFileName(UnixPathName(HelpFile));
    if (!IsHelpDocumentName(name))
        return {};
    const QFileInfo project(QtFileName(ProjectFolder));
    const QString projectFolder = project.canonicalFilePath();
    if (projectFolder.isEmpty())
        return {};
    // The program's folder holds the program's own files and the user's
    // last run ("Backup.prj"): nothing of it is published, but for a
    // compiled program, whose project's folder it is (the compile put the
    // help file beside it).
    const bool programsFolder = projectFolder == QFileInfo(QtFileName(ProgramFolder())).canonicalFilePath();
    if (programsFolder && !RunOnlyMode)
        return {};
    // The file the project names, in the project's folder; a compiled
    // program's by its name there.
    if (!RunOnlyMode) {
        const QFileInfo named(QDir(project.absoluteFilePath()).absoluteFilePath(QtFileName(HelpFile)));
        if (QFileInfo(named.absolutePath()).canonicalFilePath() != projectFolder)
            return {};
    }
    AnsiString folder = UnixPathName(ProjectFolder);
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const AnsiString help = folder + (folder == "/" ? "" : "/") + name;
    const QFileInfo file(QtFileName(help));
    return file.isFile() && !file.isSymLink() ? help : AnsiString();
}

bool TFrontplatte::IsHelpDocumentName(const AnsiString& name)
{
    // The help file dialog's types; a dot file is none, whatever it ends with.
    static const char* const types[] = {".HLP", ".CHM", ".TXT", ".RTF", ".DOC", ".WRI", ".HTM", ".HTML", ".PDF"};
    if (name.empty() || name.front() == '.')
        return false;
    const QString extension = QtFileName(ExtractFileExt(name)).toUpper();
    return std::any_of(std::begin(types), std::end(types),
                       [&](const char* type) { return extension == QLatin1String(type); });
}

void TFrontplatte::CopyHelpForWeb()
{
    // Every browser may read the copy: only a help document of the
    // project's own folder is published, and the dialog names it.
    const AnsiString help = PublishedHelpFile();
    if (help.empty())
        return;
    const AnsiString name = ExtractFileName(help);
    const AnsiString target = WebTempFilePath(name);
    if (target.empty())
        return;
    if (FileExists(target)) {
        // This program's copy, published by another of its panels, is this
        // panel's too.
        const auto known = HelpCopies().find(target);
        if (known != HelpCopies().end() && IsSameFile(target, known->second.Device, known->second.Inode) &&
            std::none_of(publishedHelp_.begin(), publishedHelp_.end(),
                         [&](const TPublishedCopy& copy) { return copy.Path == target; })) {
            ++known->second.Panels;
            publishedHelp_.push_back({target, known->second.Device, known->second.Inode});
        }
        return;
    }
    // Opened by its name in the project's folder, never through a link, and
    // read whole; then saved as the pictures are, the copy's mode no wider
    // than the help file's. A help file that cannot be read is named in the
    // reason.
    const QByteArray folderPath = QFile::encodeName(QtFileName(ProjectFolder));
    const QByteArray fileName = QFile::encodeName(QtFileName(name));
    const int folder = ::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int fd = folder < 0 ? -1 : ::openat(folder, fileName.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    int err = errno;
    if (folder >= 0)
        ::close(folder);
    QByteArray bytes;
    struct stat status {};
    if (fd >= 0) {
        if (::fstat(fd, &status) != 0)
            err = errno;
        else if (!S_ISREG(status.st_mode))
            err = ENODEV;
        else if (status.st_size > MaxDataFileBytes)
            err = EFBIG;
        else {
            QFile file;
            if (file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
                bytes = file.readAll();
            err = file.error() == QFileDevice::NoError && bytes.size() == status.st_size ? 0 : EIO;
        }
        ::close(fd);
    }
    if (fd < 0 || err != 0) {
        ReportWebFile(QtFileName(target), QtFileName(help) + QStringLiteral(": ") + SystemReason(err));
        return;
    }
    if (SaveWebFile(bytes, target, status.st_mode & 0666)) {
        struct stat copy {};
        if (::lstat(QFile::encodeName(QtFileName(target)).constData(), &copy) == 0) {
            publishedHelp_.push_back({target, copy.st_dev, copy.st_ino});
            HelpCopies()[target] = {copy.st_dev, copy.st_ino, 1};
        }
    }
}

void TFrontplatte::WithdrawHelpCopy()
{
    // Only the copies this program made, as made, once no other of its
    // panels publishes them: a file put there since under a name is another's.
    for (const TPublishedCopy& copy : std::exchange(publishedHelp_, {})) {
        const auto known = HelpCopies().find(copy.Path);
        if (known != HelpCopies().end() && known->second.Device == copy.Device && known->second.Inode == copy.Inode) {
            if (--known->second.Panels > 0)
                continue;
            HelpCopies().erase(known);
        }
        if (IsSameFile(copy.Path, copy.Device, copy.Inode))
            ::unlink(QFile::encodeName(QtFileName(copy.Path)).constData());
    }
}

void TFrontplatte::RefreshWebNames()
{
    WebPanelPrefix = Root->ElementName();
    Root->MatchFullName("MainModul", {});
}

void TFrontplatte::BuildWebPage(Integer page, const AnsiString& detailId, THtmlLines& lines)
{
    if (WebModeValue == 0)
        return;
    RefreshWebNames();
    WriteWebPageHeader(page, lines);
    Root->WritePanelHtml(page, detailId, lines);
}

void TFrontplatte::WriteWebPageHeader(Integer page, THtmlLines& lines)
{
    if (WebModeValue == 0)
        return;
    const AnsiString caption = WindowCaption();
    const int tabs = TabControl1->count();
    lines.push_back("<BASEFONT SIZE=\"2\">");
    lines.push_back("<BODY BGCOLOR=" +
                    ColorToHtml(Root->BackgroundFollowsPanel ? PanelDefaultColor : Root->HintergrundFarbe) + ">");
    // The caption and the tabs' names are the project's texts: text in the
    // page, never markup.
    AnsiString title = caption;
    if (tabs > 1 && page >= 0 && page < tabs)
        title += " - " + QStringToAnsi(TabControl1->tabText(page));
    lines.push_back("<TITLE>" + HtmlEscaped(title) + "</TITLE>");
    lines.push_back("<FONT Size=\"5\">" + HtmlEscaped(caption) + "</FONT></BR></BR>");
    if (tabs > 1) {
        lines.push_back(" | ");
        for (int i = 0; i < tabs; ++i) {
            lines.push_back(i == page ? "<span style=\"font-weight:bold\">" : "<span style=\"font-weight:normal\">");
            lines.push_back("<A HREF=\"/Front?ClientNo=" + std::to_string(WebClientNumber) +
                            "&FPLNo=" + std::to_string(i) + "\">" + HtmlEscaped(QStringToAnsi(TabControl1->tabText(i))) +
                            "</A>");
            lines.push_back("</span> | ");
        }
    }
    if (ShowHelpBtn)
        lines.push_back("<a href=\"" + AnsiString(WebText::H27) + WebUrlText(ExtractFileName(UnixPathName(HelpFile))) + "\">Help</a>");
    lines.push_back("</BR>");
}

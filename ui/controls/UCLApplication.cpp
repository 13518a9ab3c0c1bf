/*
 * Implements the state the library's controls share, held in one object that LibraryApplication
 * creates on demand and a Qt post routine deletes. Its constructor claims the instance name,
 * builds the timer pool and settings component and reads the check box size from the style, so a
 * QApplication must exist by then. Pooled timers are tracked twice, as items in the pool and as
 * flags in TimerSlots, and AddTimer and RemoveTimer keep the two in step. Exceptions caught at
 * handler boundaries go to an installed handler or else to a message box.
 */
#include "ui/controls/UCLApplication.h"

#include "platform/AnsiText.h"
#include "platform/Clock.h"
#include "platform/Colors.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/TextLanguage.h"
#include "ui/controls/UCLControl.h"

#include <QApplication>
#include <QFileInfo>
#include <QStyle>

#include <array>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A function-local static is built at first use, so a handler can be installed even during static
// initialisation.
TExceptionHandler& InstalledExceptionHandler()
{
    static TExceptionHandler handler;
    return handler;
}

// The index is the identifier minus PoolTimerBase: 0xFD03 belongs to slot 3.
std::array<bool, PoolTimerSlots + 1> TimerSlots{};   // slots 1..250; 0 unused

TUCLApplication* TheApplication = nullptr;

void FreeLibraryApplication()
{
    delete TheApplication;
    TheApplication = nullptr;
}

// A second run of the same executable (same file name, any folder) finds the
// name taken. An abstract local socket name belongs to the process that bound
// it and vanishes with it, so a crashed run leaves nothing behind. The user id
// is part of the name, as a session-local name is per user.
int TakeInstanceName(bool& taken)
{
    taken = false;
    const QByteArray exe = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUpper().toLocal8Bit();
    const QByteArray name = "zentrika-instance/" + QByteArray::number(getuid()) + "/" + exe;
    // SOCK_CLOEXEC keeps a program started from here from inheriting the descriptor and holding
    // the name after this process has ended.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;   // not reported, as a failed mutex is not
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::size_t len = std::min<std::size_t>(name.size(), sizeof(addr.sun_path) - 1);
    std::memcpy(addr.sun_path + 1, name.constData(), len);   // leading 0: abstract name
    // An abstract name is delimited by the address length, not by a zero byte. Passing
    // sizeof(addr) would make the unused zeros part of the name.
    const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + len);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), size) == 0)
        return fd;
    // errno is read before close(), which may overwrite it. Any other bind error counts as no
    // previous instance.
    taken = errno == EADDRINUSE;
    close(fd);
    return -1;
}

}   // namespace

// Rethrowing is how the type behind the pointer is found. A null pointer and anything not derived
// from std::exception get the general text.
AnsiString ExceptionMessage(std::exception_ptr Error)
{
    try {
        if (Error)
            std::rethrow_exception(Error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return TranslateLibraryMessage("Unbekannter Fehler");
}

// std::current_exception() yields the error only while a catch block is active; elsewhere it is
// null and the message box would show the general text.
void ApplicationHandleException(TPersistent* Sender)
{
    const std::exception_ptr error = std::current_exception();
    if (const TExceptionHandler& handler = InstalledExceptionHandler()) {
        handler(Sender, error);
        return;
    }
    MessageBox(ExceptionMessage(error), QStringToAnsi(QApplication::applicationDisplayName()), MB_OK | MB_ICONERROR);
}

void SetApplicationExceptionHandler(TExceptionHandler Handler)
{
    InstalledExceptionHandler() = std::move(Handler);
}

TUCLApplication::TUCLApplication()
{
    SetLogFileName("");
    FInstanceLock = TakeInstanceName(FPreviousInstance);
    FTimerPool = std::make_unique<TUCLTimerPool>(nullptr, 50);
    FPerformanceFrequency = QueryPerformanceFrequency();
    FIniControl = std::make_unique<TUCLIniCtrl>();
    QStyle* style = QApplication::style();
    FCheckBoxWidth = style ? style->pixelMetric(QStyle::PM_IndicatorWidth) : 13;
    FCheckBoxHeight = style ? style->pixelMetric(QStyle::PM_IndicatorHeight) : 13;
}

// The instance name is released last, after the settings component and the pool are gone.
TUCLApplication::~TUCLApplication()
{
    FIniControl.reset();
    FTimerPool.reset();
    if (FInstanceLock >= 0)
        close(FInstanceLock);
}

TUCLIniCtrl& TUCLApplication::IniControl()
{
    return *FIniControl;
}

// The new mode is stored before the event fires, so a handler reading EditMode() sees it. Setting
// the same mode again fires nothing.
void TUCLApplication::SetEditMode(TUCLEditMode Value)
{
    if (Value == FEditMode)
        return;
    FEditMode = Value;
    if (OnEditModeChange)
        OnEditModeChange(this);
}

// A blank name becomes the executable's path with the extension .LOG, and a name without an
// extension gets .LOG appended. Unless the prefix is ppFixed, a folder in the name is then
// replaced by the prefix folder. LogPathPrefix is read only here, so changing it later takes
// effect at the next call.
void TUCLApplication::SetLogFileName(const AnsiString& Name)
{
    AnsiString name = Name;
    if (IsBlank(name))
        name = ChangeFileExt(QStringToAnsi(QCoreApplication::applicationFilePath()), ".LOG");
    else if (ExtractFileExt(name).empty())
        name += ".LOG";
    if (LogPathPrefix != ppFixed)
        name = PathPrefixFolder(LogPathPrefix, true) + ExtractFileName(name);
    FLogFileName = name;
}

// Takes the lowest free slot, so the identifier of a removed timer can soon be given to another
// one.
Word TUCLApplication::AddTimer(Word Interval, TNotifyEvent Handler)
{
    for (int k = 1; k <= PoolTimerSlots; ++k) {
        if (TimerSlots[k])
            continue;
        // The pool's refusal of an interval propagates to the caller.
        const Word ident = static_cast<Word>(PoolTimerBase + k);
        FTimerPool->AddItem(ident, Interval, std::move(Handler));
        // Marked only after AddItem has returned: if it throws, the slot stays free.
        TimerSlots[k] = true;
        return ident;
    }
    return 0;
}

void TUCLApplication::RemoveTimer(Word Ident)
{
    // Also catches the 0 that AddTimer returns when no slot is free.
    if (Ident <= PoolTimerBase)
        return;
    FTimerPool->RemoveItem(Ident);
    // Identifiers above 0xFDFA still reach the pool but have no flag; the test keeps the index
    // inside the array.
    if (const int slot = Ident - PoolTimerBase; slot <= PoolTimerSlots)
        TimerSlots[slot] = false;
}

TUCLTimerItem* TUCLApplication::FindTimer(Word Ident) const
{
    return FTimerPool->FindItem(Ident);
}

// The reference is to the one cached image, which the next call with a different colour repaints;
// a caller that needs it longer must copy it.
const QImage& TUCLApplication::PatternBitmap(TColor Color)
{
    // The null test matters on the first call, when Color could equal the initial FPatternColor
    // before an image exists.
    if (Color == FPatternColor && !FPattern.isNull())
        return FPattern;
    if (FPattern.isNull()) {
        FPattern = QImage(8, 8, QImage::Format_RGB32);
        FPattern.fill(Qt::white);
    }
    const QRgb rgb = ColorToQColor(Color).rgb();
    // Only the odd pixels are rewritten; the even ones keep the white of the first fill. In row 0
    // these are x = 1, 3, 5 and 7.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if ((x + y) % 2 == 1)
                FPattern.setPixel(x, y, rgb);
    FPatternColor = Color;
    return FPattern;
}

// Empty company or version parts are left out, and a backslash already present is not doubled:
// company "Co", title "App" and no version give Software\Co\App\.
AnsiString TUCLApplication::RegistryKey() const
{
    auto withBackslash = [](AnsiString s) { return !s.empty() && s.back() == '\\' ? s : s + "\\"; };
    AnsiString title = QStringToAnsi(QGuiApplication::applicationDisplayName());
    if (title.empty())
        title = QStringToAnsi(QCoreApplication::applicationFilePath());
    AnsiString key = "Software\\";
    if (!Company.empty())
        key += withBackslash(Company);
    key += withBackslash(title);
    if (!Version.empty())
        key += withBackslash(Version);
    return key;
}

// Switching off is never refused. The flag is set before ThemeChanged so that controls querying it
// during the round get the new state.
void TUCLApplication::SetUseXPThemes(bool Value)
{
    if (Value == FUseXPThemes || (Value && !ThemesAvailable()))
        return;
    FUseXPThemes = Value;
    ThemeChanged();
}

namespace {

// A windowed library control passes the news on to its own children.
void NotifyThemeChanged(QWidget* Widget)
{
    if (auto* c = dynamic_cast<TUCLCustomControl*>(Widget)) {
        c->ThemeChanged();
        // Going on to the children here would notify them twice.
        return;
    }
    if (auto* g = dynamic_cast<TUCLControl*>(Widget))
        g->ThemeChanged();
    for (QObject* child : Widget->children())
        if (auto* w = qobject_cast<QWidget*>(child))
            NotifyThemeChanged(w);
}

}   // namespace

void TUCLApplication::ThemeChanged()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            NotifyThemeChanged(window);
}

TUCLApplication& LibraryApplication()
{
    if (!TheApplication) {
        TheApplication = new TUCLApplication;
        // Registered together with the creation, so each object made here is paired with one
        // cleanup call.
        qAddPostRoutine(FreeLibraryApplication);
    }
    return *TheApplication;
}

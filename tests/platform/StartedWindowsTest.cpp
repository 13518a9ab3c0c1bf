// The desktop's launcher gives a program it starts the show command: a small
// X11 program started under Xvfb with a window manager of the standard hints
// (openbox) ends with its window minimised, maximised, withdrawn or as it
// showed it.
#include "platform/ShellExecute.h"
#include "support/ChildProcess.h"
#include "support/RealXServer.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Unknown covers what fits no other state, such as a window in the middle of a change; while
// waiting it just means look again.
enum class TSeen { Unknown, Normal, Iconic, Maximised, Withdrawn };

const char* SeenName(TSeen seen)
{
    switch (seen) {
    case TSeen::Normal: return "normal";
    case TSeen::Iconic: return "iconic";
    case TSeen::Maximised: return "maximised";
    case TSeen::Withdrawn: return "withdrawn";
    default: return "unknown";
    }
}

// Tests the condition before the clock, so one that already holds costs no wait. qWait keeps Qt's
// event loop running, which lets Qt objects in this process go on working; a plain sleep would
// stall them.
bool WaitFor(const std::function<bool()>& done, int ms = RealXServerBound)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > ms)
            return false;
        QTest::qWait(20);
    }
    return true;
}

// An X server of its own with the window manager on it, and the test's own
// look at the windows there.
class TDesktop {
public:
    TDesktop()
        : server_("Xvfb", {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"})
    {
        // With -displayfd 1 the server picks a free display number itself and writes it to its
        // output once it can take clients. This read therefore gives both the number and the
        // moment to go on. On no answer Ready stays false, and the tests report that.
        const QByteArray number = server_.Read(RealXServerBound).trimmed();
        if (number.isEmpty())
            return;
        Display = ":" + number.toStdString();
        // A child takes its environment when it starts, so DISPLAY points at the new server only
        // for the manager's start and is then put back. An empty value is treated as unset.
        const QByteArray before = qgetenv("DISPLAY");
        qputenv("DISPLAY", Display.c_str());
        // The manager runs its start command once it has started: a window
        // mapped before may stay unmanaged.
        const QString started = folder_.filePath("started");
        manager_ = std::make_unique<TChildProcess>(
            "openbox", std::vector<std::string>{"--sm-disable", "--startup", "touch " + started.toStdString()});
        x_ = xcb_connect(Display.c_str(), nullptr);
        before.isEmpty() ? qunsetenv("DISPLAY") : qputenv("DISPLAY", before);
        // xcb_connect returns an object even when it fails, so the failure has to be asked for
        // here; that object still needs the disconnect in the destructor.
        if (xcb_connection_has_error(x_))
            return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(x_)).data->root;
        Ready = WaitFor([&] { return QFile::exists(started); });
    }
    // Clients go before their server: first this connection, then the manager, and the server only
    // when the members are destroyed, in reverse order of declaration. The folder is declared
    // first and so goes last.
    ~TDesktop()
    {
        if (x_)
            xcb_disconnect(x_);
        manager_.reset();
    }

    // Puts together the manager's view and the server's. WM_STATE alone does not tell a hidden
    // window, so the client list and the map state are asked first. Each call asks the server
    // afresh, which lets WaitFor poll it.
    TSeen Seen(xcb_window_t window)
    {
        const std::vector<uint32_t> state = Property(window, Atom("WM_STATE"));
        const std::vector<uint32_t> clients = Property(root_, Atom("_NET_CLIENT_LIST"));
        const bool managed = std::find(clients.begin(), clients.end(), window) != clients.end();
        auto attributes = xcb_get_window_attributes_reply(x_, xcb_get_window_attributes(x_, window), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        // A minimised window is not viewable either, but the manager still lists it. Only a window
        // that is neither listed nor viewable counts as withdrawn.
        if (!managed && !viewable)
            return TSeen::Withdrawn;
        if (state.empty())
            return TSeen::Unknown;
        // WM_STATE is 3 for iconic and 1 for normal. Iconic is decided before maximised because a
        // minimised window can keep its maximised atoms.
        if (state[0] == 3)
            return TSeen::Iconic;
        const std::vector<uint32_t> net = Property(window, Atom("_NET_WM_STATE"));
        const auto has = [&net](uint32_t atom) { return std::find(net.begin(), net.end(), atom) != net.end(); };
        // Both directions are needed: a viewable window with WM_STATE 1 and only the vertical atom
        // counts as normal.
        if (has(Atom("_NET_WM_STATE_MAXIMIZED_VERT")) && has(Atom("_NET_WM_STATE_MAXIMIZED_HORZ")))
            return TSeen::Maximised;
        return state[0] == 1 && viewable ? TSeen::Normal : TSeen::Unknown;
    }

    std::string Display;
    bool Ready = false;

private:
    xcb_atom_t Atom(const char* name)
    {
        auto reply = xcb_intern_atom_reply(x_, xcb_intern_atom(x_, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        return atom;
    }
    // Gives the values of a 32-bit property, or an empty list if the window is gone, the property
    // is not set or its format differs. Callers take an empty list as "not there".
    std::vector<uint32_t> Property(xcb_window_t window, xcb_atom_t name)
    {
        auto reply =
            xcb_get_property_reply(x_, xcb_get_property(x_, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
        std::vector<uint32_t> values;
        if (reply && reply->format == 32) {
            const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            // The length comes in bytes: two atoms give 8, so 8 / 4 = 2 values. They are copied
            // because the data lies inside the reply, which is freed next.
            values.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return values;
    }

    QTemporaryDir folder_;
    TChildProcess server_;
    std::unique_ptr<TChildProcess> manager_;
    xcb_connection_t* x_ = nullptr;
    xcb_window_t root_ = 0;
};

struct TShowCase {
    const char* Name;
    Integer ShowCommand;
    TSeen Expected;
};

class StartedWindows : public ::testing::TestWithParam<TShowCase> {
protected:
    // One desktop serves all the rows; each row starts a program and window of its own on it.
    static void SetUpTestSuite() { desktop_ = new TDesktop; }
    static void TearDownTestSuite()
    {
        delete desktop_;
        desktop_ = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(desktop_->Ready) << "Xvfb and openbox (scripts/install-deps)";
        display_ = qgetenv("DISPLAY");
        // The program started by the row inherits this, so its window opens on the test desktop;
        // TearDown puts the old value back.
        qputenv("DISPLAY", desktop_->Display.c_str());
    }
    void TearDown() override { display_.isEmpty() ? qunsetenv("DISPLAY") : qputenv("DISPLAY", display_); }

    static TDesktop* desktop_;
    QByteArray display_;
    QTemporaryDir dir_;
};

TDesktop* StartedWindows::desktop_ = nullptr;

TEST_P(StartedWindows, TheProgramsWindowTakesTheShowCommand)
{
    const TShowCase& c = GetParam();
    const QString idFile = dir_.filePath(c.Name);
    // The program gets the path of a file as its argument and leaves its window's number there,
    // which is how the test learns which window to look at. The quotes keep a path with spaces in
    // one argument.
    ASSERT_TRUE(DesktopShellExecute({.Verb = "open",
                                     .File = ZK_XCLIENT_WINDOW,
                                     .Parameters = "\"" + idFile.toStdString() + "\"",
                                     .Directory = {},
                                     .ShowCommand = c.ShowCommand}));
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(idFile); })) << "the program showed no window";
    QFile file(idFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto window = static_cast<xcb_window_t>(file.readAll().trimmed().toULong());
    // Text that is no number also converts to 0, and 0 is no window.
    ASSERT_NE(window, 0u);
    // The result is ignored on purpose: this only gives the state time to come, and the last line
    // decides.
    WaitFor([&] { return desktop_->Seen(window) == c.Expected; });
    // Until the launcher's watch has given every window its state and ended:
    // a state given late would show then.
    EXPECT_TRUE(WaitFor([] {
        return !QCoreApplication::instance()->findChild<QObject*>("StartedWindowWatch", Qt::FindDirectChildrenOnly);
    })) << "the launcher still gives the window its state";
    // Looks once more after the watch has ended, so a state that was right for a moment and then
    // changed fails. Comparing names makes the failure readable.
    EXPECT_STREQ(SeenName(desktop_->Seen(window)), SeenName(c.Expected));
}

// Two pairs of commands must end alike: SW_SHOW with SW_SHOWNORMAL, and SW_MINIMIZE with
// SW_SHOWMINIMIZED. The hidden row also needs the window's number, so its program must write the
// file although the window ends withdrawn.
INSTANTIATE_TEST_SUITE_P(Table, StartedWindows,
                         ::testing::Values(TShowCase{"Shown", SW_SHOW, TSeen::Normal},
                                           TShowCase{"ShownNormal", SW_SHOWNORMAL, TSeen::Normal},
                                           TShowCase{"Minimised", SW_MINIMIZE, TSeen::Iconic},
                                           TShowCase{"ShownMinimised", SW_SHOWMINIMIZED, TSeen::Iconic},
                                           TShowCase{"Maximised", SW_SHOWMAXIMIZED, TSeen::Maximised},
                                           TShowCase{"Hidden", SW_HIDE, TSeen::Withdrawn}),
                         TRowName());

} // namespace

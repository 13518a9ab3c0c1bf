/*
 * Gives the first windows of a program just started the state its show command asks for.
 * ShowStartedWindows opens an X connection of its own and leaves it to a TStartedWindowWatch,
 * which looks every 50 ms from the event loop. Each look finds newly shown windows whose process
 * is the started one or descends from it, asks for the state and repeats the request until the
 * window shows it. The watch ends itself when the windows it found are done, when the connection
 * fails or after 30 seconds.
 */
#include "platform/StartedWindows.h"

#include "platform/ShellExecute.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

enum class TStartedState { Hidden, Minimised, Maximised };

// Commands that ask for an ordinary window give no state, and no watch is started for them.
std::optional<TStartedState> StartedStateOf(Integer showCommand)
{
    switch (showCommand) {
    case SW_HIDE:
        return TStartedState::Hidden;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
        return TStartedState::Minimised;
    // SW_MAXIMIZE has the same number, 3, so this label covers both; a second one would not
    // compile.
    case SW_SHOWMAXIMIZED:
        return TStartedState::Maximised;
    default:
        return std::nullopt;
    }
}

// A program slow to show its first window still gets its state; one that
// shows none is given up.
constexpr int StartedLookMs = 50;
constexpr qint64 StartedWatchMs = 30000;

template <typename T>
using TXcbReply = std::unique_ptr<T, decltype(&std::free)>;

// XCB replies are allocated with malloc and belong to the caller. A failed request gives null,
// which the owner holds without calling free, so callers test the result before reading it.
template <typename T>
TXcbReply<T> XcbReply(T* reply)
{
    return TXcbReply<T>(reply, &std::free);
}

// The parent of a process, 0 when it has ended or cannot be read.
std::int64_t StartedParentOf(std::int64_t pid)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file)
        return 0;
    // Zero-filled and read one byte short, so the text ends in a NUL for the string functions
    // below.
    char text[512] = {};
    const std::size_t got = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    // "pid (name) state ppid ...": the name may hold blanks and brackets.
    const char* end = std::strrchr(text, ')');
    if (got == 0 || !end)
        return 0;
    char state = 0;
    long long parent = 0;
    // The scan starts after the last bracket: "812 (my (app)) S 640" leaves " S 640", which gives
    // the parent 640.
    return std::sscanf(end + 1, " %c %lld", &state, &parent) == 2 ? parent : 0;
}

// Owns the connection and closes it when destroyed. The application is its parent, so a watch
// still running at exit is deleted with it; otherwise Look schedules the deletion.
class TStartedWindowWatch : public QObject {
public:
    TStartedWindowWatch(xcb_connection_t* x, xcb_window_t root, std::int64_t pid, TStartedState state)
        : QObject(QCoreApplication::instance()), x_(x), root_(root), pid_(pid), state_(state)
    {
        // Named for whoever waits until the states are given.
        setObjectName(QStringLiteral("StartedWindowWatch"));
        // The order must match the atoms array below, since names and members are paired by index.
        // All requests are sent before the first reply is read, so the seven names cost about one
        // round trip.
        const char* names[] = {"_NET_CLIENT_LIST", "_NET_WM_PID", "_NET_WM_STATE", "_NET_WM_STATE_MAXIMIZED_VERT",
                               "_NET_WM_STATE_MAXIMIZED_HORZ", "WM_CHANGE_STATE", "WM_STATE"};
        std::vector<xcb_intern_atom_cookie_t> cookies;
        for (const char* name : names)
            cookies.push_back(xcb_intern_atom(x_, 0, static_cast<uint16_t>(std::strlen(name)), name));
        xcb_atom_t* atoms[] = {&clientList_, &wmPid_, &wmState_, &maximisedVert_, &maximisedHorz_, &changeState_,
                               &windowState_};
        // An atom whose reply fails stays XCB_NONE.
        for (std::size_t i = 0; i < cookies.size(); ++i)
            if (auto reply = XcbReply(xcb_intern_atom_reply(x_, cookies[i], nullptr)))
                *atoms[i] = reply->atom;
        since_.start();
        connect(&timer_, &QTimer::timeout, this, [this] { Look(); });
        timer_.start(StartedLookMs);
    }
    ~TStartedWindowWatch() override { xcb_disconnect(x_); }

private:
    // The window manager's clients, or without one the shown windows on the root.
    std::vector<xcb_window_t> TopLevelWindows()
    {
        std::vector<xcb_window_t> windows;
        auto list = XcbReply(xcb_get_property_reply(
            x_, xcb_get_property(x_, 0, root_, clientList_, XCB_ATOM_WINDOW, 0, 1u << 16), nullptr));
        // A missing property comes back as a reply of type none, so the type check is what leads
        // to the window tree. The value length is in bytes, hence the division by 4, and assign
        // copies the ids before the reply is freed.
        if (list && list->type == XCB_ATOM_WINDOW && list->format == 32) {
            const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
            windows.assign(ids, ids + xcb_get_property_value_length(list.get()) / 4);
            return windows;
        }
        auto tree = XcbReply(xcb_query_tree_reply(x_, xcb_query_tree(x_, root_), nullptr));
        if (!tree)
            return windows;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        std::vector<xcb_get_window_attributes_cookie_t> cookies;
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
            cookies.push_back(xcb_get_window_attributes(x_, children[i]));
        // Windows with override_redirect, such as menus and tooltips, bypass the window manager
        // and are left out.
        for (std::size_t i = 0; i < cookies.size(); ++i)
            if (auto attributes = XcbReply(xcb_get_window_attributes_reply(x_, cookies[i], nullptr)))
                if (attributes->map_state == XCB_MAP_STATE_VIEWABLE && !attributes->override_redirect)
                    windows.push_back(children[i]);
        return windows;
    }

    // Climbs from the window's process through its parents, so a window opened by a child of the
    // started program counts too. An unreadable process gives 0 and ends the climb, as does
    // process 1; the depth limit bounds the reads from /proc.
    bool Started(std::int64_t pid) const
    {
        for (int depth = 0; depth < 32 && pid > 1; ++depth, pid = StartedParentOf(pid))
            if (pid == pid_)
                return true;
        return false;
    }

    // The started program's windows among those not looked at before, once
    // shown: a window the manager has not mapped yet would be mapped again
    // after a withdrawal.
    std::vector<xcb_window_t> NewStartedWindows()
    {
        std::vector<xcb_window_t> unseen;
        for (const xcb_window_t window : TopLevelWindows())
            if (!seen_.contains(window))
                unseen.push_back(window);
        std::vector<xcb_get_window_attributes_cookie_t> shown;
        for (const xcb_window_t window : unseen)
            shown.push_back(xcb_get_window_attributes(x_, window));
        std::vector<xcb_window_t> fresh;
        // A window enters seen_ only once it is viewable, so one not yet mapped is examined again
        // at the next look. Windows of other programs enter it as well, which spares asking for
        // their process each time.
        for (std::size_t i = 0; i < unseen.size(); ++i)
            if (auto attributes = XcbReply(xcb_get_window_attributes_reply(x_, shown[i], nullptr)))
                if (attributes->map_state == XCB_MAP_STATE_VIEWABLE && seen_.insert(unseen[i]).second)
                    fresh.push_back(unseen[i]);
        std::vector<xcb_get_property_cookie_t> cookies;
        for (const xcb_window_t window : fresh)
            cookies.push_back(xcb_get_property(x_, 0, window, wmPid_, XCB_ATOM_CARDINAL, 0, 1));
        std::vector<xcb_window_t> started;
        for (std::size_t i = 0; i < fresh.size(); ++i) {
            auto pid = XcbReply(xcb_get_property_reply(x_, cookies[i], nullptr));
            // A window without a process id gives an empty value and is passed over, though it
            // stays in seen_.
            if (pid && pid->format == 32 && xcb_get_property_value_length(pid.get()) == 4 &&
                Started(*static_cast<const uint32_t*>(xcb_get_property_value(pid.get()))))
                started.push_back(fresh[i]);
        }
        return started;
    }

    // A request to the window manager (the root window's redirect).
    void SendToRoot(const xcb_client_message_event_t& message)
    {
        xcb_send_event(x_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    }

    // Only queues the requests; Look flushes them. It may run several times for one window, until
    // Taken reports the state.
    void Apply(xcb_window_t window)
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        switch (state_) {
        case TStartedState::Hidden: {
            // Withdrawn: unmapped, and the manager told so it lets the window go.
            xcb_unmap_window(x_, window);
            // The unmap above raises no event for a window that is already unmapped, so the
            // manager is also sent one directly.
            xcb_unmap_notify_event_t unmap{};
            unmap.response_type = XCB_UNMAP_NOTIFY;
            unmap.event = root_;
            unmap.window = window;
            xcb_send_event(x_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&unmap));
            break;
        }
        case TStartedState::Minimised:
            message.type = changeState_;
            message.data.data32[0] = 3;   // IconicState
            SendToRoot(message);
            break;
        case TStartedState::Maximised:
            message.type = wmState_;
            message.data.data32[0] = 1;   // add
            message.data.data32[1] = maximisedVert_;
            message.data.data32[2] = maximisedHorz_;
            message.data.data32[3] = 1;   // asked by an application
            SendToRoot(message);
            break;
        }
    }

    // Whether a window given its state shows it: a request that came while
    // the manager was still busy with the window is asked again.
    bool Taken(xcb_window_t window)
    {
        // A window that no longer exists has no attributes and counts as hidden, so it does not
        // hold up the watch.
        if (state_ == TStartedState::Hidden) {
            auto attributes = XcbReply(xcb_get_window_attributes_reply(x_, xcb_get_window_attributes(x_, window), nullptr));
            return !attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE;
        }
        const bool minimised = state_ == TStartedState::Minimised;
        auto property = XcbReply(xcb_get_property_reply(
            x_, xcb_get_property(x_, 0, window, minimised ? windowState_ : wmState_, XCB_GET_PROPERTY_TYPE_ANY, 0, 64),
            nullptr));
        // The manager may not have written the property yet; the window then stays in given_ and
        // is asked again.
        if (!property || property->format != 32)
            return false;
        const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(property.get()));
        const int count = xcb_get_property_value_length(property.get()) / 4;
        if (minimised)
            return count > 0 && values[0] == 3;   // IconicState
        // Both directions must be present: a window maximised only vertically is asked again.
        return std::count(values, values + count, maximisedVert_) > 0 &&
               std::count(values, values + count, maximisedHorz_) > 0;
    }

    void Look()
    {
        if (!xcb_connection_has_error(x_)) {
            for (const xcb_window_t window : NewStartedWindows()) {
                given_.push_back(window);
                found_ = true;
            }
            // The check comes before the request, so a window that already shows the state is sent
            // nothing. One found at this look is asked now and dropped at the next, 50 ms later,
            // if the state has been taken by then.
            std::erase_if(given_, [this](xcb_window_t window) { return Taken(window); });
            for (const xcb_window_t window : given_)
                Apply(window);
            // XCB buffers requests; without the flush they could wait until the next look reads a
            // reply.
            xcb_flush(x_);
        }
        // given_ is also empty before the first window appears, so found_ keeps the watch from
        // ending at its first look.
        const bool done = found_ && given_.empty();
        if (done || xcb_connection_has_error(x_) || since_.elapsed() > StartedWatchMs) {
            timer_.stop();
            // Look runs from the timer's own signal and the timer is a member, so the deletion
            // waits for the event loop; the stopped timer starts no further look until then.
            deleteLater();
        }
    }

    xcb_connection_t* x_;
    xcb_window_t root_;
    std::int64_t pid_;
    TStartedState state_;
    xcb_atom_t clientList_ = XCB_NONE, wmPid_ = XCB_NONE, wmState_ = XCB_NONE, maximisedVert_ = XCB_NONE,
               maximisedHorz_ = XCB_NONE, changeState_ = XCB_NONE, windowState_ = XCB_NONE;
    // Ids already examined, whether or not they belong to the started program.
    std::unordered_set<xcb_window_t> seen_;
    std::vector<xcb_window_t> given_;   // asked, not yet shown
    bool found_ = false;
    QTimer timer_;
    QElapsedTimer since_;
};

} // namespace

void ShowStartedWindows(std::int64_t pid, Integer showCommand)
{
    const std::optional<TStartedState> state = StartedStateOf(showCommand);
    // Without an application there is no event loop to drive the timer and no parent to own the
    // watch.
    if (!state || pid <= 0 || !QCoreApplication::instance())
        return;
    int screen = 0;
    xcb_connection_t* x = xcb_connect(nullptr, &screen);
    // xcb_connect returns an object even when it fails, so the error is asked for separately and
    // the object still has to be released. Without an X server the program keeps its windows as
    // they come.
    if (xcb_connection_has_error(x)) {
        xcb_disconnect(x);
        return;
    }
    // The display's default screen number is turned into its root window by stepping through the
    // list; a number beyond the end leaves rem at 0.
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(x));
    for (int i = 0; i < screen && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem <= 0) {
        xcb_disconnect(x);
        return;
    }
    // From here the watch owns the connection; no pointer is kept because it deletes itself.
    new TStartedWindowWatch(x, screens.data->root, pid, *state);
}

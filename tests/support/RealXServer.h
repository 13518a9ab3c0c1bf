// Tests of what only a real window system does (menus that grab the pointer,
// the pointer moved by the program, the user's pointer and keys): the test
// runs itself again on an X server of its own (Xvfb) with a window manager
// (openbox) under the xcb platform, and the user's pointer and keys come
// through XTest (xdotool).
#pragma once

#include <QString>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QFileDialog;
class QPoint;
class TChildProcess;

// How long a test on the X server waits at most for what it needs (a
// window shown, the keyboard, an event's effect): a bound against a hang
// only, long enough for a machine at a load of 25; nothing waits for a time.
constexpr int RealXServerBound = 120000;

// An X server of the test's own (Xvfb) with a window manager (openbox) on
// it, as a user's session has them; both end with the object.
class TRealXServer {
public:
    // Started; Display() is empty (and the failure recorded) when either did
    // not start.
    TRealXServer();
    ~TRealXServer();
    const std::string& Display() const { return display_; }
    // Runs the calling test again on this server under the xcb platform, with
    // more of the environment ("NAME=value"), and checks that it passed.
    void RunTestHere(const std::vector<std::string>& environment = {}) const;

private:
    std::unique_ptr<TChildProcess> server_;
    std::unique_ptr<TChildProcess> manager_;
    std::string display_;
};

// Call first in the test's body: OnRealXServer() is true in the run on the
// X server, which does the test; elsewhere the test runs there, its result
// becomes this one's (skipped without Xvfb, openbox or xdotool) and false
// says the body is to end.
bool OnRealXServer();

// The user's pointer and keys through XTest, as xdotool's words say them
// ("mousemove", "x", "y", "click", "1"); returns once xdotool is done, the
// caller waits for what the events do. A busy server with its window
// manager may deliver quick input out of the order it was sent (a move sent
// right after a click came before the click's release, the button still
// down): input that must follow another's effect waits until it shows.
void UserInput(std::initializer_list<std::string> words);
// The user's pointer moved to a place on the screen.
void UserPointerTo(const QPoint& global);
// The characters of a text, one key at a time, each key bringing its
// character as a keyboard layout or an input method does, to the control
// with the focus.
void TypeCharacters(const QString& typed);

// The user answering a file dialog with a name, looked at on each turn of a
// timer: the name typed once the dialog has the keys, Return once the name
// shows in full (a busy server may deliver quick input out of the order it
// was sent).
class TUserTypesFileName {
public:
    explicit TUserTypesFileName(QString name) : name_(std::move(name)) {}
    void Look(QFileDialog& files);
    bool Typed() const { return typed_; }
    bool Returned() const { return returned_; }
    // For the next dialog.
    void Again() { typed_ = returned_ = false; }

private:
    QString name_;
    bool typed_ = false;
    bool returned_ = false;
};

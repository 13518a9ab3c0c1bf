// A media player control for one media file behind a small interface: the
// desktop's plays through Qt Multimedia and shows video in a window of its
// own inside the given parent; tests install a fake. Times are milliseconds.
// Without open media every operation does nothing and the length is 0.
// Main thread only.
#pragma once

#include "platform/SysTypes.h"

#include <functional>
#include <memory>

class QRect;
class QWidget;

class TMediaPlayerControl {
public:
    virtual ~TMediaPlayerControl() = default;

    // Opens the file, closing the one open before; a file that is missing or
    // cannot be played leaves no media open (nothing is reported).
    virtual void Open(const AnsiString& fileName) = 0;
    virtual void Play() = 0;
    // Halts playing; the position stays.
    virtual void Stop() = 0;
    virtual Int64 Position() const = 0;
    virtual void SetPosition(Int64 position) = 0;
    // 0 until the opened media's length is known.
    virtual Int64 Length() const = 0;
    // Where video is shown, in the parent's coordinates.
    virtual void SetDisplayRect(const QRect& rect) = 0;

    // Called once the opened media's length is known.
    std::function<void()> OnLoaded;
};

using TMediaPlayerFactory = std::function<std::unique_ptr<TMediaPlayerControl>(QWidget* videoParent)>;

// Installs the factory (an empty one brings back the desktop's player).
void SetMediaPlayerFactory(TMediaPlayerFactory factory);
std::unique_ptr<TMediaPlayerControl> CreateMediaPlayer(QWidget* videoParent);

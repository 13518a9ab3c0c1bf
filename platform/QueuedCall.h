// A call queued from a worker thread to the thread of a Qt object (the main
// thread), handed over in a way ThreadSanitizer follows: Qt's event queue
// synchronises with locks of its own that it cannot see, so the call is
// posted under one mutex that the call takes again before it touches what it
// carries.
#pragma once

#include <QObject>

#include <mutex>
#include <utility>

inline std::mutex& QueuedCallHandover()
{
    static std::mutex handover;
    return handover;
}

template <class TCall>
void PostQueuedCall(QObject* context, TCall call)
{
    std::lock_guard guard(QueuedCallHandover());
    QMetaObject::invokeMethod(
        context,
        [call = std::move(call)]() mutable {
            { std::lock_guard taken(QueuedCallHandover()); }
            call();
        },
        Qt::QueuedConnection);
}

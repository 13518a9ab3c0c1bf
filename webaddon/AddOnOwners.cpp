/*
 * Counts the watched processes that still run, with a Linux process descriptor and a
 * QSocketNotifier for each. When one ends, its entry is dropped, its descriptor closed and
 * OwnerEnded emitted, upon which a receiver can ask AllEnded.
 */
#include "webaddon/AddOnOwners.h"

#include <QSocketNotifier>

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

TAddOnOwners::TAddOnOwners(QObject* parent) : QObject(parent) {}

TAddOnOwners::~TAddOnOwners()
{
    for (const auto& [descriptor, notifier] : watched_) {
        // The notifier goes before its descriptor is closed, so it never watches a closed number.
        delete notifier;
        ::close(descriptor);
    }
}

void TAddOnOwners::Watch(pid_t pid)
{
    // Set before the pid is looked at: Watch(0) alone already makes AllEnded true.
    named_ = true;
    if (pid <= 0)
        return;
    // A process descriptor becomes readable when its process ends; unlike a
    // number it never names a later process.
    const int descriptor = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    // ESRCH means the process is gone and adds nothing. Any other error raises running_ with no
    // notifier to lower it again, so AllEnded stays false from then on.
    if (descriptor < 0) {
        if (errno != ESRCH)
            ++running_;
        return;
    }
    ++running_;
    auto* notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read);
    watched_[descriptor] = notifier;
    connect(notifier, &QSocketNotifier::activated, this, [this, descriptor] {
        const auto found = watched_.find(descriptor);
        if (found == watched_.end())
            return;
        // The notifier is just emitting this signal, so it must not be deleted on the spot.
        found->second->deleteLater();
        watched_.erase(found);
        ::close(descriptor);
        // Lowered before the signal, so that a slot asking AllEnded sees the new count.
        --running_;
        emit OwnerEnded();
    });
}

// The programs that started the add-on ("--owner <pid>" on its command line).
// The add-on serves while one of them runs or any program is linked to it;
// it ends with the last of both. Started without an owner (by hand) it
// serves until it is stopped.
#pragma once

#include <QObject>

#include <sys/types.h>

#include <map>

class QSocketNotifier;

class TAddOnOwners : public QObject {
    Q_OBJECT
public:
    explicit TAddOnOwners(QObject* parent = nullptr);
    ~TAddOnOwners() override;

    // Watches the process until it ends; a process already gone is noted as
    // an owner that ended.
    void Watch(pid_t pid);
    // Owners were named and every one of them has ended. An owner that
    // cannot be watched counts as running.
    bool AllEnded() const { return named_ && running_ == 0; }

signals:
    void OwnerEnded();

private:
    bool named_ = false;
    int running_ = 0;
    std::map<int, QSocketNotifier*> watched_;   // by the process's descriptor
};

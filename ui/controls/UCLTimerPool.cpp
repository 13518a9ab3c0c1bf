/*
 * Drives many periodic callbacks from one running timer. The pool counts ticks of its minimum
 * interval, and an enabled item fires whenever the tick count is a multiple of its steps.
 * TUCLTimer is a single timer on top: pooled, it registers an item through the application and
 * finds it again by its ident; otherwise it owns a QTimer. Handlers run inside the event loop, so
 * their exceptions are caught and passed to ApplicationHandleException.
 */
#include "ui/controls/UCLTimerPool.h"

#include "ui/controls/UCLApplication.h"

#include <QTimer>
#include <QTimerEvent>

#include <algorithm>

TUCLTimerItem::TUCLTimerItem(TUCLTimerPool* Pool, Word Ident) : FPool(Pool), FIdent(Ident)
{
    if (!Pool)
        throw EInvalidOperation("TUCLTimerItem: Invalid Owner or List");
    FSteps = FInterval / Pool->MinInterval();
}

void TUCLTimerItem::SetEnabled(bool Value)
{
    // An item with a CallCount of 0 cannot be enabled. A real change of state restarts the count
    // of firings.
    if (Value == FEnabled || (Value && CallCount == 0))
        return;
    FEnabled = Value;
    Counter = 0;
}

void TUCLTimerItem::SetInterval(Word Value)
{
    const Word base = FPool->MinInterval();
    // An interval that is no multiple of the base is ignored without an error. With base 50, 120
    // changes nothing, 150 gives 3 steps, and 0 passes the test and becomes 50.
    if (Value == FInterval || Value % base != 0)
        return;
    if (Value == 0)
        Value = base;
    FSteps = Value / base;
    FInterval = Value;
    Counter = 0;
}

void TUCLTimerItem::Fire()
{
    if (!FEnabled)
        return;
    Counter = Counter == std::numeric_limits<Integer>::max() ? 0 : Counter + 1;
    // Firing number CallCount is the last. The item is disabled before its handler runs, so the
    // handler can enable it again for a new round.
    if (Counter == CallCount)
        FEnabled = false;
    if (OnTimer) {
        // The handler may remove this item: call a copy, touch nothing after.
        TNotifyEvent handler = OnTimer;
        handler(FPool);
    } else if (FPool->OnTimer) {
        // The pool's handler is the fallback for items without their own and learns from the ident
        // which one fired.
        FPool->OnTimer(FPool, FIdent, Counter);
    }
}

// The base is at least 1 because intervals are divided by it.
TUCLTimerPool::TUCLTimerPool(QObject* Owner, Word MinInterval)
    : TUCLCustomComponent(Owner), FMinInterval(std::max<Word>(MinInterval, 1))
{
}

TUCLTimerPool::~TUCLTimerPool()
{
    Clear();
}

int TUCLTimerPool::AddItem(Word Ident, Word Interval, TNotifyEvent Handler)
{
    if (FindItem(Ident))
        throw std::runtime_error("Listenindex \xFC" "berschreitet das Maximum (%d)");
    if (Interval < FMinInterval || Interval % FMinInterval != 0)
        throw std::runtime_error(SIntervalNotCompatible);
    auto item = std::make_unique<TUCLTimerItem>(this, Ident);
    item->SetInterval(Interval);
    item->OnTimer = std::move(Handler);
    FItems.push_back(std::move(item));
    // Restarts the shared timer and its tick count, so waiting items begin their interval anew:
    // one with 10 steps that had reached tick 9 waits ten more.
    UpdateWindowTimer(true);
    return Count() - 1;
}

void TUCLTimerPool::RemoveItem(Word Ident)
{
    // Tick does nothing while this is set, so no item fires during the removal.
    FUpdating = true;
    auto it = std::find_if(FItems.begin(), FItems.end(), [&](const auto& i) { return i->Ident() == Ident; });
    if (it != FItems.end()) {
        (*it)->SetEnabled(false);
        (*it)->OnTimer = nullptr;
        FItems.erase(it);
        if (FItems.empty())
            UpdateWindowTimer(false);
    }
    FUpdating = false;
}

TUCLTimerItem* TUCLTimerPool::FindItem(Word Ident) const
{
    for (const auto& item : FItems)
        if (item->Ident() == Ident)
            return item.get();
    return nullptr;
}

void TUCLTimerPool::Clear()
{
    UpdateWindowTimer(false);
    while (!FItems.empty())
        FItems.pop_back();
}

int TUCLTimerPool::ActiveCount() const
{
    return static_cast<int>(std::count_if(FItems.begin(), FItems.end(), [](const auto& i) { return i->Enabled(); }));
}

void TUCLTimerPool::UpdateWindowTimer(bool Run)
{
    FActive = false;
    FTimer.stop();
    if (Run && ActiveCount() > 0) {
        FTimer.start(FMinInterval, this);
        // Starting at 1 makes an item with 3 steps fire on the third tick. From 0, every enabled
        // item would fire on the first, as 0 is a multiple of any step count.
        FTickCounter = 1;
        FActive = true;
    }
}

void TUCLTimerPool::Tick()
{
    if (FUpdating)
        return;
    // Handlers may add or remove items: the count is read anew at every step.
    for (std::size_t i = 0; i < FItems.size(); ++i) {
        TUCLTimerItem* item = FItems[i].get();
        if (item->Enabled() && FTickCounter % item->Steps() == 0)
            item->Fire();
    }
    FTickCounter = FTickCounter == std::numeric_limits<Integer>::max() ? 0 : FTickCounter + 1;
}

void TUCLTimerPool::timerEvent(QTimerEvent* Event)
{
    if (Event->timerId() != FTimer.timerId()) {
        TUCLCustomComponent::timerEvent(Event);
        return;
    }
    // A handler that runs its own event loop lets further timer events in; those ticks are dropped
    // and not counted.
    if (FBusy)
        return;
    FBusy = true;
    try {
        Tick();
    } catch (...) {
        // Cleared before reporting; left set, it would block every later tick.
        FBusy = false;
        ApplicationHandleException(this);
        return;
    }
    FBusy = false;
}

TUCLTimer::TUCLTimer(Word Interval, TNotifyEvent OnTimer, bool Enabled, bool Pooled)
    : OnTimer(std::move(OnTimer)), FPooled(Pooled), FEnabled(Enabled), FInterval(Interval)
{
    Arm();
}

TUCLTimer::~TUCLTimer()
{
    Release();
}

void TUCLTimer::Arm()
{
    Release();
    if (FPooled) {
        // Rounded up to the pool's base, but never past the largest multiple
        // a Word holds (rounding 65535 up would wrap round to 14).
        const int base = 50;
        // Computed in int: 120 becomes 150, and 65535 gives 65550, which is cut to 65500.
        const Word interval = static_cast<Word>(std::min((FInterval + base - 1) / base * base, 0xFFFF / base * base));
        TUCLApplication& app = LibraryApplication();
        // The callback holds a bare pointer to this object, so Release must detach it before the
        // object dies.
        FIdent = app.AddTimer(interval, [this](TPersistent*) { DoTimer(); });
        if (FIdent == 0)
            throw EOutOfResources(SOutOfResources);
        app.FindTimer(FIdent)->SetEnabled(FEnabled);
    } else {
        FTimer = std::make_unique<QTimer>();
        // Qt does not support exceptions leaving a slot, so they are caught here.
        QObject::connect(FTimer.get(), &QTimer::timeout, [this] {
            try {
                DoTimer();
            } catch (...) {
                ApplicationHandleException(this);
            }
        });
        UpdatePlatformTimer();
    }
}

void TUCLTimer::Release()
{
    if (FPooled) {
        if (FIdent == 0)
            return;
        TUCLApplication& app = LibraryApplication();
        if (TUCLTimerItem* item = app.FindTimer(FIdent)) {
            item->SetEnabled(false);
            item->OnTimer = nullptr;
        }
        app.RemoveTimer(FIdent);
        // Zero marks the timer as unregistered, which makes a second Release harmless.
        FIdent = 0;
    } else {
        FTimer.reset();
    }
}

void TUCLTimer::SetEnabled(bool Value)
{
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    if (FPooled) {
        // Without a registered item only FEnabled changes; Arm hands it to the next item.
        if (TUCLTimerItem* item = FIdent ? LibraryApplication().FindTimer(FIdent) : nullptr)
            item->SetEnabled(Value);
    } else {
        UpdatePlatformTimer();
    }
}

void TUCLTimer::SetInterval(Word Value)
{
    if (Value == FInterval)
        return;
    FInterval = Value;
    if (FPooled) {
        if (TUCLTimerItem* item = FIdent ? LibraryApplication().FindTimer(FIdent) : nullptr)
            item->SetInterval(Value);
    } else {
        UpdatePlatformTimer();
    }
}

void TUCLTimer::UpdatePlatformTimer()
{
    // Like the platform timer it stands for, an interval of 0 never fires
    // (a QTimer would fire at every pass of the event loop).
    if (FEnabled && FInterval > 0)
        FTimer->start(FInterval);
    else
        FTimer->stop();
}

void TUCLTimer::DoTimer()
{
    if (OnTimer)
        OnTimer(this);
}

/*
 * Shows one message box per arming, queued to the application's event loop so that Show returns
 * before the box opens.
 */
#include "engine/RunReport.h"

#include "platform/Dialogs.h"

#include <QCoreApplication>

void TRunReport::Show(const AnsiString& text, const AnsiString& caption, const AnsiString& detail, Cardinal icon)
{
    if (shown_)
        return;
    // Set before queueing, so further failures add no second box while the first still waits.
    shown_ = true;
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    QMetaObject::invokeMethod(
        application,
        [text, caption, detail, icon] {
            try {
                MessageBox(text, caption, MB_OK | icon, detail);
            } catch (...) {
                // Nothing may leave the event loop's call.
            }
        },
        Qt::QueuedConnection);
}

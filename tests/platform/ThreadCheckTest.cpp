// The thread checker's suppressions silence Qt's own hand-overs only: a race
// of our own threads on a QString or a QByteArray, whose members live in Qt
// Core, must still be reported. The check runs this program again with the
// suppressions of make tsan, on a test that races on purpose.
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <thread>

namespace {

// Never run by itself: only the check below starts it, in a program of its own.
TEST(ThreadCheckTest, DISABLED_TwoThreadsAppendToOneStringWithoutALock)
{
    QString text(QStringLiteral("x"));
    QByteArray bytes("y");
    const auto append = [&](char c) {
        for (int i = 0; i < 1000; ++i) {
            text.append(QLatin1Char(c));
            bytes.append(c);
        }
    };
    std::thread first(append, 'a');
    std::thread second(append, 'b');
    first.join();
    second.join();
}

TEST(ThreadCheckTest, ARaceOnAQStringIsReported)
{
#ifndef __SANITIZE_THREAD__
    GTEST_SKIP() << "only a program built with the thread checker reports races";
#else
    QTemporaryDir reports;
    ASSERT_TRUE(reports.isValid());
    const QByteArray oldOptions = qgetenv("TSAN_OPTIONS");
    qputenv("TSAN_OPTIONS", "suppressions=" ZK_SOURCE_DIR "/tests/common/tsan.supp halt_on_error=0 log_path="
                                + QFile::encodeName(reports.filePath("report")));
    TChildProcess racing("/proc/self/exe", {"--gtest_also_run_disabled_tests",
                                            "--gtest_filter=ThreadCheckTest.DISABLED_TwoThreadsAppendToOneStringWithoutALock"});
    qputenv("TSAN_OPTIONS", oldOptions);
    ASSERT_GT(racing.Pid(), 0);
    racing.ExitCode();
    QByteArray report;
    for (const QString& name : QDir(reports.path()).entryList(QDir::Files)) {
        QFile file(reports.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        report += file.readAll();
    }
    EXPECT_TRUE(report.contains("WARNING: ThreadSanitizer: data race")) << report.toStdString();
#endif
}

} // namespace

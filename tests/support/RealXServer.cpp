#include "support/RealXServer.h"

#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QThread>

#include <vector>

bool OnRealXServer()
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return true;
    for (const char* program : {"Xvfb", "openbox", "xdotool"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
            // Recorded as a skip of the test that called.
            []() { GTEST_SKIP() << "needs a real window system: Xvfb, openbox and xdotool (scripts/install-deps)"; }();
            return false;
        }
    TChildProcess server("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    const QByteArray display = server.Read(20000).trimmed();
    EXPECT_FALSE(display.isEmpty()) << "Xvfb did not start";
    if (display.isEmpty())
        return false;
    // A window manager, as a user has one: it gives a window the keyboard
    // when it asks for it.
    QTemporaryDir folder;
    const QString started = folder.filePath("started");
    TChildProcess manager("env", {"DISPLAY=:" + display.toStdString(), "openbox", "--sm-disable", "--startup",
                                  "touch " + started.toStdString()});
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(started) && waited.elapsed() < 20000)
        QThread::msleep(20);
    const bool managed = QFile::exists(started);
    EXPECT_TRUE(managed) << "openbox did not start";
    if (!managed)
        return false;
    const ::testing::TestInfo* self = ::testing::UnitTest::GetInstance()->current_test_info();
    TChildProcess test("env", {"DISPLAY=:" + display.toStdString(), "QT_QPA_PLATFORM=xcb",
                               QCoreApplication::applicationFilePath().toStdString(),
                               std::string("--gtest_filter=") + self->test_suite_name() + "." + self->name()});
    QByteArray output;
    for (QByteArray more; !(more = test.Read(120000)).isEmpty();)
        output += more;
    EXPECT_EQ(test.ExitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    return false;
}

void UserInput(std::initializer_list<std::string> words)
{
    QStringList arguments;
    for (const std::string& word : words)
        arguments << QString::fromStdString(word);
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    ASSERT_TRUE(xdotool.waitForFinished(10000)) << "xdotool did not end";
    ASSERT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
    // The server has sent the events; the caller waits for what they do.
    QCoreApplication::processEvents();
}

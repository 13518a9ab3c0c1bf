#include "support/RealXServer.h"

#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPoint>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QThread>

#include <csignal>
#include <vector>

TRealXServer::TRealXServer()
{
    // Without the keyboard's auto-repeat: at a high load the release of a key
    // the user pressed once may reach the server after the repeat delay, which
    // would make one Return several.
    server_ = std::make_unique<TChildProcess>(
        "Xvfb", std::vector<std::string>{"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-r"});
    const QByteArray number = server_->Read(RealXServerBound).trimmed();
    EXPECT_FALSE(number.isEmpty()) << "Xvfb did not start";
    if (number.isEmpty())
        return;
    // A window manager, as a user has one: it gives a window the keyboard
    // when it asks for it.
    QTemporaryDir folder;
    const QString started = folder.filePath("started");
    manager_ = std::make_unique<TChildProcess>(
        "env", std::vector<std::string>{"DISPLAY=:" + number.toStdString(), "openbox", "--sm-disable", "--startup",
                                        "touch " + started.toStdString()});
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(started) && waited.elapsed() < RealXServerBound)
        QThread::msleep(20);
    EXPECT_TRUE(QFile::exists(started)) << "openbox did not start";
    if (QFile::exists(started))
        display_ = ":" + number.toStdString();
}

TRealXServer::~TRealXServer() = default;

void TRealXServer::RunTestHere(const std::vector<std::string>& environment) const
{
    const ::testing::TestInfo* self = ::testing::UnitTest::GetInstance()->current_test_info();
    std::vector<std::string> words{"DISPLAY=" + display_, "QT_QPA_PLATFORM=xcb"};
    words.insert(words.end(), environment.begin(), environment.end());
    words.push_back(QCoreApplication::applicationFilePath().toStdString());
    words.push_back(std::string("--gtest_filter=") + self->test_suite_name() + "." + self->name());
    TChildProcess test("env", words);
    QByteArray output;
    // Until the output ends; a test that stays silent for twice the bound
    // hangs (a modal loop nobody ends) and is ended, never waited for. Twice:
    // a wait of the test's own that runs out at the bound says which one it
    // was before it is ended.
    const int silenceBound = 2 * RealXServerBound;
    for (;;) {
        QElapsedTimer silence;
        silence.start();
        const QByteArray more = test.Read(silenceBound);
        if (!more.isEmpty()) {
            output += more;
            continue;
        }
        if (silence.elapsed() >= silenceBound) {
            ADD_FAILURE() << "the test in the real window wrote nothing for " << silenceBound / 1000
                          << " s and was ended:\n" << output.toStdString();
            ::kill(test.Pid(), SIGKILL);
        }
        break;
    }
    EXPECT_EQ(test.ExitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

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
    const TRealXServer server;
    if (!server.Display().empty())
        server.RunTestHere();
    return false;
}

void UserInput(std::initializer_list<std::string> words)
{
    QStringList arguments;
    for (const std::string& word : words)
        arguments << QString::fromStdString(word);
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    ASSERT_TRUE(xdotool.waitForFinished(RealXServerBound)) << "xdotool did not end";
    ASSERT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
    // The server has sent the events; the caller waits for what they do.
    QCoreApplication::processEvents();
}

void UserPointerTo(const QPoint& global)
{
    UserInput({"mousemove", std::to_string(global.x()), std::to_string(global.y())});
}

void TypeCharacters(const QString& typed)
{
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const qsizetype n = typed.at(i).isHighSurrogate() ? 2 : 1;
        QWidget* keys = QApplication::focusWidget();
        if (!keys)
            break;
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, typed.mid(i, n));
        QApplication::sendEvent(keys, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, typed.mid(i, n));
        QApplication::sendEvent(keys, &release);
        i += n - 1;
    }
    QCoreApplication::processEvents();
}

void TUserTypesFileName::Look(QFileDialog& files)
{
    if (!files.isVisible() || QApplication::activeWindow() != &files)
        return;
    const auto* edit = files.findChild<QLineEdit*>("fileNameEdit");
    if (!typed_) {
        typed_ = true;
        UserInput({"key", "ctrl+a", "type", name_.toStdString()});
    } else if (edit && edit->text() == name_ && !returned_) {
        returned_ = true;
        UserInput({"key", "Return"});
    }
}

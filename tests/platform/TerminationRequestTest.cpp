#include <gtest/gtest.h>

#include "platform/TerminationRequest.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <csignal>

namespace {

// The request arrives through the event loop, not inside the signal handler,
// and once per installation's handler; a blocked request waits for the
// installation.
TEST(TerminationRequest, SignalReachesTheHandlerThroughTheEventLoop)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &set, nullptr), 0);
    ASSERT_EQ(raise(SIGTERM), 0);   // pending while blocked

    int calls = 0;
    InstallTerminationHandler([&calls] { ++calls; });
    EXPECT_EQ(calls, 0);
    QElapsedTimer patience;
    patience.start();
    while (calls == 0 && patience.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(calls, 1);

    int later = 0;
    InstallTerminationHandler([&later] { ++later; });
    ASSERT_EQ(raise(SIGTERM), 0);
    patience.restart();
    while (later == 0 && patience.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(later, 1);
    EXPECT_EQ(calls, 1);
    RemoveTerminationHandler();
}

// Each signal that asks the program to end (a logout, a closed terminal,
// Ctrl+C) reaches the handler as SIGTERM does; one the program was started
// to ignore (nohup, a background job) stays ignored.
TEST(TerminationRequest, EverySignalThatAsksTheEndReachesTheHandler)
{
    const struct {
        const char* Name;
        int Signal;
    } ends[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}};
    const auto deliver = [](int signal, const int& calls) {
        if (raise(signal) != 0)
            return false;
        QElapsedTimer patience;
        patience.start();
        while (calls == 0 && patience.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return true;
    };
    for (const auto& s : ends) {
        SCOPED_TRACE(s.Name);
        // As from a terminal, whatever the test runs under.
        std::signal(s.Signal, SIG_DFL);
        int calls = 0;
        InstallTerminationHandler([&calls] { ++calls; });
        ASSERT_TRUE(deliver(s.Signal, calls));
        EXPECT_EQ(calls, 1);
        RemoveTerminationHandler();

        // Ignored before the installation: the process goes on, nothing is called.
        std::signal(s.Signal, SIG_IGN);
        int ignored = 0;
        InstallTerminationHandler([&ignored] { ++ignored; });
        ASSERT_EQ(raise(s.Signal), 0);
        QCoreApplication::processEvents();
        EXPECT_EQ(ignored, 0);
        RemoveTerminationHandler();
        std::signal(s.Signal, SIG_DFL);
    }
}

} // namespace

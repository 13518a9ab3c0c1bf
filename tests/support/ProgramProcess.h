// The program run as a process of its own, offscreen, and ended from outside
// as a logout ends it.
#pragma once

#include <QProcess>
#include <QString>

#include <csignal>
#include <sys/types.h>

// Set up to start offscreen; a SIGTERM, SIGHUP or SIGINT waits until the
// program is ready for it, however soon it comes.
inline void PrepareProgramProcess(QProcess& program)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.setChildProcessModifier([] {
        // As from a terminal, whatever the test runs under (a background
        // job ignores the interrupt).
        sigset_t set;
        sigemptyset(&set);
        for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
            std::signal(signal, SIG_DFL);
            sigaddset(&set, signal);
        }
        sigprocmask(SIG_BLOCK, &set, nullptr);
    });
}

// Sends the signal to the started program: true when it ended by itself
// with exit code 0; a program that does not end within a minute is killed.
inline bool TerminateProgramProcess(QProcess& program, int signal = SIGTERM)
{
    ::kill(static_cast<pid_t>(program.processId()), signal);
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished();
        return false;
    }
    return program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0;
}

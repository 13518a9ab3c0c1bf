// A helper program started with fork and exec, its standard output read
// through a pipe. Tests of threaded parts use it instead of QProcess: Qt
// starts children with a vfork-style clone whose child runs on the parent's
// thread state, which ThreadSanitizer cannot follow (it then misses the
// parent's later locks and reports races that are not there).
#pragma once

#include <QByteArray>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

class TChildProcess {
public:
    // The program is looked up on PATH; standard error stays the test's.
    TChildProcess(const std::string& program, const std::vector<std::string>& arguments)
    {
        std::vector<std::string> words{program};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        int pipeEnds[2];
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
#ifdef __SANITIZE_THREAD__
            // Qt sizes its pool by the processors a program may use: on one,
            // the child's pool has one thread, as the test programs' has.
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(::sched_getcpu(), &one);
            ::sched_setaffinity(0, sizeof one, &one);
#endif
            ::dup2(pipeEnds[1], STDOUT_FILENO);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(pipeEnds[1]);
        output_ = pipeEnds[0];
    }
    ~TChildProcess()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ExitCode();
        }
        if (output_ >= 0)
            ::close(output_);
    }
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    pid_t Pid() const { return pid_; }
    // What the child wrote, waiting up to waitMs for the first bytes.
    QByteArray Read(int waitMs)
    {
        QByteArray bytes;
        pollfd ready{output_, POLLIN, 0};
        while (output_ >= 0 && ::poll(&ready, 1, bytes.isEmpty() ? waitMs : 0) > 0) {
            char buffer[4096];
            const ssize_t got = ::read(output_, buffer, sizeof buffer);
            if (got <= 0)
                break;
            bytes.append(buffer, got);
        }
        return bytes;
    }
    // Waits for the end; the exit code, or -1 when it did not end normally.
    int ExitCode()
    {
        int status = 0;
        const bool reaped = pid_ > 0 && ::waitpid(pid_, &status, 0) == pid_;
        pid_ = -1;
        return reaped && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int output_ = -1;
};

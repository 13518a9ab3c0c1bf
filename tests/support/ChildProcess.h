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

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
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
    // A signal (another child of the test ending) does not end the wait.
    QByteArray Read(int waitMs)
    {
        QByteArray bytes;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        while (output_ >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd ready{output_, POLLIN, 0};
            const int polled = ::poll(&ready, 1, bytes.isEmpty() ? int(std::max<std::int64_t>(left.count(), 0)) : 0);
            if (polled < 0 && errno == EINTR)
                continue;
            if (polled <= 0)
                break;
            char buffer[4096];
            const ssize_t got = ::read(output_, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            bytes.append(buffer, got);
        }
        return bytes;
    }
    // The child's next line without its end, waiting up to waitMs for it
    // whole: a line may come in pieces, and what follows it waits for the
    // next call.
    QByteArray ReadLine(int waitMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        while (!lines_.contains('\n')) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            const QByteArray more = left.count() > 0 ? Read(int(left.count())) : QByteArray();
            if (more.isEmpty())
                break;
            lines_ += more;
        }
        const qsizetype end = lines_.indexOf('\n');
        const QByteArray line = end < 0 ? lines_ : lines_.left(end);
        lines_ = end < 0 ? QByteArray() : lines_.mid(end + 1);
        return line;
    }
    // Whether the child has ended, without waiting (an ended child is reaped).
    bool Ended()
    {
        int status = 0;
        if (pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == pid_)
            pid_ = -1;
        return pid_ <= 0;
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
    QByteArray lines_;   // read beyond the last line taken
};

#include "components/system/LineAppender.h"

#include "platform/AnsiChars.h"
#include "platform/AnsiUtf8.h"
#include "platform/Paths.h"
#include "platform/SafeSave.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool TLineAppender::Create(const AnsiString& fileName, TCreate how)
{
    // A switch under way goes on beside the next file's lines (a reset must
    // not wait for it); one of the file emptied now is dropped.
    if (rewrite_)
        left_.push_back(std::move(rewrite_));
    CloseFile();
    path_ = QFile::encodeName(QtFileName(fileName));
    std::erase_if(left_, [this](const auto& left) { return left->Path == path_; });
    utf8_ = false;
    return OpenByName(O_CREAT | (how == TCreate::New ? O_EXCL : O_TRUNC));
}

// Whether the open file begins with UTF-8's byte-order mark.
bool TLineAppender::ReadsUtf8() const
{
    char head[Utf8ByteOrderMark.size()];
    ssize_t n;
    do
        n = ::pread(fd_, head, sizeof head, 0);
    while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(sizeof head) && std::string_view(head, sizeof head) == Utf8ByteOrderMark;
}

// The rewrite's worker reads the file through a descriptor of its own and
// writes the file beside; the step tells it how far the whole lines it has
// added reach, and it tells the step where it is.
struct TLineAppender::TRewrite {
    enum TState { Running, CaughtUp, Failed };
    static constexpr std::size_t Chunk = 1 << 16;

    int Source = -1;
    int Target = -1;
    QByteArray Path;
    std::unique_ptr<TSaveBeside> Save;   // the file beside, until it takes the name
    off_t LatinEnd = 0;                 // [0, LatinEnd) is Windows-1252, the rest UTF-8 already
    std::atomic<off_t> Written{0};      // the end of the step's whole lines
    std::atomic<off_t> Copied{0};       // what the target holds of the file, once caught up
    std::atomic<int> State{Running};
    std::atomic<int> Error{0};
    std::atomic<bool> Stop{false};
    std::thread Worker;

    ~TRewrite()
    {
        Stop = true;
        if (Worker.joinable())
            Worker.join();
        if (Target >= 0)
            ::close(Target);
        if (Source >= 0)
            ::close(Source);
    }

    bool WriteAll(const char* data, std::size_t size)
    {
        while (size > 0) {
            const ssize_t n = ::write(Target, data, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                Error = n < 0 ? errno : ENOSPC;
                return false;
            }
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }

    // [at, end) of the file into the target, converted from Windows-1252 or
    // as it is; a converted chunk ends after a line end where it has one, so
    // no character is cut between two chunks.
    bool Copy(off_t& at, off_t end, bool convert, std::vector<char>& chunk)
    {
        while (at < end) {
            if (Stop)
                return false;
            const ssize_t n = ::pread(Source, chunk.data(), std::min<off_t>(Chunk, end - at), at);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                Error = n < 0 ? errno : EIO;
                return false;
            }
            std::size_t take = static_cast<std::size_t>(n);
            if (convert && at + n < end)
                if (const void* lineEnd = ::memrchr(chunk.data(), '\n', take))
                    take = static_cast<std::size_t>(static_cast<const char*>(lineEnd) - chunk.data()) + 1;
            const std::string_view piece(chunk.data(), take);
            if (!(convert ? WriteAll(AnsiToUtf8(piece)) : WriteAll(piece.data(), piece.size())))
                return false;
            at += static_cast<off_t>(take);
        }
        return true;
    }
    bool WriteAll(const std::string& text) { return WriteAll(text.data(), text.size()); }

    // On the step, once the worker has ended: the step's lines since it
    // caught up (a line or two) go after its, and the rewritten file takes
    // the name. False, the file cut back to its Windows-1252 lines and Error
    // set, when that or the worker failed.
    bool Finish()
    {
        Worker.join();
        bool ok = State == CaughtUp;
        if (ok) {
            std::vector<char> chunk(Chunk);
            off_t at = Copied;
            ok = Copy(at, Written, false, chunk);
            if (ok && ::close(std::exchange(Target, -1)) != 0) {
                Error = errno;
                ok = false;
            }
            if (ok && !Save->Commit()) {
                Error = errno;
                ok = false;
            }
        }
        if (!ok) {
            if (Error == 0)
                Error = EIO;
            while (::ftruncate(Source, LatinEnd) < 0 && errno == EINTR) {
            }
        }
        return ok;
    }

    void Run()
    {
        std::vector<char> chunk(Chunk);
        off_t at = 0;
        bool ok = WriteAll(Utf8ByteOrderMark.data(), Utf8ByteOrderMark.size()) && Copy(at, LatinEnd, true, chunk);
        // The step's lines since, synced once with the rest, then caught up
        // again: what is left for the step is what came during the sync.
        for (bool synced = false; ok;) {
            ok = Copy(at, Written.load(), false, chunk);
            if (!ok || synced)
                break;
            synced = true;
            if (::fdatasync(Target) != 0) {
                Error = errno;
                ok = false;
            }
        }
        Copied = at;
        State = ok ? CaughtUp : Failed;
    }
};

TLineAppender::TLineAppender() = default;

TLineAppender::~TLineAppender()
{
    Close();
}

bool TLineAppender::OpenByName(int flags)
{
    do
        fd_ = ::open(path_.constData(), flags | O_RDWR | O_APPEND | O_CLOEXEC, 0666);
    while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0)
        error_ = errno;
    return fd_ >= 0;
}

// The lines so far, in Windows-1252, begin to become UTF-8 behind the
// byte-order mark, on the worker; the lines from now on are UTF-8. False
// (the file as it was) when no file can be made beside it.
bool TLineAppender::StartUtf8()
{
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        error_ = errno;
        return false;
    }
    auto rewrite = std::make_unique<TRewrite>();
    rewrite->Path = path_;
    rewrite->LatinEnd = st.st_size;
    rewrite->Written = st.st_size;
    rewrite->Save = std::make_unique<TSaveBeside>(path_);
    if (!rewrite->Save->IsOpen()) {
        error_ = rewrite->Save->Error();
        return false;
    }
    rewrite->Target = rewrite->Save->Release();
    rewrite->Source = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (rewrite->Source < 0) {
        error_ = errno;
        return false;
    }
    TRewrite& worker = *rewrite;
    rewrite->Worker = std::thread([&worker] { worker.Run(); });
    rewrite_ = std::move(rewrite);
    utf8_ = true;
    return true;
}

// The rewritten file takes the name once its worker has caught up (at once
// with wait), and is open again by its name. True while the worker still
// runs. False when the rewrite failed: the file is cut back to its
// Windows-1252 lines.
bool TLineAppender::FinishUtf8(bool wait)
{
    if (!wait && rewrite_->State == TRewrite::Running)
        return true;
    const bool ok = rewrite_->Finish();
    if (!ok) {
        error_ = rewrite_->Error;
        utf8_ = false;
    }
    rewrite_.reset();
    if (!ok)
        return false;
    ::close(fd_);
    return OpenByName(0);
}

// The switches of the files left for another (Create), as FinishUtf8.
bool TLineAppender::FinishLeft(bool wait)
{
    bool ok = true;
    std::erase_if(left_, [&](const std::unique_ptr<TRewrite>& left) {
        if (!wait && left->State == TRewrite::Running)
            return false;
        if (!left->Finish()) {
            error_ = left->Error;
            ok = false;
        }
        return true;
    });
    return ok;
}

// The open file has no name left (deleted, or another file renamed over
// it): the name is opened again, made when it is missing.
bool TLineAppender::Reopen()
{
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || st.st_nlink > 0)
        return true;
    rewrite_.reset();   // the lines it would keep went with the old file
    ::close(fd_);
    if (!OpenByName(O_CREAT))
        return false;
    utf8_ = ReadsUtf8();
    return true;
}

bool TLineAppender::AddLine(const AnsiString& line)
{
    const bool leftDone = left_.empty() || FinishLeft(false);
    if (fd_ < 0 || !Reopen())
        return false;
    // A failed switch is told with this line, which then waits for the
    // next one with letters to try again.
    if (rewrite_ && !FinishUtf8(false))
        return false;
    if (!utf8_ && AnsiHasKeptLetters(line) && !StartUtf8())
        return false;
    if (utf8_)
        line_ = AnsiToUtf8(line);
    else
        line_.assign(line);
    line_ += "\r\n";
    std::size_t done = 0;
    while (done < line_.size()) {
        const ssize_t n = ::write(fd_, line_.data() + done, line_.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error_ = n < 0 ? errno : ENOSPC;
            // Disk full or the like: the line is lost, and the part of it
            // that reached the file goes again so that the next line starts
            // on a line of its own.
            if (const off_t end = ::lseek(fd_, 0, SEEK_END); done > 0 && end >= off_t(done))
                while (::ftruncate(fd_, end - off_t(done)) < 0 && errno == EINTR) {
                }
            // A switch the disk has no room for even in its first line is
            // given up at once.
            if (rewrite_ && rewrite_->Written == rewrite_->LatinEnd) {
                rewrite_.reset();
                utf8_ = false;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (rewrite_)
        rewrite_->Written += static_cast<off_t>(line_.size());
    return leftDone;
}

void TLineAppender::Truncate()
{
    rewrite_.reset();
    if (fd_ >= 0)
        while (::ftruncate(fd_, 0) < 0 && errno == EINTR) {
        }
    utf8_ = false;
}

void TLineAppender::CloseFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool TLineAppender::Close()
{
    bool ok = FinishLeft(true);
    if (rewrite_)
        ok = FinishUtf8(true) && ok;
    CloseFile();
    return ok;
}

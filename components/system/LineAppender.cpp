#include "components/system/LineAppender.h"

#include "platform/AnsiChars.h"
#include "platform/AnsiUtf8.h"
#include "platform/Paths.h"
#include "platform/QueuedCall.h"
#include "platform/SafeSave.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <memory>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The worker reads the earlier file through a descriptor of its own, writes
// it converted beside, then the lines the step hands it, and renames the
// file beside over the name once it has them all. The step hands lines over
// and learns the end under the mutex; the rename is done under it too, so a
// line handed over is either in the renamed file or written by the step
// after it, and a drop never meets a rename half done.
struct TLineAppender::TSwitch {
    enum TState { Running, Done, Failed };
    static constexpr std::size_t Chunk = 1 << 16;

    int Source = -1;
    int Target = -1;
    AnsiString Name;
    QByteArray Path;
    std::unique_ptr<TSaveBeside> Save;  // the file beside, until it takes the name
    off_t LatinEnd = 0;                 // the earlier file, Windows-1252
    TLostLines TellLost;
    std::mutex Mutex;
    std::vector<AnsiString> Lines;      // every line handed over, in order
    TState State = Running;             // under Mutex
    int Error = 0;                      // under Mutex: why it failed
    bool Stop = false;                  // under Mutex: dropped, its lines with it
    bool Left = false;                  // under Mutex: its file is closed, no step will see it end
    std::atomic<bool> Ended{false};     // the worker has returned
    std::thread Worker;

    ~TSwitch()
    {
        if (Worker.joinable())
            Worker.join();
    }

    bool Stopped()
    {
        std::lock_guard lock(Mutex);
        return Stop;
    }

    // The system's error of a write that failed.
    int WriteAll(const char* data, std::size_t size)
    {
        while (size > 0) {
            const ssize_t n = ::write(Target, data, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return n < 0 ? errno : ENOSPC;
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return 0;
    }
    int WriteAll(std::string_view text) { return WriteAll(text.data(), text.size()); }

    // The earlier file into the target, converted from Windows-1252; a chunk
    // ends after a line end where it has one, so no character is cut between
    // two chunks.
    int Convert()
    {
        std::vector<char> chunk(Chunk);
        for (off_t at = 0; at < LatinEnd;) {
            if (Stopped())
                return ECANCELED;
            const ssize_t n = ::pread(Source, chunk.data(), std::min<off_t>(Chunk, LatinEnd - at), at);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return n < 0 ? errno : EIO;
            std::size_t take = static_cast<std::size_t>(n);
            if (at + n < LatinEnd)
                if (const void* lineEnd = ::memrchr(chunk.data(), '\n', take))
                    take = static_cast<std::size_t>(static_cast<const char*>(lineEnd) - chunk.data()) + 1;
            if (const int error = WriteAll(AnsiToUtf8(AnsiFromDeviceBytes(std::string_view(chunk.data(), take)))))
                return error;
            at += static_cast<off_t>(take);
        }
        return 0;
    }

    // The lines handed over since those written, all of them written; synced
    // once, then the rename when no line came meanwhile. The system's error
    // when that failed, ECANCELED when dropped.
    int WriteLines()
    {
        std::size_t written = 0;
        std::vector<AnsiString> batch;
        for (bool synced = false;;) {
            {
                std::lock_guard lock(Mutex);
                if (Stop)
                    return ECANCELED;
                if (written == Lines.size() && synced) {
                    // The folder is synced after the mutex.
                    if (!Save->Commit(false))
                        return errno;
                    State = Done;
                    return 0;
                }
                batch.assign(Lines.begin() + std::ptrdiff_t(written), Lines.end());
                written = Lines.size();
            }
            for (const AnsiString& line : batch)
                if (const int error = WriteAll(AnsiToUtf8(line) + "\r\n"))
                    return error;
            if (!synced) {
                if (::fdatasync(Target) != 0)
                    return errno;
                synced = true;
            }
        }
    }

    void Run()
    {
        int error = WriteAll(Utf8ByteOrderMark);
        if (error == 0)
            error = Convert();
        if (error == 0)
            error = WriteLines();
        ::close(Target);
        ::close(Source);
        if (error == 0) {
            // The new name is an entry of the folder; the file is there
            // whether or not the sync can be done.
            SyncFolder(QFile::encodeName(QFileInfo(QFile::decodeName(Path)).path()));
        } else {
            {
                std::lock_guard lock(Mutex);
                State = Failed;
                Error = error;
                // The step tells its own file's lines at its next line; those
                // of a file it has left are told from here.
                if (Left && !Stop && TellLost)
                    if (QCoreApplication* application = QCoreApplication::instance())
                        PostQueuedCall(application, [tell = TellLost, name = Name, error, lost = std::move(Lines)] {
                            tell(name, error, lost);
                        });
            }
            // The file beside goes only once the failure is known: whoever
            // sees it gone sees the switch ended, and its next line is not
            // handed to a switch that can no longer write it.
            Save.reset();
        }
        Ended = true;
    }

    // On the step, under Mutex, once it failed: its lines told.
    void TellFailure()
    {
        if (!Stop && TellLost)
            TellLost(Name, Error, Lines);
    }
};

bool TLineAppender::Create(const AnsiString& fileName, TCreate how)
{
    ReapLeft();
    const QByteArray path = QFile::encodeName(QtFileName(fileName));
    // A switch under way goes on beside the next file's lines (a reset must
    // not wait for it); one of the file emptied now is dropped, so it cannot
    // take the name after the emptying.
    if (switch_)
        Leave();
    for (const std::shared_ptr<TSwitch>& left : left_)
        if (left->Path == path)
            Drop(left);
    CloseFile();
    name_ = fileName;
    path_ = path;
    utf8_ = false;
    return OpenByName(how == TCreate::New ? O_EXCL : O_TRUNC);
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

TLineAppender::TLineAppender() = default;

TLineAppender::~TLineAppender()
{
    Close();
}

bool TLineAppender::OpenByName(int flags)
{
    // Made when missing; a link, a pipe or a device at the name is refused.
    fd_ = OpenInPlace(path_, flags | O_RDWR | O_APPEND);
    if (fd_ < 0)
        error_ = errno;
    return fd_ >= 0;
}

// The switch of the open file begins with line, which it holds for the
// rewritten file. False (the line lost, the file as it was) when no file
// can be made beside it.
bool TLineAppender::StartUtf8(const AnsiString& line)
{
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        error_ = errno;
        return false;
    }
    auto running = std::make_shared<TSwitch>();
    running->Save = std::make_unique<TSaveBeside>(path_);
    if (!running->Save->IsOpen()) {
        error_ = running->Save->Error();
        return false;
    }
    running->Target = running->Save->Release();
    running->Source = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (running->Source < 0) {
        error_ = errno;
        ::close(running->Target);
        return false;
    }
    running->Name = name_;
    running->Path = path_;
    running->LatinEnd = st.st_size;
    running->TellLost = tellLost_;
    running->Lines.push_back(line);
    running->Worker = std::thread([&worker = *running] { worker.Run(); });
    switch_ = std::move(running);
    return true;
}

// Stops a switch where it is, its lines dropped: it no longer takes the
// name. True when it already had: the name holds the rewritten file.
bool TLineAppender::Drop(const std::shared_ptr<TSwitch>& running)
{
    std::lock_guard lock(running->Mutex);
    running->Stop = true;
    return running->State == TSwitch::Done;
}

// The switch of the open file goes on without the step: a failure already
// met is told now, a later one by the worker.
void TLineAppender::Leave()
{
    {
        std::lock_guard lock(switch_->Mutex);
        if (switch_->State == TSwitch::Failed)
            switch_->TellFailure();
        switch_->Left = true;
    }
    left_.push_back(std::move(switch_));
}

// The switches of files closed since that have ended.
void TLineAppender::ReapLeft()
{
    std::erase_if(left_, [](const std::shared_ptr<TSwitch>& left) { return left->Ended.load(); });
}

// The open file has no name left (deleted, or another file renamed over
// it): the name is opened again, made when it is missing.
bool TLineAppender::Reopen()
{
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || st.st_nlink > 0)
        return true;
    ::close(fd_);
    if (!OpenByName(0))
        return false;
    utf8_ = ReadsUtf8();
    return true;
}

bool TLineAppender::AddLine(const AnsiString& line)
{
    ReapLeft();
    if (fd_ < 0)
        return false;
    if (switch_) {
        std::unique_lock lock(switch_->Mutex);
        if (switch_->State == TSwitch::Running) {
            switch_->Lines.push_back(line);
            return true;
        }
        // Renamed: the lines from now on go to the rewritten file. Failed:
        // the earlier file is as it was, its lines are told before this
        // one's fate, and this line may start again.
        const bool done = switch_->State == TSwitch::Done;
        if (!done)
            switch_->TellFailure();
        lock.unlock();
        left_.push_back(std::move(switch_));
        if (done) {
            ::close(fd_);
            if (!OpenByName(0))
                return false;
            utf8_ = true;
        }
    }
    if (!Reopen())
        return false;
    if (!utf8_ && AnsiHasKeptLetters(line))
        return StartUtf8(line);
    if (utf8_)
        line_ = AnsiToUtf8(line);
    else
        line_ = AnsiToDeviceBytes(line);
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
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void TLineAppender::Truncate()
{
    if (switch_) {
        const bool renamed = Drop(switch_);
        left_.push_back(std::move(switch_));
        if (renamed) {
            ::close(fd_);
            OpenByName(0);
        }
    }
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

void TLineAppender::Close()
{
    if (switch_)
        Leave();
    ReapLeft();
    CloseFile();
}

#include "components/system/LineAppender.h"

#include "components/system/LineFile.h"

#include "platform/AnsiChars.h"
#include "platform/AnsiUtf8.h"
#include "platform/DeviceBytes.h"
#include "platform/Paths.h"
#include "platform/QueuedCall.h"
#include "platform/SafeSave.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads size bytes at offset; the system's error, EIO when the file ends first.
int ReadAt(int fd, char* data, std::size_t size, off_t offset)
{
    while (size > 0) {
        const ssize_t n = ::pread(fd, data, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return 0;
}

// All bytes written (at the file's end where it was opened to append); the
// system's error otherwise.
int WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

// Bytes appended whole to a file opened to append, or not at all: on a full
// disk the part that reached it goes again, so that the file ends after a
// whole line.
int AppendWhole(int fd, std::string_view bytes)
{
    const off_t before = ::lseek(fd, 0, SEEK_END);
    const int error = WriteAll(fd, bytes);
    if (error != 0 && before >= 0)
        while (::ftruncate(fd, before) < 0 && errno == EINTR) {
        }
    return error;
}

// A file without a name in the folder of path (none beside the file to
// clean up after a killed process), for the lines of a switch.
int OpenUnnamedBeside(const QByteArray& path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(path)).path());
    int fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // A file system without unnamed files: one named, unlinked at once.
        QByteArray name = folder + "/.lines-XXXXXX";
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0)
            ::unlink(name.constData());
    }
    return fd;
}

} // namespace

// The worker reads the earlier file through a descriptor of its own, writes
// it converted beside, then the lines the step handed over (waiting in the
// file of lines, Spill), and renames the file beside over the name once it
// has them all. The step hands lines over and learns the end under the
// mutex; the rename is done under it too, so a line handed over is either in
// the renamed file or written by the step after it, and a drop never meets a
// rename half done. A switch that fails gives the earlier file the lines it
// holds, a batch at a time under the mutex, so a drop (a truncate, the same
// name made anew) stops it between two batches.
struct TLineAppender::TSwitch {
    enum TState { Running, Failing, Done, Failed };
    static constexpr std::size_t Chunk = 1 << 16;

    int Source = -1;                    // the earlier file, Windows-1252, opened to append
    int Target = -1;
    int Spill = -1;                     // each line its size (8 bytes) and its stored bytes
    AnsiString Name;
    QByteArray Path;
    std::unique_ptr<TSaveBeside> Save;  // the file beside, until it takes the name
    off_t LatinEnd = 0;
    TLostLines TellLost;
    std::mutex Mutex;
    std::condition_variable Changed;    // the state, or the lines held
    off_t Spilled = 0;                  // under Mutex: the end of the lines on disk
    int SpillError = 0;                 // under Mutex: a line could not wait on disk
    std::vector<AnsiString> Held;       // under Mutex: the lines after that, in memory
    std::size_t HeldBytes = 0;          // under Mutex
    TLineLoss Lost;                     // under Mutex once Failed: what the earlier file did not take
    TState State = Running;             // under Mutex
    int Error = 0;                      // under Mutex: why it failed
    bool Stop = false;                  // under Mutex: dropped, its lines with it
    bool Left = false;                  // under Mutex: its file is closed, no step will see it end

    ~TSwitch()
    {
        for (const int fd : {Source, Target, Spill})
            if (fd >= 0)
                ::close(fd);
    }

    // On the step, under Mutex: the line waits on disk, or in memory when
    // the disk takes it not (the switch then fails); beyond MaxHeldBytes the
    // step waits until the switch has given them back (not before its
    // worker runs: the first line is handed before it starts).
    void Hand(const AnsiString& line, std::unique_lock<std::mutex>& lock, bool running = true)
    {
        if (SpillError == 0) {
            const std::uint64_t size = line.size();
            std::string record(reinterpret_cast<const char*>(&size), sizeof size);
            record += line;
            const int error = WriteAll(Spill, record);
            if (error == 0) {
                Spilled += static_cast<off_t>(record.size());
                return;
            }
            // The part that reached it goes again; the worker reads up to Spilled.
            while (::ftruncate(Spill, Spilled) < 0 && errno == EINTR) {
            }
            SpillError = error;
            Changed.notify_all();
        }
        HeldBytes += line.size();
        Held.push_back(line);
        if (running)
            Changed.wait(lock, [this] { return State != Running || Stop || HeldBytes <= MaxHeldBytes; });
    }

    // The lines on disk in [from, to), each to each (which returns an error
    // to end with).
    template <class TEach>
    int ReadSpilled(off_t from, off_t to, TEach each)
    {
        std::string pending;   // read, not yet taken, from the byte at
        off_t at = from;
        std::size_t taken = 0;
        while (from < to) {
            std::uint64_t size = 0;
            const std::size_t have = pending.size() - taken;
            if (have >= sizeof size)
                std::memcpy(&size, pending.data() + taken, sizeof size);
            if (have < sizeof size || have - sizeof size < size) {
                const std::size_t need = have < sizeof size ? sizeof size : sizeof size + size;
                const std::size_t more = std::min<std::size_t>(std::max(need, Chunk) - have, std::size_t(to - at));
                pending.erase(0, taken);
                taken = 0;
                const std::size_t kept = pending.size();
                pending.resize(kept + more);
                if (const int error = more == 0 ? EIO : ReadAt(Spill, pending.data() + kept, more, at))
                    return error;
                at += static_cast<off_t>(more);
                continue;
            }
            if (const int error = each(std::string_view(pending).substr(taken + sizeof size, size)))
                return error;
            taken += sizeof size + size;
            from += static_cast<off_t>(sizeof size + size);
        }
        return 0;
    }

    // The earlier file into the target, converted from Windows-1252; a chunk
    // ends after a line end where it has one, so no character is cut between
    // two chunks.
    int Convert()
    {
        std::vector<char> chunk(Chunk);
        for (off_t at = 0; at < LatinEnd;) {
            {
                std::lock_guard lock(Mutex);
                if (Stop)
                    return ECANCELED;
                if (SpillError != 0)
                    return SpillError;
            }
            const ssize_t n = ::pread(Source, chunk.data(), std::min<off_t>(Chunk, LatinEnd - at), at);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return n < 0 ? errno : EIO;
            std::size_t take = static_cast<std::size_t>(n);
            if (at + n < LatinEnd)
                if (const void* lineEnd = ::memrchr(chunk.data(), '\n', take))
                    take = static_cast<std::size_t>(static_cast<const char*>(lineEnd) - chunk.data()) + 1;
            if (const int error =
                    WriteAll(Target, AnsiToUtf8(TDeviceBytes(std::string_view(chunk.data(), take)).Text())))
                return error;
            at += static_cast<off_t>(take);
        }
        return 0;
    }

    // The lines handed over, all of them written; synced once, then the
    // rename when no line came meanwhile. The system's error when that
    // failed, ECANCELED when dropped.
    int WriteLines()
    {
        off_t written = 0;
        std::string batch;
        const auto flush = [&] {
            const int error = WriteAll(Target, batch);
            batch.clear();
            return error;
        };
        for (bool synced = false;;) {
            off_t end = 0;
            {
                std::lock_guard lock(Mutex);
                if (Stop)
                    return ECANCELED;
                if (SpillError != 0)
                    return SpillError;
                if (written == Spilled && synced) {
                    // The folder is synced after the mutex.
                    if (!Save->Commit(false))
                        return errno;
                    State = Done;
                    Changed.notify_all();
                    return 0;
                }
                end = Spilled;
            }
            int error = ReadSpilled(written, end, [&](std::string_view line) {
                batch += AnsiToUtf8(line);
                batch += "\r\n";
                return batch.size() >= Chunk ? flush() : 0;
            });
            if (error == 0)
                error = flush();
            if (error != 0)
                return error;
            written = end;
            if (!synced) {
                if (::fdatasync(Target) != 0)
                    return errno;
                synced = true;
            }
        }
    }

    // On the worker, under Mutex, after the switch failed: each line the
    // earlier file can take goes to it in Windows-1252, the others are lost.
    void GiveBack(std::string_view line, int& sourceError)
    {
        if (sourceError == 0 && !AnsiHasKeptLetters(line))
            if (sourceError = AppendWhole(Source, TDeviceBytes::FromText(AnsiString(line) + "\r\n").View()); sourceError == 0)
                return;
        Lost.Add(line);
    }

    // The lines the failed switch holds go back to the earlier file, a batch
    // at a time; the step waits meanwhile.
    void GiveBackAll()
    {
        int sourceError = 0;
        for (off_t given = 0;;) {
            std::unique_lock lock(Mutex);
            if (Stop)
                return;
            if (given < Spilled) {
                // One chunk's worth at a time: a drop waits no longer.
                off_t end = given;
                const int error = ReadSpilled(given, Spilled, [&](std::string_view line) {
                    GiveBack(line, sourceError);
                    end += static_cast<off_t>(sizeof(std::uint64_t) + line.size());
                    return end - given >= off_t(Chunk) ? ECANCELED : 0;
                });
                // Lines on disk that cannot be read back end the giving back.
                given = error != 0 && error != ECANCELED ? Spilled : end;
                continue;
            }
            for (const AnsiString& line : Held)
                GiveBack(line, sourceError);
            Held.clear();
            Held.shrink_to_fit();
            HeldBytes = 0;
            State = Failed;
            Changed.notify_all();
            return;
        }
    }

    void Run()
    {
        int error = WriteAll(Target, Utf8ByteOrderMark);
        if (error == 0)
            error = Convert();
        if (error == 0)
            error = WriteLines();
        ::close(Target);
        Target = -1;
        if (error == 0) {
            // The new name is an entry of the folder; the file is there
            // whether or not the sync can be done.
            SyncFolder(QFile::encodeName(QFileInfo(QFile::decodeName(Path)).path()));
            return;
        }
        {
            // From here on the step waits for the lines to go back first.
            std::lock_guard lock(Mutex);
            State = Failing;
            Error = error;
            Changed.notify_all();
        }
        Save.reset();   // the file beside goes, and its room with it
        GiveBackAll();
        std::lock_guard lock(Mutex);
        State = Failed;
        Changed.notify_all();
        // The step tells its own file's lines at its next line; those of a
        // file it has left are told from here.
        if (Left && !Stop && TellLost && Lost.Count != 0)
            if (QCoreApplication* application = QCoreApplication::instance())
                PostQueuedCall(application, [tell = TellLost, name = Name, error = Error, lost = std::move(Lost)] {
                    tell(name, error, lost);
                });
    }

    // On the step, under Mutex, once it failed: the lines it lost told.
    void TellFailure()
    {
        if (!Stop && TellLost && Lost.Count != 0)
            TellLost(Name, Error, Lost);
    }
};

void TLineLoss::Add(std::string_view line)
{
    if (Count++ == 0)
        First = line;
    Last = line;
}

// The switches under way in the program, each kept by its worker until it
// ends; a file made anew by its name drops the switch of its earlier
// content, whichever recorder began it.
struct TLineAppender::TSwitches {
    std::mutex Mutex;
    std::condition_variable Ended;
    std::vector<std::shared_ptr<TSwitch>> Running;
};

TLineAppender::TSwitches& TLineAppender::Switches()
{
    static TSwitches switches;
    return switches;
}

std::size_t TLineAppender::HeldBytes()
{
    TSwitches& switches = Switches();
    std::lock_guard lock(switches.Mutex);
    std::size_t held = 0;
    for (const std::shared_ptr<TSwitch>& running : switches.Running) {
        std::lock_guard heldLock(running->Mutex);
        held += running->HeldBytes;
    }
    return held;
}

void TLineAppender::WaitForSwitches()
{
    TSwitches& switches = Switches();
    std::unique_lock lock(switches.Mutex);
    switches.Ended.wait(lock, [&] { return switches.Running.empty(); });
}

bool TLineAppender::Create(const AnsiString& fileName, TCreate how)
{
    const QByteArray path = QFile::encodeName(QtFileName(fileName));
    // A switch under way goes on beside the next file's lines (a reset must
    // not wait for it); one of the file emptied now is dropped, so it cannot
    // take the name after the emptying.
    if (switch_)
        Leave();
    {
        TSwitches& switches = Switches();
        std::lock_guard lock(switches.Mutex);
        for (const std::shared_ptr<TSwitch>& running : switches.Running)
            if (running->Path == path)
                Drop(*running);
    }
    CloseFile();
    name_ = fileName;
    path_ = path;
    utf8_ = false;
    return OpenByName(how == TCreate::New ? O_EXCL : O_TRUNC);
}

// Whether the open file says it is UTF-8.
bool TLineAppender::ReadsUtf8() const
{
    char head[Utf8ByteOrderMark.size()] = {};
    const bool read = ReadAt(fd_, head, sizeof head, 0) == 0;
    return SaidEncoding(fd_, std::string_view(head, read ? sizeof head : 0)) == TTextEncoding::Utf8;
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
    if (fd_ < 0) {
        error_ = errno;
        return false;
    }
    // A file begun here says its encoding, so that its bytes are never
    // taken for another one's (a device's bytes may spell a mark).
    if (struct stat st {}; ::fstat(fd_, &st) == 0 && st.st_size == 0)
        SayEncoding(fd_, TTextEncoding::Windows1252);
    return true;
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
    SayEncoding(running->Target, TTextEncoding::Utf8);
    running->Source = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    running->Spill = running->Source < 0 ? -1 : OpenUnnamedBeside(path_);
    if (running->Spill < 0) {
        error_ = errno;
        return false;
    }
    running->Name = name_;
    running->Path = path_;
    running->LatinEnd = st.st_size;
    running->TellLost = tellLost_;
    {
        std::unique_lock lock(running->Mutex);
        running->Hand(line, lock, false);
    }
    TSwitches& switches = Switches();
    {
        std::lock_guard lock(switches.Mutex);
        switches.Running.push_back(running);
    }
    // The program waits for the switches under way when it ends, after its
    // window has gone.
    static const bool waitedForAtEnd = [] {
        qAddPostRoutine(&TLineAppender::WaitForSwitches);
        return true;
    }();
    (void)waitedForAtEnd;
    std::thread([running] {
        running->Run();
        TSwitches& switches = Switches();
        std::lock_guard lock(switches.Mutex);
        std::erase(switches.Running, running);
        switches.Ended.notify_all();
    }).detach();
    switch_ = std::move(running);
    return true;
}

// Stops a switch where it is, its lines dropped: it no longer takes the
// name. True when it already had: the name holds the rewritten file.
bool TLineAppender::Drop(TSwitch& running)
{
    std::lock_guard lock(running.Mutex);
    running.Stop = true;
    running.Changed.notify_all();
    return running.State == TSwitch::Done;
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
    switch_.reset();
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
    if (fd_ < 0)
        return false;
    if (switch_) {
        std::unique_lock lock(switch_->Mutex);
        if (switch_->State == TSwitch::Running) {
            switch_->Hand(line, lock);
            return true;
        }
        // Failing: the lines it holds go back to the earlier file before
        // this one.
        switch_->Changed.wait(lock, [&] { return switch_->State != TSwitch::Failing; });
        // Renamed: the lines from now on go to the rewritten file. Failed:
        // the earlier file has the lines it could take, the others are told
        // before this one's fate, and this line may start again.
        const bool done = switch_->State == TSwitch::Done;
        if (!done)
            switch_->TellFailure();
        lock.unlock();
        switch_.reset();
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
        line_ = TDeviceBytes::FromText(line).View();
    line_ += "\r\n";
    // Disk full or the like: the line is lost, and the file still ends after
    // a whole line.
    if (const int error = AppendWhole(fd_, line_)) {
        error_ = error;
        return false;
    }
    return true;
}

void TLineAppender::Truncate()
{
    if (switch_) {
        const bool renamed = Drop(*switch_);
        switch_.reset();
        if (renamed) {
            ::close(fd_);
            OpenByName(0);
        }
    }
    if (fd_ >= 0) {
        while (::ftruncate(fd_, 0) < 0 && errno == EINTR) {
        }
        SayEncoding(fd_, TTextEncoding::Windows1252);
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
    CloseFile();
}

/*
 * Runs one connection as a state machine: Receive gathers the socket's bytes in buffer_ and cuts
 * them into lines, and TakeLine reads a line according to state_. The handshake ends in Idle, and
 * jobs queued before then wait for it. From Idle, StartNext writes the jobs out; a page request
 * leaves Idle until FinishPage restores it. Close is final and hands nothing to the page callbacks
 * still waiting.
 */
#include "webaddon/ProgramLink.h"

#include "platform/WebLinkKey.h"
#include "webaddon/HttpRequest.h"

#include <QLocalSocket>

TProgramLink::TProgramLink(QLocalSocket* socket, const std::string& folder, const QByteArray& key,
                           TNumberChoice choose, QObject* parent)
    : QObject(parent), socket_(socket), choose_(std::move(choose)), folder_(folder), key_(key)
{
    socket_->setParent(this);
    answerTimer_.setSingleShot(true);
    connect(&answerTimer_, &QTimer::timeout, this, &TProgramLink::Close);
    connect(socket_, &QLocalSocket::readyRead, this, &TProgramLink::ReadLines);
    connect(socket_, &QLocalSocket::disconnected, this, &TProgramLink::Close);
    connect(socket_, &QLocalSocket::errorOccurred, this, &TProgramLink::Close);
    // One period covers the whole handshake, since arriving lines do not restart it: a peer
    // sending a line every 9 s is still cut off at 10 s.
    answerTimer_.start(AnswerTimeoutMs);
}

TProgramLink::~TProgramLink()
{
    // Whoever still waits hears that the program is gone; the owner, which
    // is deleting the link, does not.
    blockSignals(true);
    Close();
}

void TProgramLink::RequestPage(int page, const std::string& detail, TPageDone done)
{
    jobs_.push_back({true, std::to_string(page), detail, std::move(done)});
    StartNext();
}

void TProgramLink::SendAction(const std::string& text, int code)
{
    jobs_.push_back({false, text, std::to_string(code), {}});
    StartNext();
}

void TProgramLink::ShutDown()
{
    if (state_ == Closed)
        return;
    // A peer that has not proved itself is told nothing.
    if (!Proven()) {
        Close();
        return;
    }
    Write({"ShutDown!"});
    // The add-on is ending: its last line must leave before the socket goes.
    socket_->waitForBytesWritten(1000);
    Close();
}

void TProgramLink::Write(const std::vector<std::string>& lines)
{
    QByteArray bytes;
    for (const std::string& line : lines) {
        bytes.append(line.data(), static_cast<qsizetype>(line.size()));
        bytes.append("\r\n");
    }
    socket_->write(bytes);
}

void TProgramLink::StartNext()
{
    // An action awaits no reply, so the state stays Idle and the loop goes on; a page ends it. Of
    // action, page, action, the first two are written now and the last after the page.
    while (state_ == Idle && !jobs_.empty()) {
        TJob job = std::move(jobs_.front());
        jobs_.pop_front();
        if (!job.Page) {
            Write({"Action!", job.First, job.Second});
            continue;
        }
        Write({"FPL=" + job.First, job.Second});
        current_ = std::move(job);
        page_.clear();
        pageBytes_ = 0;
        state_ = AwaitCount;
        answerTimer_.start(AnswerTimeoutMs);
    }
}

void TProgramLink::ReadLines()
{
    Receive(socket_->readAll());
}

void TProgramLink::Receive(const QByteArray& bytes)
{
    if (state_ == Closed)
        return;
    buffer_.append(bytes);
    qsizetype start = 0;
    for (;;) {
        const qsizetype feed = buffer_.indexOf('\n', start);
        if (feed < 0)
            break;
        qsizetype length = feed - start;
        // The length test keeps feed - 1 from pointing before the buffer when it begins with a
        // bare line feed.
        if (length > 0 && buffer_[feed - 1] == '\r')
            --length;
        if (length > MaxLine) {
            Close();
            return;
        }
        std::string line(buffer_.constData() + start, static_cast<std::size_t>(length));
        start = feed + 1;
        TakeLine(std::move(line));
        if (state_ == Closed)
            return;
    }
    // The lines taken go in one step: of "ab\r\ncd" the first 4 bytes are removed and "cd" waits
    // for its end.
    buffer_.remove(0, start);
    // Without this limit, a peer that never sends a line feed would grow the buffer endlessly; the
    // 2 allows for the line end.
    if (buffer_.size() > MaxLine + 2)
        Close();
}

void TProgramLink::TakeLine(std::string line)
{
    switch (state_) {
    case AwaitChallenge: {
        // Only a plain challenge is signed: a line of the program's domain
        // (an add-on's challenge reflected with "program " before it) gets
        // nothing that proves anything.
        const QByteArray theirs = QByteArray::fromStdString(line);
        const QByteArray proof = WebLinkProof(key_, theirs);
        if (proof.isEmpty()) {
            Close();
            return;
        }
        challenge_ = WebLinkChallenge();
        programChallenge_ = theirs;
        Write({proof.toStdString(), challenge_.toStdString()});
        state_ = AwaitProof;
        break;
    }
    case AwaitProof:
        // A peer that cannot prove to be this user's program learns nothing
        // and is never taken for a program.
        if (key_.isEmpty() || line != WebLinkProgramProof(key_, challenge_).toStdString()) {
            Close();
            return;
        }
        proven_ = true;
        actionKey_ = WebLinkActionKey(key_, programChallenge_, challenge_).toStdString();
        Write({"Name?", folder_});
        state_ = AwaitCaption;
        break;
    case AwaitCaption:
        // An empty line counts as a caption, whereas the states awaiting a number skip it.
        caption_ = std::move(line);
        state_ = AwaitNumber;
        break;
    case AwaitNumber:
        if (line.empty())
            break;
        // A line that is no number, such as "abc", is proposed as 0 and does not end the link.
        number_ = choose_(this, QueryNumber(line).value_or(0));
        Write({std::to_string(number_)});
        named_ = true;
        state_ = Idle;
        // Must precede StartNext, which starts the timer again for a page queued during the
        // handshake.
        answerTimer_.stop();
        StartNext();
        break;
    case AwaitCount: {
        if (line.empty())
            break;
        const std::optional<int> count = QueryNumber(line);
        if (!count || *count > MaxPageLines) {
            Close();
            return;
        }
        linesLeft_ = *count;
        state_ = AwaitLines;
        // An empty page must finish here: in AwaitLines the next line would count 0 down to -1 and
        // miss the end.
        if (linesLeft_ == 0)
            FinishPage();
        break;
    }
    case AwaitLines:
        // The line and count limits alone would allow 100000 times 100000 bytes, so the sum is
        // limited too, line ends included.
        pageBytes_ += static_cast<qsizetype>(line.size()) + 2;
        if (pageBytes_ > MaxPageBytes) {
            Close();
            return;
        }
        page_.push_back(std::move(line));
        if (--linesLeft_ == 0)
            FinishPage();
        break;
    case Idle:
    case Closed:
        // The program speaks only when asked.
        break;
    }
}

void TProgramLink::FinishPage()
{
    // The program waits for one line before its next request.
    Write({"OK"});
    answerTimer_.stop();
    state_ = Idle;
    // Taken out before the callback runs: the state is already Idle, so a callback that requests
    // another page overwrites current_ at once.
    TJob job = std::move(current_);
    current_ = {};
    if (job.Done)
        job.Done(std::move(page_));
    page_.clear();
    StartNext();
}

void TProgramLink::Close()
{
    if (state_ == Closed)
        return;
    // Set before the abort, whose disconnected signal can call Close again; the test above then
    // ends that second call.
    state_ = Closed;
    answerTimer_.stop();
    socket_->abort();
    // Gathered first, so that a callback which queues a new job does not change jobs_ while it is
    // being walked.
    std::vector<TPageDone> waiting;
    if (current_.Done)
        waiting.push_back(std::move(current_.Done));
    for (TJob& job : jobs_)
        if (job.Done)
            waiting.push_back(std::move(job.Done));
    jobs_.clear();
    current_ = {};
    for (TPageDone& done : waiting)
        done(std::nullopt);
    emit Gone();
}

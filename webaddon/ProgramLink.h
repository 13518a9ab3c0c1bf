// The add-on's side of the line protocol with one program of this user: the
// name exchange that gives the program its client number, page requests
// (the line count, the lines, then one line back) and actions, one at a
// time in the order they were asked for. The program's replies are outside
// bytes: lengths and counts are limited, and a program that breaks the
// protocol or stays silent is disconnected; what waited for it gets nothing.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLocalSocket;

class TProgramLink : public QObject {
    Q_OBJECT
public:
    // The program splits longer lines; a page of more is no page of ours.
    static constexpr int MaxLine = 100000;
    static constexpr int MaxPageLines = 100000;
    static constexpr qsizetype MaxPageBytes = 64 << 20;
    // Above the program's own read time-out of 8 s.
    static constexpr int AnswerTimeoutMs = 10000;

    using TPage = std::optional<std::vector<std::string>>;
    using TPageDone = std::function<void(TPage)>;
    // The link's client number for the one its program proposes (0: none yet).
    using TNumberChoice = std::function<int(const TProgramLink* link, int proposed)>;

    // Takes over the connected socket; the program's first line is its
    // challenge, answered with the proof under key and a challenge of the
    // add-on's (platform/WebLinkKey.h); a first line that is no plain
    // challenge is hung up on; only once the program's proof is right is its
    // name asked; folder is the add-on's folder, ending with "/". A program
    // that does not prove itself within the answer time is disconnected.
    TProgramLink(QLocalSocket* socket, const std::string& folder, const QByteArray& key, TNumberChoice choose,
                 QObject* parent = nullptr);
    ~TProgramLink() override;

    // The add-on's challenge to the program, once the program's came.
    const QByteArray& Challenge() const { return challenge_; }
    // The program proved to be one of this user's.
    bool Proven() const { return proven_; }
    bool Named() const { return named_; }
    // What an action for this program must carry: the program writes it
    // into its own action links and forms only (platform/WebLinkKey.h), so
    // neither a page of another program nor markup a project put into the
    // page knows it. Empty until the program proved itself.
    const std::string& ActionKey() const { return actionKey_; }
    int ClientNumber() const { return number_; }
    const std::string& Caption() const { return caption_; }

    // The page's lines, or nothing when the program is gone first.
    void RequestPage(int page, const std::string& detail, TPageDone done);
    // text as the browser sent it (the program decodes it).
    void SendAction(const std::string& text, int code);
    // Asks the program to stop its link, then closes (a peer that has not
    // proved itself is only disconnected).
    void ShutDown();
    // Bytes from the program (what the socket delivers).
    void Receive(const QByteArray& bytes);

signals:
    // The connection is closed; the link may be deleted later.
    void Gone();

private:
    enum TState { AwaitChallenge, AwaitProof, AwaitCaption, AwaitNumber, Idle, AwaitCount, AwaitLines, Closed };
    struct TJob {
        bool Page = false;
        std::string First;
        std::string Second;
        TPageDone Done;
    };
    QLocalSocket* socket_;
    TNumberChoice choose_;
    std::string folder_;
    QByteArray key_;
    QByteArray challenge_;
    QByteArray programChallenge_;
    TState state_ = AwaitChallenge;
    bool proven_ = false;
    bool named_ = false;
    int number_ = 0;
    std::string caption_;
    std::string actionKey_;
    QByteArray buffer_;
    std::deque<TJob> jobs_;
    TJob current_;
    int linesLeft_ = 0;
    qsizetype pageBytes_ = 0;
    std::vector<std::string> page_;
    QTimer answerTimer_;

    void ReadLines();
    void TakeLine(std::string line);
    void StartNext();
    void Write(const std::vector<std::string>& lines);
    void FinishPage();
    void Close();
};

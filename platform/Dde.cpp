/*
 * Both ends of a conversation share one frame codec and one receive pattern: socket bytes join a
 * buffer, complete frames are parsed off its front, and an incomplete tail waits for more. On the
 * server a changed item text goes to the connections that advised its name, and a poke sets an
 * item, which sends it on in the same way. On the client, items advise their names while a link
 * exists and take their texts from Data frames. Items and conversations hold plain pointers to
 * each other, so either destructor unhooks the other side. A client's Connect must come first, or
 * the server drops it.
 */
#include "platform/Dde.h"

#include "platform/AnsiText.h"
#include "platform/RuntimeFolder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <algorithm>
#include <cstring>

namespace {

// Low byte first: 300 goes out as 2C 01 00 00.
void PutLength(std::string& out, std::size_t n)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
}

// The caller makes sure that four bytes are there; nothing is checked here.
std::size_t GetLength(const char* bytes)
{
    std::size_t n = 0;
    // Without the unsigned cast a byte from 0x80 up could extend its sign over the higher bytes of
    // the length.
    for (int i = 0; i < 4; ++i)
        n |= std::size_t(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return n;
}

// Item names and topics compare without regard to letter case.
AnsiString Upper(AnsiString text)
{
    // Only a to z change; any other letter must match exactly.
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// How long a client waits for a service that exists to take the connection.
constexpr int ConnectWaitMs = 1000;

} // namespace

// ---- Frames

TDeviceBytes TDdeMessage::Encode() const
{
    // The peer takes single bytes: a letter beyond them goes as '?'.
    const TDeviceBytes name = TDeviceBytes::FromText(Name);
    const TDeviceBytes text = TDeviceBytes::FromText(Text);
    // The body is built first because its size precedes it: name "A" and text "10" make 1 + 4 + 1
    // + 4 + 2 = 12 bytes, so the frame has 16.
    std::string body;
    body.push_back(static_cast<char>(Kind));
    PutLength(body, name.Size());
    body += name.View();
    PutLength(body, text.Size());
    body += text.View();
    std::string frame;
    PutLength(frame, body.size());
    return TDeviceBytes(frame + body);
}

// Message and consumed are written only on Complete, so a caller keeps its position on the other
// results.
TDdeMessage::TParse TDdeMessage::Parse(std::string_view bytes, TDdeMessage& message, std::size_t& consumed)
{
    if (bytes.size() < 4)
        return Incomplete;
    const std::size_t n = GetLength(bytes.data());
    // Nine bytes are the least body: the kind and two lengths of 0. Testing the length before
    // waiting for the bytes keeps a senseless one from holding the receiver forever.
    if (n < 9 || n > MaxFrame)
        return Invalid;
    if (bytes.size() < 4 + n)
        return Incomplete;
    const char* body = bytes.data() + 4;
    const Byte kind = static_cast<Byte>(body[0]);
    if (kind < Connect || kind > Poke)
        return Invalid;
    const std::size_t nameSize = GetLength(body + 1);
    // This bound comes before nameSize serves as an offset, so that the second length field lies
    // inside the frame: with n = 12 the name may have at most 3 bytes.
    if (nameSize > n - 9)
        return Invalid;
    const std::size_t textSize = GetLength(body + 5 + nameSize);
    if (9 + nameSize + textSize != n)
        return Invalid;
    message.Kind = static_cast<TKind>(kind);
    message.Name = TDeviceBytes(std::string_view(body + 5, nameSize)).Text();
    message.Text = TDeviceBytes(std::string_view(body + 9 + nameSize, textSize)).Text();
    consumed = 4 + n;
    return Complete;
}

namespace {
AnsiString ServiceOverride;
}

void SetDdeServiceName(const AnsiString& name)
{
    ServiceOverride = name;
}

AnsiString DdeServiceName()
{
    if (!ServiceOverride.empty())
        return ServiceOverride;
    // Only the last extension goes: "plant.v2.exe" serves as "plant.v2".
    return QStringToAnsi(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
}

// The upper-cased name lets clients find a service in any letter case, even where file names
// distinguish it: "a/b" becomes "A_B".
QString DdeSocketPath(const AnsiString& service)
{
    const QString folder = UserRuntimeSubfolder(QStringLiteral("zentrika-dde"));
    if (folder.isEmpty())
        return {};
    // A service name is no path: separators would leave the folder.
    QString name = AnsiToQString(Upper(service));
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return folder + QLatin1Char('/') + name;
}

// ---- Server items

TDdeServerItem::TDdeServerItem(const AnsiString& name) : name_(name) {}

TDdeServerItem::~TDdeServerItem()
{
    SetServerConv(nullptr);
}

void TDdeServerItem::SetText(const AnsiString& text)
{
    text_ = text;
    // An unchanged text is sent again too; there is no comparison with the old one.
    if (conv_)
        conv_->ItemChanged(*this);
}

void TDdeServerItem::SetServerConv(TDdeServerConv* conv)
{
    if (conv_ == conv)
        return;
    // The old conversation lets go before the new one attaches, so the item is never registered
    // with two. Attaching also sends the current text to waiting links.
    if (conv_)
        conv_->Detach(this);
    conv_ = conv;
    if (conv_)
        conv_->Attach(this);
}

// ---- Server conversation

TDdeServerConv::TDdeServerConv(const AnsiString& topic, QObject* parent) : QObject(parent), topic_(topic)
{
    // A failure here leaves a usable object that merely does not listen, and Listen can be called
    // again later.
    Listen();
}

bool TDdeServerConv::Listen()
{
    if (Listening())
        return true;
    const QString path = DdeSocketPath(DdeServiceName());
    if (path.isEmpty())
        return false;
    {
        // A living server of the service keeps it; a socket file left by an
        // ended one is taken over.
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(100))
            return false;
    }
    auto server = std::make_unique<QLocalServer>(this);
    // This must follow the probe, since it would also remove the socket file of a living server.
    // Without it a leftover file can make listen fail.
    QLocalServer::removeServer(path);
    if (!server->listen(path))
        return false;
    // From here the QObject parent owns the server; on the failed path above the unique_ptr
    // deletes it.
    server_ = server.release();
    connect(server_, &QLocalServer::newConnection, this, &TDdeServerConv::Accept);
    return true;
}

TDdeServerConv::~TDdeServerConv()
{
    // The pointers are cleared directly, as SetServerConv would erase from items_ during this
    // loop.
    for (auto& [name, item] : items_)
        item->conv_ = nullptr;
    for (const auto& connection : connections_) {
        // Disconnecting first keeps the abort from calling Drop, which would change connections_
        // under the loop.
        connection->Socket->disconnect(this);
        connection->Socket->abort();
        delete connection->Socket;
    }
}

bool TDdeServerConv::Listening() const
{
    return server_ && server_->isListening();
}

TDdeServerItem* TDdeServerConv::FindItem(const AnsiString& name) const
{
    const auto it = items_.find(Upper(name));
    return it == items_.end() ? nullptr : it->second;
}

void TDdeServerConv::Attach(TDdeServerItem* item)
{
    // Names differing only in case share a key, and the later item replaces the earlier one.
    items_[Upper(item->Name())] = item;
    // Links that advised the name before the item existed (a renamed board
    // makes its items anew) get its text now.
    ItemChanged(*item);
}

void TDdeServerConv::Detach(TDdeServerItem* item)
{
    const auto it = items_.find(Upper(item->Name()));
    // An item already replaced by a namesake must not remove its successor.
    if (it != items_.end() && it->second == item)
        items_.erase(it);
}

void TDdeServerConv::ItemChanged(const TDdeServerItem& item)
{
    const AnsiString name = Upper(item.Name());
    const TDeviceBytes frame = TDdeMessage{TDdeMessage::Data, item.Name(), item.Text()}.Encode();
    for (const auto& connection : connections_)
        if (std::find(connection->Advised.begin(), connection->Advised.end(), name) != connection->Advised.end())
            connection->Socket->write(frame.Data(), qint64(frame.Size()));
}

void TDdeServerConv::Accept()
{
    // One signal may stand for several waiting clients, so the queue is emptied.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        // Only this user's programs talk to the service.
        if (!PeerIsThisUser(int(socket->socketDescriptor()))) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto connection = std::make_unique<TConnection>();
        connection->Socket = socket;
        // The pointer stays valid when the vector grows, because the vector holds the connections
        // by unique_ptr.
        TConnection* c = connection.get();
        connections_.push_back(std::move(connection));
        connect(socket, &QLocalSocket::readyRead, this, [this, c] { Receive(*c); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { Drop(socket); });
        // Bytes that came before readyRead was connected might get no signal of their own.
        if (socket->bytesAvailable() > 0)
            Receive(*c);
    }
}

void TDdeServerConv::Receive(TConnection& connection)
{
    QLocalSocket* socket = connection.Socket;
    const QByteArray bytes = socket->readAll();
    connection.Received.AppendBytes(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    std::size_t at = 0;
    for (;;) {
        TDdeMessage message;
        std::size_t used = 0;
        const auto result = TDdeMessage::Parse(connection.Received.View().substr(at), message, used);
        if (result == TDdeMessage::Incomplete)
            break;
        if (result == TDdeMessage::Invalid) {
            // Drop destroys the connection that this method refers to, so nothing may touch it
            // afterwards.
            Drop(socket);
            return;
        }
        at += used;
        Handle(connection, message);
        // This catches a wrong topic as well as any other message sent before a matching Connect.
        if (!connection.Connected) {
            Drop(socket);
            return;
        }
    }
    connection.Received.DropFront(at);
}

void TDdeServerConv::Handle(TConnection& connection, const TDdeMessage& message)
{
    const AnsiString name = Upper(message.Name);
    switch (message.Kind) {
    case TDdeMessage::Connect: connection.Connected = Upper(message.Name) == Upper(topic_); break;
    case TDdeMessage::Advise:
        // A repeated advise is stored once, so a change sends one frame. The name is kept even
        // when no item has it yet, for Attach to serve later.
        if (std::find(connection.Advised.begin(), connection.Advised.end(), name) == connection.Advised.end())
            connection.Advised.push_back(name);
        if (const TDdeServerItem* item = FindItem(name)) {
            const TDeviceBytes frame = TDdeMessage{TDdeMessage::Data, item->Name(), item->Text()}.Encode();
            connection.Socket->write(frame.Data(), qint64(frame.Size()));
        }
        break;
    case TDdeMessage::Unadvise:
        connection.Advised.erase(std::remove(connection.Advised.begin(), connection.Advised.end(), name),
                                 connection.Advised.end());
        break;
    case TDdeMessage::Poke:
        // A poke to an unknown name is ignored without an answer. Otherwise SetText also informs
        // the poking client if it advised the item.
        if (TDdeServerItem* item = FindItem(name))
            item->SetText(message.Text);
        break;
    case TDdeMessage::Data: break;   // a client sends none
    }
}

void TDdeServerConv::Drop(QLocalSocket* socket)
{
    const auto it = std::find_if(connections_.begin(), connections_.end(),
                                 [socket](const auto& connection) { return connection->Socket == socket; });
    if (it == connections_.end())
        return;
    // The order matters: abort could otherwise re-enter Drop through the disconnected signal, and
    // deletion is deferred because Drop may be running inside a signal of this very socket.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    connections_.erase(it);
}

// ---- Client items

TDdeClientItem::~TDdeClientItem()
{
    SetConv(nullptr);
}

void TDdeClientItem::SetConv(TDdeClientConv* conv)
{
    if (conv_ == conv)
        return;
    if (conv_)
        conv_->Detach(this);
    conv_ = conv;
    if (conv_)
        conv_->Attach(this);
}

void TDdeClientItem::SetItemName(const AnsiString& name)
{
    // The old name is unadvised before it is overwritten. While unlinked both sends do nothing,
    // and SetLink advises the current name later.
    if (conv_ && !name_.empty())
        conv_->Send({TDdeMessage::Unadvise, name_, {}});
    name_ = name;
    if (conv_ && !name_.empty())
        conv_->Send({TDdeMessage::Advise, name_, {}});
}

// ---- Client conversation

TDdeClientConv::TDdeClientConv(QObject* parent) : QObject(parent) {}

TDdeClientConv::~TDdeClientConv()
{
    CloseLink();
    // The loop runs over a copy because SetConv leads to Detach, which erases from items_.
    for (TDdeClientItem* item : std::vector<TDdeClientItem*>(items_))
        item->SetConv(nullptr);
}

bool TDdeClientConv::SetLink(const AnsiString& service, const AnsiString& topic)
{
    CloseLink();
    const QString path = DdeSocketPath(service);
    if (path.isEmpty())
        return false;
    socket_ = new QLocalSocket(this);
    socket_->connectToServer(path);
    // Only this user's service is spoken to.
    if (!socket_->waitForConnected(ConnectWaitMs) || !PeerIsThisUser(int(socket_->socketDescriptor()))) {
        CloseLink();
        return false;
    }
    connect(socket_, &QLocalSocket::readyRead, this, &TDdeClientConv::Receive);
    // Queued, so that Closed runs from the event loop and not in the midst of a call that noticed
    // the loss.
    connect(socket_, &QLocalSocket::disconnected, this, &TDdeClientConv::Closed, Qt::QueuedConnection);
    Send({TDdeMessage::Connect, topic, {}});
    // Items attached or renamed while unlinked are advised here, after the Connect that the server
    // demands first.
    for (TDdeClientItem* item : items_)
        if (!item->name_.empty())
            Send({TDdeMessage::Advise, item->name_, {}});
    return true;
}

void TDdeClientConv::CloseLink()
{
    if (!socket_)
        return;
    // A close of our own is no close by the partner.
    socket_->disconnect(this);
    socket_->abort();
    // Deferred, since Receive can get here while the socket is still emitting readyRead.
    socket_->deleteLater();
    socket_ = nullptr;
    // Half a frame from this link would corrupt the start of the next one.
    received_.Clear();
}

bool TDdeClientConv::Linked() const
{
    return socket_ && socket_->state() == QLocalSocket::ConnectedState;
}

bool TDdeClientConv::PokeData(const AnsiString& item, const AnsiString& text)
{
    if (!Linked())
        return false;
    Send({TDdeMessage::Poke, item, text});
    // True means only that the link was up; the server does not confirm that it has the item.
    return true;
}

void TDdeClientConv::Attach(TDdeClientItem* item)
{
    items_.push_back(item);
    if (!item->name_.empty())
        Send({TDdeMessage::Advise, item->name_, {}});
}

void TDdeClientConv::Detach(TDdeClientItem* item)
{
    items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
    if (!item->name_.empty())
        Send({TDdeMessage::Unadvise, item->name_, {}});
}

void TDdeClientConv::Send(const TDdeMessage& message)
{
    if (!Linked())
        return;
    const TDeviceBytes frame = message.Encode();
    socket_->write(frame.Data(), qint64(frame.Size()));
    socket_->flush();
}

void TDdeClientConv::Receive()
{
    if (!socket_)
        return;
    const QByteArray bytes = socket_->readAll();
    received_.AppendBytes(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    std::size_t at = 0;
    for (;;) {
        TDdeMessage message;
        std::size_t used = 0;
        const auto result = TDdeMessage::Parse(received_.View().substr(at), message, used);
        if (result == TDdeMessage::Incomplete)
            break;
        if (result == TDdeMessage::Invalid) {
            // The link is closed before OnClose runs, so the handler finds it unlinked and may
            // call SetLink; the return then leaves the new state alone.
            CloseLink();
            if (OnClose)
                OnClose();
            return;
        }
        at += used;
        if (message.Kind != TDdeMessage::Data)
            continue;
        const AnsiString name = Upper(message.Name);
        // Several items may follow the same name, and each takes the text.
        for (TDdeClientItem* item : items_)
            if (Upper(item->name_) == name)
                item->text_ = message.Text;
    }
    // Parsed frames go in one step after the loop; the unfinished rest stays for the next call.
    received_.DropFront(at);
}

void TDdeClientConv::Closed()
{
    CloseLink();
    if (OnClose)
        OnClose();
}

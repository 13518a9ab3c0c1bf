/*
 * Sends a window message to another program through a local socket whose path is derived from the
 * window class. SendMessageToClass uses the installed transport, or the local-socket one when none
 * is set. That one opens a connection for each message, checks the peer's account, writes one
 * record and disconnects.
 */
#include "platform/ClassWindows.h"

#include "platform/AnsiText.h"
#include "platform/RuntimeFolder.h"

#include <QLocalSocket>
#include <QtEndian>

namespace {

TWindowMessageTransport* Installed = nullptr;

constexpr int WaitMs = 250;

class TLocalSocketTransport : public TWindowMessageTransport {
public:
    bool Send(const AnsiString& windowClass, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        const QString path = WindowClassSocketPath(windowClass);
        if (path.isEmpty())
            return false;
        QLocalSocket socket;
        socket.connectToServer(path);
        // A window of another account's is none of ours.
        if (!socket.waitForConnected(WaitMs) || !PeerIsThisUser(int(socket.socketDescriptor())))
            return false;
        socket.write(WindowMessageRecord(msg, wParam, lParam));
        // True means that bytes went out to the socket. No reply is read, so it does not tell
        // whether the receiver has acted on the message.
        const bool sent = socket.waitForBytesWritten(WaitMs);
        socket.disconnectFromServer();
        return sent;
    }
};

} // namespace

void SetWindowMessageTransport(TWindowMessageTransport* transport)
{
    Installed = transport;
}

bool SendMessageToClass(const AnsiString& windowClass, UINT msg, WPARAM wParam, LPARAM lParam)
{
    static TLocalSocketTransport local;
    return (Installed ? *Installed : static_cast<TWindowMessageTransport&>(local))
        .Send(windowClass, msg, wParam, lParam);
}

QString WindowClassSocketPath(const AnsiString& windowClass)
{
    const QString folder = UserRuntimeFolder();
    if (folder.isEmpty())
        return {};
    // A class name is no path: separators would leave the folder.
    QString name = AnsiToQString(windowClass);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return folder + QStringLiteral("/zentrika-windows/") + name;
}

// The fields stand without padding at offsets 0, 4 and 12. Message 0x0401 starts the record with
// the bytes 01 04 00 00, and an lParam of -1 fills the last eight bytes with FF.
QByteArray WindowMessageRecord(UINT msg, WPARAM wParam, LPARAM lParam)
{
    QByteArray record(20, '\0');
    qToLittleEndian<quint32>(msg, record.data());
    qToLittleEndian<quint64>(quint64(wParam), record.data() + 4);
    qToLittleEndian<qint64>(qint64(lParam), record.data() + 12);
    return record;
}

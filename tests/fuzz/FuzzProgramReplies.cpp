// What a program answers the web-server add-on on its link: the bytes after
// its challenge and its proof, the add-on's "Name?" and two page requests, cut into pieces of a size the
// first input byte chooses (1..256). Every page handed on has at most the
// limit of lines, each at most the limit long; each request hears exactly
// once (its page, or nothing when the link closed first); a closed link
// takes nothing more.
#include "FuzzCheck.h"

#include "platform/WebLinkKey.h"
#include "webaddon/ProgramLink.h"

#include <QCoreApplication>
#include <QLocalSocket>

#include <cstdint>
#include <cstdlib>

namespace {

void QuietMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    // The socket is not connected: its writes go nowhere, say so, and are not of interest.
    qInstallMessageHandler(QuietMessages);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t piece = std::size_t(data[0]) + 1;
    bool gone = false;
    int heard[2] = {0, 0};
    {
        TProgramLink link(new QLocalSocket, "/tmp/", "key", [](const TProgramLink*, int proposed) { return proposed + 1; });
        QObject::connect(&link, &TProgramLink::Gone, [&] { gone = true; });
        for (int request = 0; request < 2; ++request)
            link.RequestPage(request, {}, [&heard, &gone, request](TProgramLink::TPage page) {
                ++heard[request];
                if (!page)
                    return;
                FUZZ_CHECK(!gone);
                FUZZ_CHECK(page->size() <= std::size_t(TProgramLink::MaxPageLines));
                for (const std::string& line : *page)
                    FUZZ_CHECK(line.size() <= std::size_t(TProgramLink::MaxLine));
            });
        // A program of this user: its challenge, then its proof of the add-on's.
        link.Receive(WebLinkChallenge() + "\r\n");
        link.Receive(WebLinkProgramProof("key", link.Challenge()) + "\r\n");
        for (std::size_t at = 1; at < size; at += piece)
            link.Receive(QByteArray(reinterpret_cast<const char*>(data + at), qsizetype(std::min(piece, size - at))));
        FUZZ_CHECK(heard[0] <= 1 && heard[1] <= 1);
        if (gone)
            FUZZ_CHECK(heard[0] == 1 && heard[1] == 1);
    }
    // Deleting the link answers whatever still waited.
    FUZZ_CHECK(heard[0] == 1 && heard[1] == 1);
    return 0;
}

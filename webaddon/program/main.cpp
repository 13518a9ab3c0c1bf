// The web-server add-on's program: reads its settings file (the one given,
// else WebServer.ini beside it), serves until SIGTERM, then tells the
// programs to stop their links. A second add-on finds the link port taken
// and ends at once.
#include "platform/Paths.h"
#include "platform/TerminationRequest.h"
#include "webaddon/WebServer.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const std::string settingsFile = argc > 1 ? argv[1] : ProgramFolder() + "WebServer.ini";
    TWebServer server(TWebServerSettings::Read(settingsFile, ProgramFolder()));
    std::string error;
    if (!server.Listen(error)) {
        std::fprintf(stderr, "zentrika-webserver: %s\n", error.c_str());
        return 1;
    }
    std::printf("http %u link %u\n", server.HttpPort(), server.LinkPort());
    std::fflush(stdout);
    InstallTerminationHandler([&server] {
        server.ShutDown();
        QCoreApplication::quit();
    });
    return QCoreApplication::exec();
}

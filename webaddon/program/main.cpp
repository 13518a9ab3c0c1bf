// The web-server add-on's program: reads its settings file (the one given,
// else WebServer.ini beside it), serves until SIGTERM, then tells the
// programs to stop their links. A second add-on finds the link taken
// and ends at once. Started by a program ("--owner <pid>", more than once
// when several share it), it also ends by itself once its owners have ended
// and no program is linked to it any more.
#include "platform/Paths.h"
#include "platform/TerminationRequest.h"
#include "webaddon/AddOnOwners.h"
#include "webaddon/HttpRequest.h"
#include "webaddon/WebServer.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    TAddOnOwners owners;
    std::string settingsFile = ProgramFolder() + "WebServer.ini";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--owner") == 0 && i + 1 < argc) {
            const std::optional<int> pid = QueryNumber(argv[++i]);
            if (!pid) {
                std::fprintf(stderr, "zentrika-webserver: not a process number: %s\n", argv[i]);
                return 2;
            }
            owners.Watch(*pid);
        } else {
            settingsFile = argv[i];
        }
    }
    TWebServer server(TWebServerSettings::Read(settingsFile, ProgramFolder()));
    std::string error;
    if (!server.Listen(error)) {
        std::fprintf(stderr, "zentrika-webserver: %s\n", error.c_str());
        return 1;
    }
    std::printf("http %u link %d\n", server.HttpPort(), server.LinkPort());
    std::fflush(stdout);
    InstallTerminationHandler([&server] {
        server.ShutDown();
        QCoreApplication::quit();
    });
    // No program left to serve: nobody is told anything, the add-on just ends.
    const auto endWhenUnused = [&] {
        if (owners.AllEnded() && server.LinkCount() == 0)
            QCoreApplication::quit();
    };
    QObject::connect(&owners, &TAddOnOwners::OwnerEnded, &application, endWhenUnused);
    QObject::connect(&server, &TWebServer::ProgramGone, &application, endWhenUnused);
    QTimer::singleShot(0, &application, endWhenUnused);
    return QCoreApplication::exec();
}

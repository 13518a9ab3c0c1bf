// A program folder that holds every fake vendor library and control of the
// tests, as an installed program folder holds the makers' libraries, and
// whose COM numbers name lines that do not exist: every device class can be
// placed, set up and run without reaching a real line or card.
#pragma once

#include "drivers/vendors/quorin/QuorinModule.h"
#include "drivers/vendors/quorin/Ravlin.h"
#include "drivers/vendors/teracom/IO_SNMP_Client.h"
#include "engine/DeviceInterfaces.h"
#include "hardware/links/IO_PureTCP.h"
#include "shell/ShellFixture.h"
#include "support/DriverBench.h"
#include "support/ReservedPort.h"
#include "support/UdpPeer.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <string>

// Classes whose run reaches the network module their settings name, by
// default an address of a local network, which tests never reach: here their
// settings name a port on 127.0.0.1 instead, where nothing answers (a UDP
// socket that takes the requests, a TCP port that refuses the connection).
// Their suites run them against models of the modules.
enum class TNetworkLink { Snmp, RavlinUdp, Tcp };
const std::map<std::string, TNetworkLink> NetworkModules = {
    {"TCW100", TNetworkLink::Snmp},      {"TCW110", TNetworkLink::Snmp},
    {"TCW180", TNetworkLink::Snmp},      {"TCW181", TNetworkLink::Snmp},
    {"TCW121", TNetworkLink::Snmp},      {"TCW112", TNetworkLink::Snmp},
    {"TCW122", TNetworkLink::Snmp},      {"TCW240B", TNetworkLink::Snmp},
    {"TQUORIN_KalvoNET", TNetworkLink::RavlinUdp}, {"TQUORIN_Mardo", TNetworkLink::RavlinUdp},
    {"TNetAVRTCP", TNetworkLink::Tcp},
};

class TInstalledDevicesFixture : public TShellFixture {
protected:
    // Links every library and control of the fakes into the program folder;
    // the variants that lack an export or name them otherwise are left out.
    void InstallFakeLibraries()
    {
        static const QRegularExpression variant(QStringLiteral("Without|OtherNames"));
        const QString fakes = QDir::cleanPath(QString::fromStdString(FakeLibraryFolder("")));
        QStringList files;
        for (QDirIterator it(fakes, {"*.so"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            files << it.next();
        files.sort();
        for (const QString& file : files)
            if (!QFileInfo(file).path().contains(variant))
                QFile::link(file, Path(QFileInfo(file).fileName()));
    }
    // Every COM number names a line that does not exist.
    void MissingComLines()
    {
        QByteArray ini = "[COM]\r\n";
        for (int n = 1; n <= 256; ++n)
            ini += QByteArray::number(n) + "=" + Path("no-such-line").toUtf8() + "\r\n";
        WriteFile("ComPorts.ini", ini);
    }
    // A network module of the class points at loopback; false when the
    // class is listed as one and the placed object is not such a module.
    bool KeepOnLoopback(TBauteil& placed, const std::string& className)
    {
        const auto link = NetworkModules.find(className);
        return link == NetworkModules.end() || PointAtLoopback(placed, link->second);
    }
    // The device's settings name the local port of its link.
    bool PointAtLoopback(TBauteil& placed, TNetworkLink link)
    {
        IDevice* device = dynamic_cast<IHardwareComponent&>(placed).Driver();
        switch (link) {
        case TNetworkLink::Snmp:
            if (auto* module = dynamic_cast<TSNMPC*>(device)) {
                module->Host = "127.0.0.1";
                module->Port = silentPeer_.Port();
                return true;
            }
            return false;
        case TNetworkLink::RavlinUdp:
            if (auto* module = dynamic_cast<TQuorinModule*>(device)) {
                module->Host = "127.0.0.1";
                module->Port = silentPeer_.Port();
                return true;
            }
            return false;
        case TNetworkLink::Tcp:
            if (auto* module = dynamic_cast<TPureTCP*>(device)) {
                module->Host = "127.0.0.1";
                module->PortNumber = closedPort_.Port();
                return true;
            }
            return false;
        }
        return false;
    }

    TUdpPeer silentPeer_;
    TReservedPort closedPort_;   // nothing listens: a connection is refused
};

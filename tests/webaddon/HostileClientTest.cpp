// The add-on's program against clients that misbehave (the hostile client of
// the test support): after each behaviour it is still up, answers the next
// honest browser in full, and has not grown beyond a bound while the
// misbehaving connections are still open.
#include "webaddon/WebServer.h"

#include "WebAddOnTestSupport.h"
#include "support/ChildProcess.h"
#include "support/HostileHttpClient.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

using namespace webtest;

namespace {

using TBehaviour = THostileHttpClient::TBehaviour;

// The resident size of a process in kB (VmRSS), -1 when it cannot be read.
long ResidentKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmRSS:"))
            return std::stol(line.substr(6));
    return -1;
}

// The add-on's program with a picture of 100 kB in its folder.
class HostileClientTest : public ::testing::Test {
protected:
    static constexpr int PictureSize = 100 * 1024;
    // What the add-on may keep of the misbehaving connections still open.
    static constexpr long GrowthBoundKb = 32 * 1024;

    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        const QString base = folder_.path();
        ASSERT_TRUE(QDir(base).mkpath("TempFiles"));
        picture_ = std::string(PictureSize, '\0');
        for (std::size_t i = 0; i < picture_.size(); ++i)
            picture_[i] = static_cast<char>(i * 7 % 251);
        QFile picture(base + "/TempFiles/Bild.jpg");
        ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
        picture.write(picture_.data(), static_cast<qint64>(picture_.size()));
        picture.close();
        const std::string settings = base.toStdString() + "/WebServer.ini";
        std::ofstream(settings) << "[Server]\r\nPort=0\r\nLinkPort=" << link_.Port() << "\r\nFolder=" << base.toStdString()
                                << "\r\n";
#if defined(__SANITIZE_ADDRESS__)
        // Freed memory waits in AddressSanitizer's quarantine (256 MB by default), which counts as
        // resident: with a small one the bound measures what the add-on keeps, and a use of what it
        // freed last is still caught.
        const bool hadOptions = qEnvironmentVariableIsSet("ASAN_OPTIONS");
        const QByteArray options = qgetenv("ASAN_OPTIONS");
        qputenv("ASAN_OPTIONS", options + (options.isEmpty() ? "" : ":") + "quarantine_size_mb=8");
#endif
        AddOn = std::make_unique<TChildProcess>(ZK_WEBADDON_PROGRAM, std::vector<std::string>{settings});
#if defined(__SANITIZE_ADDRESS__)
        if (hadOptions)
            qputenv("ASAN_OPTIONS", options);
        else
            qunsetenv("ASAN_OPTIONS");
#endif
        int link = 0;
        ASSERT_EQ(std::sscanf(AddOn->Read(15000).constData(), "http %d link %d", &Port, &link), 2);
    }

    bool Running() const
    {
        const char state = ProcessState(AddOn->Pid());
        return state != 'Z' && state != '?';
    }
    // Waits until the add-on has done all it will do with what it was sent:
    // asleep in its event loop on several looks in a row.
    bool Settled() const
    {
        int asleep = 0;
        return WaitUntil([&] {
            asleep = ProcessState(AddOn->Pid()) == 'S' ? asleep + 1 : 0;
            return asleep >= 5;
        });
    }
    // An honest browser gets the whole picture.
    bool ServesThePicture() const
    {
        const THttpReply reply = HttpGet(Port, "/TempFiles/Bild.jpg");
        return reply.Status == 200 && reply.Body == picture_;
    }

    TReservedPort link_;
    QTemporaryDir folder_;
    std::string picture_;
    std::unique_ptr<TChildProcess> AddOn;
    int Port = 0;
};

} // namespace

TEST_F(HostileClientTest, EveryBehaviourLeavesTheAddOnUpServingAndBoundedInSize)
{
    struct TBehaviourCase {
        TBehaviour Behaviour;
        int Count;
    };
    // Silence stays below the add-on's connections so that the honest
    // browser still gets one; the flood asks for 200 MB of pictures.
    const std::vector<TBehaviourCase> cases{
        {TBehaviour::Silence, TWebServer::MaxConnections / 2}, {TBehaviour::Flood, 2000},
        {TBehaviour::Duplicates, 300},                    {TBehaviour::Garbage, 20},
        {TBehaviour::Truncation, 0},                      {TBehaviour::CloseMidRequest, 40},
    };
    ASSERT_EQ(cases.size(), THostileHttpClient::AllBehaviours().size());
    ASSERT_TRUE(ServesThePicture());
    ASSERT_TRUE(Settled());
    const long before = ResidentKb(AddOn->Pid());
    ASSERT_GT(before, 0);
    for (const TBehaviourCase& c : cases) {
        SCOPED_TRACE(THostileHttpClient::Name(c.Behaviour));
        THostileHttpClient client(Port);
        client.Run(c.Behaviour, "/TempFiles/Bild.jpg", c.Count);
        ASSERT_TRUE(Settled());
        EXPECT_TRUE(Running());
        EXPECT_TRUE(ServesThePicture());
        EXPECT_LT(ResidentKb(AddOn->Pid()) - before, GrowthBoundKb);
        client.Release();
    }
    EXPECT_TRUE(Running());
    EXPECT_TRUE(ServesThePicture());
}

// The Mardo tool as a program of its own: started beside the program without
// the main window, it takes the address from its recent file and reads the
// module there on its first refresh.
#include "drivers/vendors/quorin/DLG_Mardo_Config.h"
#include "drivers/vendors/quorin/MardoModel.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <fstream>

namespace {

class MardoToolTest : public RavlinNetTest {};

TEST_F(MardoToolTest, TheToolReadsItsRecentFileAndTheModule)
{
    TMardoNetModel model("127.0.0.98", port_);
    ASSERT_TRUE(model.Module.Bound());
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    const AnsiString folder = MardoConfigFolder();
    // The tool must find this file, or it would look for a module off this machine.
    ASSERT_EQ(folder.rfind(home.path().toStdString(), 0), 0u) << folder;
    std::ofstream(folder + MardoRecentFileName, std::ios::binary)
        << WriteMardoRecent({1, 0, "127.0.0.98", std::to_string(port_), false});

    TChildProcess tool(ZK_MARDO_TOOL, {});
    qputenv("HOME", oldHome);
    qunsetenv("XDG_CONFIG_HOME");
    ASSERT_GT(tool.Pid(), 0);
    const auto read = [&] {
        const auto log = model.Log();
        return std::find(log.begin(), log.end(), "T 0") != log.end();
    };
    QElapsedTimer waited;
    waited.start();
    while (!read() && waited.elapsed() < 20000)
        QThread::msleep(20);
    const auto log = model.Log();
    ASSERT_GE(log.size(), 20u);
    EXPECT_EQ(log.front(), "O 1");
    EXPECT_EQ(log[17], "O 18");
    EXPECT_EQ(log[18], "W 0");
}

} // namespace

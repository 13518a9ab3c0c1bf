// Test entry for every test executable: a QApplication on the offscreen
// platform unless a display is set, so widget tests run headless (CTest's
// test discovery runs the binary outside the test environment).
#include <QApplication>
#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>

#include "platform/Dialogs.h"
#include "platform/Fonts.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <string_view>

namespace {

#ifdef __SANITIZE_THREAD__
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();

// Ends the pool thread's exemption as the thread ends, after Qt's last use
// of it: the checker refuses a thread that ends while it is ignored.
struct TIgnoredThread {
    TIgnoredThread() { __tsan_ignore_thread_begin(); }
    ~TIgnoredThread() { __tsan_ignore_thread_end(); }
};

// Qt Gui paints, converts and scales pictures on Qt's global pool and hands
// them over through locks of its own, which the thread checker cannot see in
// a Qt not built for it. None of our work runs on the pool, so its thread
// is left out of the check: one thread that never expires, told by its
// first task to be ignored until it ends.
void LeavePoolOutOfTheThreadCheck()
{
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(1);
    pool->setExpiryTimeout(-1);
    std::promise<void> ignored;
    pool->start([&ignored] {
        thread_local TIgnoredThread thread;
        ignored.set_value();
    });
    ignored.get_future().wait();
}
#endif

// Whether a thread of Qt's pool still runs in this process.
bool PoolThreadsLeft()
{
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        if (name == "Thread (pooled)")
            return true;
    }
    return false;
}

// Qt paints and scales pictures on its global thread pool. The pool's
// threads are detached: the application's end waits for their work and asks
// them to end, but they are still unwinding when the process exits, where
// LeakSanitizer stops and scans every thread and meets them half gone. The
// pool is ended here and its threads awaited before anything is freed.
void EndPoolThreads()
{
    QThreadPool::globalInstance()->waitForDone();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (PoolThreadsLeft() && std::chrono::steady_clock::now() < deadline)
        QThread::msleep(1);
}

// A run's report shows its box from a queued call after the step. A test
// that ends before the call came would leave it to the next test that lets
// events in, where no hook of that test answers it: a real modal box, which
// nobody closes in a headless run, so the binary hung as a whole though
// every test passed alone. Each test's queued calls run at its end, their
// boxes answered here.
class TQueuedCallsEndWithTheirTest : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        TModalHook unanswered{[](const TModalRequest&) { return TModalAnswer::Cancel(); }};
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
};

// Every test process takes a runtime folder of its own, made private as a
// session's is: the local sockets, keys and locks the program puts there
// (the web add-on's link named by its number, DDE services, window classes)
// are then never met by another test process of the same run, which could
// pick the same number or name at the same time. A test binary that a test
// starts as its peer (a DDE client in another process) keeps the folder of
// the test that started it.
class TOwnRuntimeFolder {
public:
    static constexpr const char* TestFolderVariable = "ZK_TEST_RUNTIME_DIR";

    TOwnRuntimeFolder()
    {
        const char* given = std::getenv(TestFolderVariable);
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (given && runtime && *given && std::string_view(given) == runtime)
            return;
        const char* temp = std::getenv("TMPDIR");
        std::string pattern = std::string(temp && *temp ? temp : "/tmp") + "/zk-test-runtime-XXXXXX";
        if (::mkdtemp(pattern.data())) {
            folder_ = pattern;
            setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
            setenv(TestFolderVariable, folder_.c_str(), 1);
        }
    }
    ~TOwnRuntimeFolder()
    {
        std::error_code error;
        if (!folder_.empty())
            std::filesystem::remove_all(folder_, error);
    }

private:
    std::string folder_;
};

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const TOwnRuntimeFolder runtime;
    QApplication app(argc, argv);
    // Tests see the texts in the families the program draws them with.
    RegisterFontSubstitutes();
#ifdef __SANITIZE_THREAD__
    LeavePoolOutOfTheThreadCheck();
#endif
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TQueuedCallsEndWithTheirTest);
    const int result = RUN_ALL_TESTS();
    EndPoolThreads();
    return result;
}

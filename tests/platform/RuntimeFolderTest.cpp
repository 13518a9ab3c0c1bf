// Where the program's local sockets live when the session gives no runtime
// folder of the user's: never a folder another account made or leads to,
// never one relative to the working folder (an opened project's, maybe a
// stranger's archive).
#include "platform/RuntimeFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets one environment variable, or removes it for nullopt, until the end of the scope. Only the
// pointer to the name is kept, so the name must outlive the object; the tests pass literals.
class TEnvironment {
public:
    TEnvironment(const char* name, std::optional<QByteArray> value) : name_(name), old_(qgetenv(name))
    {
        // qgetenv gives an empty value for a variable that is empty and for one that is not set;
        // this flag tells them apart for the destructor.
        had_ = qEnvironmentVariableIsSet(name);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~TEnvironment()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    QByteArray old_;
    bool had_ = false;
};

// Declared after the temporary folder it enters, so it is destroyed first and the process has left
// that folder before it is deleted.
class TWorkingFolder {
public:
    explicit TWorkingFolder(const QString& folder) : old_(QDir::currentPath()) { QDir::setCurrent(folder); }
    ~TWorkingFolder() { QDir::setCurrent(old_); }

private:
    QString old_;
};

TEST(RuntimeFolderTest, WithoutASessionFolderTheFolderIsTheUsersOwnAndNeverRelative)
{
    QTemporaryDir cache;
    ASSERT_TRUE(cache.isValid());
    TEnvironment session("XDG_RUNTIME_DIR", std::nullopt);
    const auto expectOwnAbsolute = [&](const QString& folder) {
        // No folder at all is an allowed answer; the checks below hold for any folder that is
        // given.
        if (folder.isEmpty())
            return;
        EXPECT_TRUE(folder.startsWith('/')) << folder.toStdString();
        struct stat status {};
        // lstat looks at the name itself, so a link to a proper folder still fails the folder
        // check below.
        ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &status), 0) << folder.toStdString();
        EXPECT_TRUE(S_ISDIR(status.st_mode));
        EXPECT_EQ(status.st_uid, ::geteuid());
        // No right may be left for group or others: 0700 passes, while 0750 leaves 050.
        EXPECT_EQ(status.st_mode & 077, 0u);
    };
    {
        SCOPED_TRACE("a relative cache folder");
        QTemporaryDir project;
        TWorkingFolder working(project.path());
        TEnvironment relative("XDG_CACHE_HOME", QByteArray("cache"));
        expectOwnAbsolute(UserRuntimeFolder());
        // A relative cache folder would be made inside the working folder, so the project must
        // still be empty, hidden entries included.
        EXPECT_EQ(QDir(project.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }
    {
        SCOPED_TRACE("no home folder");
        QTemporaryDir project;
        TWorkingFolder working(project.path());
        TEnvironment noCache("XDG_CACHE_HOME", std::nullopt);
        TEnvironment noHome("HOME", std::nullopt);
        expectOwnAbsolute(UserRuntimeFolder());
        EXPECT_EQ(QDir(project.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }
    {
        SCOPED_TRACE("a relative home folder");
        QTemporaryDir project;
        TWorkingFolder working(project.path());
        TEnvironment noCache("XDG_CACHE_HOME", std::nullopt);
        // The dot would make the project itself the home folder.
        TEnvironment home("HOME", QByteArray("."));
        expectOwnAbsolute(UserRuntimeFolder());
        EXPECT_EQ(QDir(project.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }
    // Only root can give a folder to another account.
    if (::geteuid() == 0) {
        // Another account made the folder first; and a link to its folder.
        TEnvironment shared("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
        const QByteArray taken = QFile::encodeName(cache.filePath("zentrika-runtime"));
        ASSERT_EQ(::mkdir(taken.constData(), 0700), 0);
        ASSERT_EQ(::chown(taken.constData(), 65534, 65534), 0);
        // The mode 0700 is right, so the owner alone is the reason to turn this folder down.
        EXPECT_NE(UserRuntimeFolder(), cache.filePath("zentrika-runtime"));
        expectOwnAbsolute(UserRuntimeFolder());
        ASSERT_EQ(::rename(taken.constData(), QFile::encodeName(cache.filePath("theirs")).constData()), 0);
        // The link itself belongs to this user but leads to the other account's folder, so
        // checking the owner of the link would not be enough.
        ASSERT_TRUE(QFile::link(cache.filePath("theirs"), cache.filePath("zentrika-runtime")));
        EXPECT_NE(UserRuntimeFolder(), cache.filePath("zentrika-runtime"));
        expectOwnAbsolute(UserRuntimeFolder());
    }
}

} // namespace

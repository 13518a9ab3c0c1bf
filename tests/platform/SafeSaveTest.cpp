// Leftover temporary files of saves that a killed process never finished;
// the rename over the target with its folder synced; a link at the target's
// name refused.
#include "platform/SafeSave.h"
#include "support/EndedProcess.h"
#include "support/NoFileGrowth.h"
#include "support/SmallTmpfs.h"
#include "support/AsOrdinaryUser.h"
#include "platform/AnsiText.h"
#include "platform/TextLanguage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(SafeSave, RemovesOnlyOurOwnLeftoversOfEndedProcesses)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString dead = QString::number(EndedProcess());
    const QString own = QString::number(::getpid());
    const struct {
        QString Name;
        bool Removed;
    } cases[] = {
        {"Anlage.prj.~" + dead + ".0", true},
        {"EXPKIT.INI.~" + dead + ".17", true},
        {"Anlage.prj.~1.0", false},             // process 1 runs
        {"Anlage.prj.~" + own + ".3", false},   // a save of this process
        {"Anlage.prj.~" + dead, false},         // not a name we give
        {"Anlage.prj.~" + dead + ".x", false},
        {"Notiz.~" + dead + ".2.txt", false},
        {"Anlage.prj", false},
    };
    for (const auto& c : cases) {
        QFile file(dir.filePath(c.Name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // A file of another user is never touched (only root can make one).
    const QString foreign = "Fremd.prj.~" + dead + ".1";
    bool haveForeign = false;
    if (::getuid() == 0) {
        QFile file(dir.filePath(foreign));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        haveForeign = ::chown(QFile::encodeName(dir.filePath(foreign)).constData(), 65534, 65534) == 0;
    }

    const QByteArray target = QFile::encodeName(dir.filePath("Neu.prj"));
    const QByteArray temporary = TemporaryNameBeside(target);
    EXPECT_TRUE(temporary.startsWith(target + ".~" + own.toLatin1() + "."));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name.toStdString());
        EXPECT_EQ(QFile::exists(dir.filePath(c.Name)), !c.Removed);
    }
    if (haveForeign) {
        EXPECT_TRUE(QFile::exists(dir.filePath(foreign)));
    }

    // Once per folder and process: a later leftover waits for the next run.
    QFile later(dir.filePath("Anlage.prj.~" + dead + ".9"));
    ASSERT_TRUE(later.open(QIODevice::WriteOnly));
    TemporaryNameBeside(target);
    EXPECT_TRUE(later.exists());
    EXPECT_EQ(RemoveLeftoverTemporaries(QFile::encodeName(dir.path())), 1);
}

QByteArray Content(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void Write(const QString& name, const QByteArray& content)
{
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

TEST(SafeSave, AFolderSyncReportsWhatItCouldNotOpen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Write(dir.filePath("Datei"), "x");
    const struct {
        QString Folder;
        bool Synced;
        int Error;
    } cases[] = {
        {dir.path(), true, 0},
        {dir.filePath("fehlt"), false, ENOENT},
        {dir.filePath("Datei"), false, ENOTDIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Folder.toStdString());
        errno = 0;
        EXPECT_EQ(SyncFolder(QFile::encodeName(c.Folder)), c.Synced);
        if (!c.Synced) {
            EXPECT_EQ(errno, c.Error);
        }
    }
}

TEST(SafeSave, TheRenameReplacesTheTargetAndAFailedOneLeavesIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath("Anlage.prj");
    Write(target, "alt");
    {
        TSaveBeside save(QFile::encodeName(target));
        ASSERT_TRUE(save.IsOpen());
        ASSERT_TRUE(save.Write("neu", true));
        EXPECT_TRUE(save.Commit());
        EXPECT_FALSE(QFile::exists(QFile::decodeName(save.Temporary())));
    }
    EXPECT_EQ(Content(target), "neu");

    // The temporary file is gone: nothing to rename, the target stays.
    TSaveBeside save(QFile::encodeName(target));
    ASSERT_TRUE(save.IsOpen());
    ASSERT_TRUE(QFile::remove(QFile::decodeName(save.Temporary())));
    errno = 0;
    EXPECT_FALSE(save.Commit());
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(Content(target), "neu");
}

TEST(SafeSave, ASaveCommitsIntoItsFolderOrReportsFailure)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath("Farben.dat");
    Write(target, "alt");
    // A folder that does not exist: nothing is written, failure is reported.
    {
        TSaveBeside missing(QFile::encodeName(dir.filePath("fehlt/Farben.dat")));
        EXPECT_FALSE(missing.IsOpen());
        EXPECT_EQ(missing.Error(), ENOENT);
        EXPECT_FALSE(missing.Commit());
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Farben.dat"});
    // Data the disk does not take: failure is reported, the old file stays
    // and nothing is left beside it.
    {
        TSaveBeside save(QFile::encodeName(target));
        ASSERT_TRUE(save.IsOpen());
        const TNoFileGrowth full;
        EXPECT_FALSE(save.Write("voll", true));
    }
    EXPECT_EQ(Content(target), "alt");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Farben.dat"});
}

// A target whose name takes all or nearly all of the 255 bytes a folder
// entry may have (letters of two bytes in UTF-8 among them): the temporary
// name beside it fits too, is ours for the leftover clean-up, and the save
// lands under the target's own name.
TEST(SafeSave, TheTemporaryNameFitsWhereverTheTargetsNameFits)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char* Letters;   // repeated up to the length
        int Bytes;
    } cases[] = {
        {"a", 200}, {"a", 240}, {"a", 251}, {"a", 255},
        {"\u03A9", 250},   // Greek, two bytes each
        {"\u0416", 254},   // Russian
        {"\u0159", 255},   // Czech, one byte left over
    };
    for (const auto& c : cases) {
        const QByteArray letter = QByteArray(c.Letters);
        QByteArray base;
        while (base.size() + letter.size() <= c.Bytes - 4)
            base += letter;
        while (base.size() < c.Bytes - 4)
            base += 'x';
        base += ".prj";
        SCOPED_TRACE(base.size());
        ASSERT_EQ(base.size(), c.Bytes);
        const QByteArray target = QFile::encodeName(dir.path()) + "/" + base;
        const QByteArray temporary = TemporaryNameBeside(target);
        const QByteArray name = temporary.mid(temporary.lastIndexOf('/') + 1);
        EXPECT_LE(name.size(), 255);
        EXPECT_TRUE(name.contains(".~" + QByteArray::number(::getpid()) + "."));
        // Valid UTF-8: no letter was cut in two.
        EXPECT_EQ(QFile::encodeName(QFile::decodeName(name)), name);
        ASSERT_TRUE(SaveFileBytes(QStringToAnsi(QFile::decodeName(target)), "neu")) << std::strerror(errno);
        EXPECT_EQ(Content(QFile::decodeName(target)), "neu");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
        QFile::remove(QFile::decodeName(target));
    }
}

// A file the user may not write is refused, though its folder would let a
// rename replace it; a missing file and a writable one are written.
TEST(SafeSave, AReadOnlyTargetIsRefusedAndKept)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777));
    const QString locked = dir.filePath("Gesperrt.dat");
    const QString open = dir.filePath("Offen.dat");
    Write(locked, "alt");
    Write(open, "alt");
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    QFile::setPermissions(open, QFileDevice::Permissions(0x6666));
    const TAsOrdinaryUser user;
    const struct {
        QString Target;
        bool Saved;
    } cases[] = {{locked, false}, {open, true}, {dir.filePath("Neu.dat"), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Target.toStdString());
        errno = 0;
        EXPECT_EQ(TargetWritable(QFile::encodeName(c.Target)), c.Saved);
        {
            TSaveBeside save(QFile::encodeName(c.Target));
            EXPECT_EQ(save.IsOpen() && save.Write("neu", true) && save.Commit(), c.Saved);
        }
        EXPECT_EQ(SaveFileBytes(QStringToAnsi(c.Target), "neu"), c.Saved);
        if (!c.Saved) {
            EXPECT_EQ(errno, EACCES);
        }
        EXPECT_EQ(Content(c.Target), c.Saved ? "neu" : "alt");
    }
}

// A link at the name a save writes, leading to a file of the user's
// elsewhere: laid there before the save began (leading up and out, by its
// full path, to a file not yet there), or swapped in for the earlier file
// while the save wrote. The save is refused with the link and where it
// leads, the link stays, the file it leads to keeps its bytes, and nothing
// is left beside.
TEST(SafeSave, ALinkAtTheNameIsRefusedAndWhatItLeadsToKeepsItsBytes)
{
    const struct {
        const char* Name;
        const char* Link;   // "<home>" stands for the user's folder
        bool Swapped;       // after the save made its temporary file
        bool Exists;        // the file it leads to
    } cases[] = {
        {"UpAndOut", "../home/.bashrc", false, true},
        {"FullPath", "<home>/.bashrc", false, true},
        {"NotYetThere", "../home/.profile", false, false},
        {"SwappedWhileWriting", "../home/.bashrc", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath("home"));
        ASSERT_TRUE(QDir(root.path()).mkpath("Fremd"));
        const QString home = root.filePath("home");
        Write(home + "/.bashrc", "mine");
        const QString target = root.filePath("Fremd/KESSEL_Default.set");
        const QByteArray link = QByteArray(c.Link).replace("<home>", QFile::encodeName(home));
        const auto plant = [&] {
            QFile::remove(target);
            ASSERT_EQ(::symlink(link.constData(), QFile::encodeName(target).constData()), 0);
        };
        if (c.Swapped)
            Write(target, "earlier");
        else
            plant();
        bool saved = false;
        {
            TSaveBeside save(QFile::encodeName(target));
            if (c.Swapped) {
                ASSERT_TRUE(save.IsOpen());
                ASSERT_TRUE(save.Write("[Frontplatte]\r\n", true));
                plant();
                saved = save.Commit();
            } else {
                EXPECT_FALSE(save.IsOpen());
                errno = save.Error();
            }
            EXPECT_EQ(errno, ELOOP);
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(Content(home + "/.bashrc"), "mine");
        EXPECT_EQ(QFile::exists(home + "/.profile"), false);
        char kept[4096] = {};
        EXPECT_EQ(::readlink(QFile::encodeName(target).constData(), kept, sizeof kept - 1), link.size());
        EXPECT_EQ(QByteArray(kept), link) << "the link stays";
        EXPECT_EQ(QDir(root.filePath("Fremd")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                           QDir::NoDotAndDotDot),
                  QStringList{"KESSEL_Default.set"});
        const QString reason = SaveFailureReason(QFile::encodeName(target), ELOOP);
        EXPECT_TRUE(reason.contains(target)) << reason.toStdString();
        if (c.Exists) {
            EXPECT_TRUE(reason.contains(QFileInfo(home + "/.bashrc").canonicalFilePath())) << reason.toStdString();
        }
    }
}

// A save that fails gives the system's reason in the program's language (not
// Qt's own English words), whatever step refused it, and the earlier file
// stays: refused at the start (the bytes' save) or, for a save the caller
// writes itself, after its temporary file was made.
TEST(SafeSave, AFailedSaveGivesTheSystemsReason)
{
    using TDisk = std::function<bool(TSmallTmpfs&, const QString&)>;
    const TDisk readOnlyFile = [](TSmallTmpfs&, const QString& target) {
        return QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    };
    const struct {
        const char* Name;
        int Error;
        TDisk Before;   // before the save begins
        TDisk During;   // after the caller's save made its file; none: the bytes' save
    } cases[] = {
        {"full disk", ENOSPC, nullptr, [](TSmallTmpfs& disk, const QString&) { return disk.Fill(); }},
        {"full disk", ENOSPC, [](TSmallTmpfs& disk, const QString&) { return disk.Fill(); }, nullptr},
        {"read-only disk", EROFS, [](TSmallTmpfs& disk, const QString&) { return disk.ReadOnly(); }, nullptr},
        {"read-only file", EACCES, readOnlyFile, nullptr},
        {"made read-only while written", EACCES, nullptr, readOnlyFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + (c.During ? ", at the commit" : ", the bytes' save"));
        TSmallTmpfs disk;
        if (!disk.Mounted())
            GTEST_SKIP() << "no tmpfs (not root)";
        const QString target = disk.Path("Farben.dat");
        Write(target, "alt");
        ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::Permissions(0x6666)));
        if (c.Before) {
            ASSERT_TRUE(c.Before(disk, target));
        }
        QString reason;
        bool saved = true;
        {
            // As an ordinary user: root may write any file.
            std::optional<TAsOrdinaryUser> user(std::in_place);
            if (c.During) {
                TSaveBeside save(QFile::encodeName(target));
                ASSERT_TRUE(save.IsOpen());
                user.reset();
                ASSERT_TRUE(c.During(disk, target));
                user.emplace();
                saved = save.Write("neu", true) && save.Commit();
                reason = SaveFailureReason(QFile::encodeName(target), errno);
            } else {
                saved = SaveFileBytes(target, "neu", reason);
            }
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(reason, SystemReason(c.Error));
        EXPECT_EQ(Content(target), "alt");
    }
}

// Every failed save says the file and the system's reason in the language.
TEST(SafeSave, TheSaveErrorNamesTheFileAndTheReasonInTheLanguage)
{
    static int language = 0;
    SetTextLanguageSource([] { return language; });
    const char* expected[3] = {
        "Datei /x/\u03A9mega.prj kann nicht gespeichert werden: Kein Speicherplatz mehr auf dem Ger\u00E4t",
        "Cannot save the file /x/\u03A9mega.prj: No space left on the device",
        "Impossible d\u2019enregistrer le fichier /x/\u03A9mega.prj : Plus de place sur le p\u00E9riph\u00E9rique",
    };
    for (language = 0; language < 3; ++language)
        EXPECT_EQ(SaveErrorMessage("/x/\u03A9mega.prj", ENOSPC), expected[language]) << language;
    SetTextLanguageSource(nullptr);
}

}   // namespace

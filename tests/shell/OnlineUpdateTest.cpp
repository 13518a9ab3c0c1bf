// The online update against a real FTP server on 127.0.0.1 (the script
// beside this file): the listing, the search and its status, downloads that
// complete, break off or are cancelled, active mode, and the menu command
// and start-up check of the main window.
#include "shell/ShellFixture.h"

#include "dialogs/ModalForm.h"
#include "engine/AnsiLiteral.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/SafeSave.h"
#include "shell/OnlineUpdate.h"
#include "shell/UpdateFtp.h"
#include "support/AsOrdinaryUser.h"
#include "support/ReservedPort.h"
#include "support/SmallTmpfs.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QFrame>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>

namespace {

// ---- The listing -----------------------------------------------------------

struct ListingCase {
    const char* name;
    std::string listing;
    // No date means the parser must return no entry at all. The size in such a row is then not
    // compared.
    std::optional<QDate> date;
    Int64 size;
};

// Runs the parser over a table of listings. Whether an entry is present is asserted before its
// contents are read, so a row without a date never reaches the dereference of its empty optional.
TEST(UpdateListing, FindsDateAndSizeOfTheFirstLineThatNamesTheFile)
{
    // The date column is month, day, two-digit year: 09-15-15 has to come out as 15 September
    // 2015. Several rows reuse this line as the valid entry among others, so changing it shifts
    // their expected date and size too.
    const std::string line = "09-15-15  10:30AM              1234567 zentrika40-update.deb";
    // A first matching line that can't be read ends the search with nothing, even when a valid
    // line follows. The row with month 13 and the one with 30 February show that the date is
    // checked against the calendar. The nineteen-digit size would still fit into 64 bits, so its
    // refusal is a limit on the number of digits and not an overflow.
    const ListingCase cases[] = {
        {"the listing's form", line, QDate(2015, 9, 15), 1234567},
        {"among other lines, CR LF",
         "01-02-20  08:00AM       <DIR>          old\r\n" + line + "\r\n12-31-99  11:59PM      5 readme.txt\r\n",
         QDate(2015, 9, 15), 1234567},
        {"lines ended by CR alone", "x\r" + line + "\r", QDate(2015, 9, 15), 1234567},
        {"name in other letter case", "02-29-16  01:00PM                   512 ZENTRIKA40-Update.DEB",
         QDate(2016, 2, 29), 512},
        {"first matching line wins",
         "03-04-21  01:00PM                   100 zentrika40-update.deb\n" + line, QDate(2021, 3, 4), 100},
        {"first matching line unreadable", "zentrika40-update.deb\n" + line, std::nullopt, 0},
        {"no line names the file", "09-15-15  10:30AM   1234567 other.deb\n", std::nullopt, 0},
        {"empty listing", "", std::nullopt, 0},
        {"no numbers where date and size stand", "ab-cd-ef  10:30AM              sizeless zentrika40-update.deb",
         std::nullopt, 0},
        {"date without a size", "09-15-15  10:30AM                       zentrika40-update.deb", std::nullopt, 0},
        {"size with letters", "09-15-15  10:30AM              12a4567 zentrika40-update.deb", std::nullopt, 0},
        {"month 13", "13-15-15  10:30AM              1234567 zentrika40-update.deb", std::nullopt, 0},
        {"30 February", "02-30-16  10:30AM              1234567 zentrika40-update.deb", std::nullopt, 0},
        {"name before the size column", "09-15-15 zentrika40-update.deb 1234567", std::nullopt, 0},
        {"line shorter than the date", "zentrika40-update.deb", std::nullopt, 0},
        {"size beyond 18 digits", "09-15-15  10:30AM       1234567890123456789 zentrika40-update.deb", std::nullopt,
         0},
        {"18 digits", "09-15-15  10:30AM       123456789012345678 zentrika40-update.deb", QDate(2015, 9, 15),
         123456789012345678},
    };
    for (const ListingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto entry = FindUpdateInListing(c.listing, UpdateFileOfThisBuild);
        ASSERT_EQ(entry.has_value(), c.date.has_value());
        if (entry) {
            EXPECT_EQ(entry->Date, *c.date);
            EXPECT_EQ(entry->Size, c.size);
        }
    }
}

// ---- The server ------------------------------------------------------------

struct ServerOptions {
    // Handed to the script as it stands. The tests use it to choose where the server breaks off,
    // stalls or closes the connection.
    QString mode = "normal";
    // A byte count for the modes that interrupt a download. Tests set it well below the size of
    // the served file, such as 100000 of 300000, so that some data arrives before the break.
    int cutAt = 0;
    // An empty optional leaves the listing to the server, while a value, even an empty one,
    // replaces it with these bytes.
    std::optional<QByteArray> listing;
    // The password the server is started with. A test gets a refused login by changing it here,
    // since the dialog's side stays as it is.
    QString password = UpdatePassword;
    QString tlsCertificate;   // demands TLS, with a certificate it writes there
};

// The FTP server script, running until the object goes.
class TestFtpServer {
public:
    // The script doesn't end by itself, so it is killed and waited for before the QProcess member
    // is destroyed. The wait is limited to ten seconds so that a stuck process can't hang the test
    // run.
    ~TestFtpServer()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(10000);
        }
    }

    // Serves root (its folder "UPDATE" holds the update); work takes the log.
    void Start(const QString& root, const QString& work, const ServerOptions& options)
    {
        // Counts across all servers of the test process, so a server started later in the same
        // work folder writes a log of its own and the command counts of two servers don't mix.
        static int started = 0;
        log_ = work + QStringLiteral("/commands-%1.log").arg(++started);
        // No port is passed: the script picks one and reports it on its standard output, which is
        // read below.
        QStringList arguments{ZK_SOURCE_DIR "/tests/shell/ftp_update_server.py",
                              "--root", root,
                              "--user", UpdateUserName,
                              "--password", options.password,
                              "--mode", options.mode,
                              "--cut-at", QString::number(options.cutAt),
                              "--log", log_};
        if (!options.tlsCertificate.isEmpty())
            arguments << "--tls-certificate" << options.tlsCertificate;
        if (options.listing) {
            const QString listing = work + "/listing.txt";
            // The file object goes out of scope with this block, which closes it and writes out
            // its buffer before the script is started with its name.
            QFile file(listing);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*options.listing);
            arguments << "--listing" << listing;
        }
        // Errors go to a file so that standard output carries just the port line, and so that a
        // start that fails can quote them in the assertion message.
        process_.setStandardErrorFile(work + "/server.err");
        process_.start(ZK_PYTHON3, arguments);
        ASSERT_TRUE(process_.waitForStarted(10000)) << ZK_PYTHON3;
        // Waits for a whole line, since a first read may deliver a part of it. If the script ends
        // early or stays silent for 30 seconds, the wait returns false and the assertion shows
        // what it wrote to its error file.
        while (!process_.canReadLine())
            ASSERT_TRUE(process_.waitForReadyRead(30000)) << ServerErrors(work).toStdString();
        // A line such as "PORT 40123" gives 40123, the text from index 5 on. The server is
        // listening once this has been read, so callers may connect as soon as Start returns.
        const QByteArray line = process_.readLine().trimmed();
        ASSERT_TRUE(line.startsWith("PORT ")) << line.toStdString();
        port_ = line.mid(5).toInt();
    }

    AnsiString Address() const { return "ftp://127.0.0.1:" + std::to_string(port_) + "/"; }
    // The commands the server received, in order.
    QStringList Commands() const
    {
        // The log is read afresh at each call and keeps growing while the server runs, so a caller
        // that wants the commands of one step has to remember the count before it. Lines are
        // compared as whole strings with bare command words such as "LIST". A log that can't be
        // opened gives an empty list.
        QFile file(log_);
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).split('\n', Qt::SkipEmptyParts)
                                              : QStringList();
    }
    static QString ServerErrors(const QString& work)
    {
        QFile file(work + "/server.err");
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    QProcess process_;
    QString log_;
    // Stays 0 until the script has reported its port, so Address is of use after Start and not
    // before.
    int port_ = 0;
};

// An address on 127.0.0.1 where nobody listens, at a port held for the
// test while the closed port lives.
AnsiString ClosedAddress(const TReservedPort& closed)
{
    return "ftp://127.0.0.1:" + std::to_string(closed.Port()) + "/";
}

// Makes a reproducible pattern, so a test can compute the expected bytes from the size alone. The
// product with 7 repeats every 256 bytes, and the term i / 251 shifts it by one every 251 bytes,
// so neighbouring blocks differ: byte 0 is 0, while byte 256 is 1792 + 1 = 1793, which leaves 1. A
// lost or repeated block therefore shows up in a comparison.
QByteArray UpdateContent(int size)
{
    QByteArray content(size, '\0');
    for (int i = 0; i < size; ++i)
        content[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return content;
}

// Stands in for the date of the program file, so results don't depend on when the tests were
// built. Comparisons are by day: an update of 10 June 2020 counts as up to date, one of 11 June as
// newer.
const QDateTime ProgramBuilt(QDate(2020, 6, 10), QTime(14, 0));

// Gives each test its own server folder, download folder and work folder, and replaces the two
// static hooks through which the dialog opens the downloaded file and ends the program. Both then
// just record their arguments, so a confirmed update neither launches a package nor ends the test
// process. The usual order is ServeUpdate, StartServer, Dialog, then clicks on the dialog's
// buttons under a hook that answers message boxes.
class OnlineUpdateTest : public TShellFixture {
protected:
    void SetUp() override
    {
        TShellFixture::SetUp();
        // This is the folder the client changes into below the server's root. The other two take
        // the downloads and the server's logs, and are kept apart so that a look into the download
        // folder finds downloads alone.
        ASSERT_TRUE(QDir(folder_.path()).mkpath("server/UPDATE"));
        ASSERT_TRUE(QDir(folder_.path()).mkpath("tmp"));
        ASSERT_TRUE(QDir(folder_.path()).mkpath("work"));
        // The hooks are static and the lambdas hold this fixture's address, so they must be put
        // back in TearDown before the fixture is destroyed.
        TIUpdater::OpenFile = [this](const QString& file) { opened_.push_back(file); };
        TIUpdater::Quit = [this](Integer code) { quitCodes_.push_back(code); };
    }
    void TearDown() override
    {
        TIUpdater::OpenFile = savedOpen_;
        TIUpdater::Quit = savedQuit_;
        TShellFixture::TearDown();
    }

    // The update file on the server, of the size, dated that day, and its
    // checksum in the server's list.
    void ServeUpdate(QDate date, int size = 300000)
    {
        // The search reads the update's date from the listing, which the server takes from this
        // file's modification time unless a test supplies a listing. A second call overwrites both
        // the file and the checksum list, so a test that wants a different list has to write it
        // afterwards.
        const QString name = Path("server/UPDATE/" + QString::fromLatin1(UpdateFileOfThisBuild));
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(UpdateContent(size));
        // Qt sets a file time through an open file, so this comes before the file object is closed
        // at the end of the function.
        ASSERT_TRUE(file.setFileTime(QDateTime(date, QTime(10, 30)), QFileDevice::FileModificationTime));
        ServeChecksums(Sha256(UpdateContent(size)) + "  " + UpdateFileOfThisBuild + "\n");
    }
    void ServeChecksums(const QByteArray& sums)
    {
        QFile file(Path("server/UPDATE/SHA256SUMS"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(sums);
    }
    // Gives 64 lower-case hexadecimal digits, the form the checksum list uses. Tests derive their
    // variants from it, in capitals or cut to 63 digits.
    static QByteArray Sha256(const QByteArray& bytes)
    {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    }
    void StartServer(const ServerOptions& options = {})
    {
        // Replacing the pointer destroys an earlier server and so kills its process. The new one
        // has another port and an empty log, so dialogs made for the old address can't reach it.
        server_ = std::make_unique<TestFtpServer>();
        server_->Start(Path("server"), Path("work"), options);
    }
    // Sets all that the dialog would otherwise take from the installation: file name, server,
    // download folder and program date. No search is started here.
    std::unique_ptr<TIUpdater> Dialog(const AnsiString& address)
    {
        auto dialog = std::make_unique<TIUpdater>();
        dialog->UpdateFileName = UpdateFileOfThisBuild;
        dialog->ServerAddress = address;
        dialog->TemporaryFolder = Path("tmp");
        dialog->SetProgramDate(ProgramBuilt);
        return dialog;
    }
    // Needs a started server, because it reads the port from it.
    std::unique_ptr<TIUpdater> Dialog() { return Dialog(server_->Address()); }
    // Hidden files are included so that a partial download under a dotted name would be noticed as
    // well.
    QStringList TemporaryFiles() const { return QDir(Path("tmp")).entryList(QDir::Files | QDir::Hidden); }
    // A file that can't be opened and an empty one both give an empty array. Tests that need to
    // tell them apart look at TemporaryFiles too.
    QByteArray Downloaded() const
    {
        QFile file(Path("tmp/" + QString::fromLatin1(UpdateFileOfThisBuild)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static std::vector<AnsiString> Texts(const TModalHook& hook)
    {
        std::vector<AnsiString> texts;
        for (const TModalRequest& request : hook.Requests())
            texts.push_back(request.Text);
        return texts;
    }
    // The buttons' enabled states: search, download, cancel, close.
    static std::array<bool, 4> Buttons(const TIUpdater& dialog)
    {
        return {dialog.B_SucheUpdates->isEnabled(), dialog.B_Download->isEnabled(),
                dialog.B_DownloadAbbruch->isEnabled(), dialog.B_Beenden->isEnabled()};
    }

    // Null until StartServer has been called.
    std::unique_ptr<TestFtpServer> server_;
    std::vector<QString> opened_;
    std::vector<Integer> quitCodes_;
    // Initialised when the fixture is constructed, which is before SetUp installs the recorders,
    // so these hold the real functions.
    std::function<void(const QString&)> savedOpen_ = TIUpdater::OpenFile;
    std::function<void(Integer)> savedQuit_ = TIUpdater::Quit;
};

// ---- The search ------------------------------------------------------------

struct SearchCase {
    const char* name;
    Integer language;
    std::optional<QDate> served;            // the update file's date, none: no file
    std::optional<QByteArray> listing;      // a listing of the server's own
    // True when the listing gave a date and a size, whether or not the update is newer. The
    // download button follows this value, so an older update can be downloaded too.
    bool found;
    const char* status;
    TColor colour;
    const char* updateDate;                 // as shown: in the program's language, never the system's
};

// Each row starts its own server and dialog. Beside the status text it checks the colour, both
// dates, the size and the buttons, as well as that no message box appears: finding no update is a
// plain status and not an error.
TEST_F(OnlineUpdateTest, SearchComparesTheUpdatesDateWithTheProgramsAndShowsTheStatusByLanguage)
{
    const QByteArray sizeless = "09-15-25  10:30AM              sizeless zentrika40-update.deb\r\n";
    const SearchCase cases[] = {
        {"newer, German", 0, QDate(2020, 6, 11), {}, true, "Aktualisierung empfohlen!", UpdateRecommendedColour, "11.06.20"},
        {"newer, English", 1, QDate(2021, 1, 2), {}, true, "Update recommended!", UpdateRecommendedColour, "02/01/2021"},
        {"newer, French", 2, QDate(2020, 6, 11), {}, true, "Mise à jour recommandé!"_utf8, UpdateRecommendedColour, "11/06/2020"},
        {"same day, English", 1, ProgramBuilt.date(), {}, true, "+++ up-to-date +++", UpToDateColour, "10/06/2020"},
        {"older, German", 0, QDate(2019, 12, 24), {}, true, "+++ aktuell +++", UpToDateColour, "24.12.19"},
        {"older, French", 2, QDate(2015, 9, 15), {}, true, "+++ à jour +++"_utf8, UpToDateColour, "15/09/2015"},
        {"no update file, German", 0, {}, {}, false, "- kein Update verfügbar-"_utf8, UpToDateColour, "???"},
        {"no update file, French", 2, {}, {}, false, "- no update available -", UpToDateColour, "???"},
        {"listed without numbers", 1, QDate(2025, 9, 15), sizeless, false, "- no update available -",
         UpToDateColour, "???"},
    };
    // The program file's date in German, English and French.
    const char* const programDate[] = {"10.06.20", "10/06/2020", "10/06/2020"};
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        LanguageIndex = c.language;
        // The folder outlives a row, so the file of the row before has to go, or the rows without
        // an update would find it.
        QFile::remove(Path("server/UPDATE/" + QString::fromLatin1(UpdateFileOfThisBuild)));
        if (c.served)
            ServeUpdate(*c.served, 1234567);
        ServerOptions options;
        options.listing = c.listing;
        StartServer(options);
        auto dialog = Dialog();
        TModalHook hook(std::vector<TModalAnswer>{});
        dialog->B_SucheUpdates->click();

        EXPECT_TRUE(hook.Requests().empty());
        EXPECT_EQ(dialog->L_Status->text(), QString::fromUtf8(c.status));
        EXPECT_EQ(dialog->StatusColour, c.colour);
        // The colour is checked twice, as the dialog's stored value and as the colour the label is
        // really painted with.
        EXPECT_EQ(dialog->L_Status->palette().color(QPalette::WindowText), ColorToQColor(c.colour));
        EXPECT_EQ(Buttons(*dialog), (std::array<bool, 4>{true, c.found, false, true}));
        EXPECT_EQ(dialog->L_PrgDatum->text().toStdString(), programDate[c.language]);
        EXPECT_EQ(dialog->L_UpdateDatum->text().toStdString(), c.updateDate);
        if (c.found) {
            EXPECT_EQ(dialog->UpdateDate, *c.served);
            EXPECT_EQ(dialog->UpdateSize, 1234567);
            // 1234567 / 1024 is about 1205.6 and is shown as 1206, so the display doesn't cut off
            // the fraction.
            EXPECT_EQ(dialog->L_UpdateSize->text(), QStringLiteral("1206 kB"));
            // The comparison is strict: an update of the program's own day is found but isn't
            // offered as available.
            EXPECT_EQ(dialog->UpdateAvailable(), *c.served > ProgramBuilt.date());
        } else {
            EXPECT_EQ(dialog->L_UpdateSize->text(), QStringLiteral("???"));
            EXPECT_FALSE(dialog->UpdateAvailable());
        }
        // Proves that the server was asked for its listing, so a row that expects no update didn't
        // get there through an earlier failure.
        EXPECT_TRUE(server_->Commands().contains("LIST"));
    }
}

struct FailureCase {
    const char* name;
    Integer language;
    ServerOptions options;
    // When false, no server is started and the dialog is pointed at the reserved port, where the
    // connection is refused.
    bool serverRuns;
    const char* box;     // the error box's text, none when the failure shows none
};

// A connection or login that fails gives one error box, while a server that closes once the
// listing is asked for gives none. Both end in the same status and buttons, so the user can search
// again but not download.
TEST_F(OnlineUpdateTest, ServersThatFailOrCloseEarlyFindNoUpdateAndOnlyAFailedConnectionIsReported)
{
    // A newer update is on the server in all rows, so a search that finds none does so because of
    // the failure and not for want of a file.
    ServeUpdate(QDate(2024, 1, 1));
    const FailureCase cases[] = {
        {"closed before the greeting", 0, {"close-at-greeting", 0, {}, UpdatePassword}, true,
         "Es kann keine Verbindung zum Server aufgebaut werden."},
        {"login refused", 1, {"normal", 0, {}, "wrong"}, true, "Can´t connect to the server."_ansi},
        {"closed when the listing is asked for", 2, {"close-at-list", 0, {}, UpdatePassword}, true, nullptr},
        {"nobody listening", 2, {}, false, "Can´t connect to the server."_ansi},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        LanguageIndex = c.language;
        // Reserved anew for each row and alive until the row ends, so no other process can take
        // the port while the dialog tries it.
        const TReservedPort closed;
        AnsiString address = ClosedAddress(closed);
        if (c.serverRuns) {
            StartServer(c.options);
            address = server_->Address();
        }
        auto dialog = Dialog(address);
        TModalHook hook(std::vector<TModalAnswer>{});
        dialog->B_SucheUpdates->click();

        if (c.box) {
            ASSERT_EQ(hook.Requests().size(), 1u);
            EXPECT_EQ(hook.Requests()[0].Text, c.box);
            EXPECT_EQ(hook.Requests()[0].Caption, "Update");
            EXPECT_EQ(hook.Requests()[0].Flags, MB_OK | MB_ICONERROR);
        } else {
            EXPECT_TRUE(hook.Requests().empty());
        }
        // The German text for language 0 and the English one for the other two, chosen by the
        // LanguageIndex set for this row.
        EXPECT_EQ(dialog->L_Status->text(), QString::fromUtf8(ByLanguage("- kein Update verfügbar-"_utf8,
                                                                         "- no update available -",
                                                                         "- no update available -")));
        EXPECT_EQ(Buttons(*dialog), (std::array<bool, 4>{true, false, false, true}));
    }
}

TEST_F(OnlineUpdateTest, TheMissingUpdateFolderIsAFailedConnection)
{
    // SetUp created this folder, so it is taken away again before the server starts. The login
    // then works and entering the folder fails.
    ASSERT_TRUE(QDir(Path("server/UPDATE")).removeRecursively());
    StartServer();
    auto dialog = Dialog();
    TModalHook hook(std::vector<TModalAnswer>{});
    EXPECT_FALSE(dialog->QueryUpdate());
    EXPECT_EQ(Texts(hook), (std::vector<AnsiString>{"Es kann keine Verbindung zum Server aufgebaut werden."}));
    // The client must give up at the folder and not go on to list whatever folder it is in.
    EXPECT_FALSE(server_->Commands().contains("LIST"));
}

TEST_F(OnlineUpdateTest, CtrlHeldWhileSearchingUsesActiveModeAndShowsTheRedFrame)
{
    ServeUpdate(QDate(2024, 1, 1));
    StartServer();
    auto dialog = Dialog();
    // The dialog hasn't been shown, so isVisible would be false for all its children. isVisibleTo
    // tells whether the frame would be seen if the dialog were.
    EXPECT_FALSE(dialog->SH_Control->isVisibleTo(dialog.get()));
    QTest::keyPress(dialog.get(), Qt::Key_Control, Qt::ControlModifier);
    EXPECT_TRUE(dialog->SH_Control->isVisibleTo(dialog.get()));
    dialog->B_SucheUpdates->click();
    EXPECT_TRUE(dialog->B_Download->isEnabled());
    QStringList commands = server_->Commands();
    // In active mode the client names a port and the server connects back to it, with EPRT or the
    // older PORT. EPSV and PASV are the passive counterparts. Either form is accepted, as long as
    // the other mode isn't used.
    EXPECT_TRUE(commands.contains("EPRT") || commands.contains("PORT")) << commands.join(' ').toStdString();
    EXPECT_FALSE(commands.contains("EPSV") || commands.contains("PASV"));

    QTest::keyRelease(dialog.get(), Qt::Key_Control, Qt::NoModifier);
    EXPECT_FALSE(dialog->SH_Control->isVisibleTo(dialog.get()));
    // Both searches write to one log. Skipping the entries present so far leaves those of the
    // second search, so the EPRT or PORT of the first can't blur the result.
    const int before = commands.size();
    dialog->B_SucheUpdates->click();
    commands = server_->Commands().mid(before);
    EXPECT_TRUE(commands.contains("EPSV") || commands.contains("PASV")) << commands.join(' ').toStdString();
    EXPECT_TRUE(dialog->B_Download->isEnabled());
}

// ---- The download ----------------------------------------------------------

struct DownloadCase {
    const char* name;
    Integer language;
    Integer answer;
    // What the program's close request answers. False stands for a user who keeps the program open
    // at its save prompt.
    bool programCloses;
    AnsiString question;
    AnsiString caption;
    bool started;
};

// Starting the update takes two consents: OK in the question and a program that agrees to close.
// The three rows cover both given, the first refused and the second refused. The file stays in the
// download folder in all of them.
TEST_F(OnlineUpdateTest, ACompleteDownloadIsKeptInTheTemporaryFolderAndStartsTheUpdateWhenConfirmed)
{
    const QByteArray content = UpdateContent(300000);
    ServeUpdate(QDate(2024, 1, 1), content.size());
    // One server for all rows, so that the command counts at the end add up over the three
    // dialogs.
    StartServer();
    const DownloadCase cases[] = {
        {"German, OK", 0, IDOK, true, "Programm beenden und Update starten?", "Update", true},
        {"English, Cancel", 1, IDCANCEL, true, "Exit program and start update?", "Update", false},
        {"French, OK, the program stays open at its save prompt", 2, IDOK, false,
         "Voulez-vous quitter le programme pour effectuer la mise à jour ?"_ansi, "Mise à jour"_ansi, false},
    };
    for (const DownloadCase& c : cases) {
        SCOPED_TRACE(c.name);
        LanguageIndex = c.language;
        // The recorders belong to the fixture and would carry the entries of one row into the
        // next.
        opened_.clear();
        quitCodes_.clear();
        auto dialog = Dialog();
        int closes = 0;
        dialog->CloseProgram = [&] {
            ++closes;
            return c.programCloses;
        };
        dialog->B_SucheUpdates->click();
        ASSERT_TRUE(dialog->B_Download->isEnabled());
        std::vector<int> progress;
        // Samples the bar at each progress signal. With the maximum equal to the file size of
        // 300000, the last sample has to be 300000 as well.
        QObject::connect(&dialog->FTP(), &TUpdateFtp::Work, dialog.get(),
                         [&] { progress.push_back(dialog->ProgressBar->value()); });
        TModalHook hook({TModalAnswer::Button(c.answer)});
        // Called directly and returns once the transfer, the checksum and the question are done,
        // so the results can be checked straight after it.
        dialog->B_DownloadClick();

        ASSERT_EQ(hook.Requests().size(), 1u);
        EXPECT_EQ(hook.Requests()[0].Text, c.question);
        EXPECT_EQ(hook.Requests()[0].Caption, c.caption);
        EXPECT_EQ(hook.Requests()[0].Flags, MB_OKCANCEL | MB_ICONQUESTION);
        const QString target = Path("tmp/" + QString::fromLatin1(UpdateFileOfThisBuild));
        EXPECT_EQ(dialog->DownloadTarget(), target);
        EXPECT_EQ(Downloaded(), content);
        // A listing with just the final name shows that no partial file and no checksum list is
        // left beside it.
        EXPECT_EQ(TemporaryFiles(), QStringList{QString::fromLatin1(UpdateFileOfThisBuild)});
        EXPECT_EQ(dialog->ProgressBar->maximum(), content.size());
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.back(), content.size());
        // After Cancel in the question the program isn't even asked to close.
        EXPECT_EQ(closes, c.answer == IDOK ? 1 : 0);
        // The file is opened and the quit hook called together or not at all. Opening it while the
        // program stays open would start the update under a running program.
        EXPECT_EQ(opened_, c.started ? std::vector<QString>{target} : std::vector<QString>{});
        EXPECT_EQ(quitCodes_, c.started ? std::vector<Integer>{18} : std::vector<Integer>{});
        EXPECT_EQ(Buttons(*dialog), (std::array<bool, 4>{true, true, false, true}));
    }
    const QStringList commands = server_->Commands();
    // Three dialogs with two transfers each make 6.
    EXPECT_EQ(commands.count("RETR"), 6);   // per download the update and the checksum list
    EXPECT_EQ(commands.count("USER"), 3);   // one login per dialog, its search and download share it
}

struct BrokenCase {
    const char* name;
    QString mode;
    bool earlierDownload;   // a complete file of an earlier download under the final name
};

TEST_F(OnlineUpdateTest, ADownloadCutInTheMiddleLeavesNothingUnderTheFinalNameAndAsksNothing)
{
    // The modes differ in what the client can notice: a connection that breaks, or a transfer
    // reported as complete with too few bytes. In the unsized mode the size from the listing is
    // the one figure that reveals the shortage.
    const BrokenCase cases[] = {
        {"the server dies", "cut-download", false},
        {"the server reports a short file complete", "short-download", false},
        {"the same, and the server tells no size but in the listing", "short-unsized", false},
        {"the server dies, an earlier download stays", "cut-download", true},
    };
    const QString target = Path("tmp/" + QString::fromLatin1(UpdateFileOfThisBuild));
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The last row leaves a file on purpose and others could after a failure, so each row
        // begins with an empty folder.
        for (const QString& file : TemporaryFiles())
            QFile::remove(Path("tmp/" + file));
        // A known short content under the final name. It must survive the broken download, which
        // shows that the new data isn't written over it before it is complete.
        if (c.earlierDownload) {
            QFile earlier(target);
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier");
        }
        ServeUpdate(QDate(2024, 1, 1), 300000);
        ServerOptions options;
        options.mode = c.mode;
        // A third of the file arrives, so the break comes in the middle of the data and not before
        // it.
        options.cutAt = 100000;
        StartServer(options);
        auto dialog = Dialog();
        dialog->B_SucheUpdates->click();
        ASSERT_TRUE(dialog->B_Download->isEnabled());
        TModalHook hook(std::vector<TModalAnswer>{});
        dialog->B_DownloadClick();

        ASSERT_EQ(hook.Requests().size(), 1u);   // the error, no question
        EXPECT_EQ(hook.Requests()[0].Caption, "Update");
        EXPECT_EQ(hook.Requests()[0].Flags, MB_OK | MB_ICONERROR);
        EXPECT_FALSE(hook.Requests()[0].Text.empty());
        EXPECT_EQ(TemporaryFiles(), c.earlierDownload ? QStringList{QString::fromLatin1(UpdateFileOfThisBuild)}
                                                      : QStringList{});
        // The name alone wouldn't show whether the earlier file was replaced, so its content is
        // compared as well.
        EXPECT_EQ(Downloaded(), c.earlierDownload ? QByteArray("earlier") : QByteArray());
        EXPECT_TRUE(opened_.empty());
        EXPECT_TRUE(quitCodes_.empty());
        // The search result stays valid after a broken download, so the user can try again without
        // a new search.
        EXPECT_EQ(Buttons(*dialog), (std::array<bool, 4>{true, true, false, true}));
    }
}

// The update is opened only when the server's checksum list gives its
// SHA-256 under its exact name; otherwise one box names the file, nothing is
// asked, opened or left in the temporary folder.
TEST_F(OnlineUpdateTest, AnUpdateIsOpenedOnlyWhenTheServersChecksumListAgrees)
{
    const QByteArray content = UpdateContent(300000);
    const QByteArray name = UpdateFileOfThisBuild;
    // Capitals in the checksum, the star before the name and CR LF line ends are accepted, while
    // the file name must match letter for letter. The last row puts the right line behind 5 << 20
    // = 5242880 filler bytes, so its refusal comes from the length and not from a wrong checksum.
    const struct {
        const char* Name;
        std::optional<QByteArray> Sums;   // none: the server has no list
        bool Opened;
    } cases[] = {
        {"listed", Sha256(content) + "  " + name + "\n", true},
        {"listed in capitals for a binary file, among others",
         Sha256("other") + "  other.deb\r\n" + Sha256(content).toUpper() + " *" + name + "\r\n", true},
        {"no list", std::nullopt, false},
        {"another file's line only", Sha256(content) + "  other.deb\n", false},
        {"the name in other letters", Sha256(content) + "  " + name.toUpper() + "\n", false},
        {"another checksum", Sha256(content + "x") + "  " + name + "\n", false},
        {"a checksum cut short", Sha256(content).left(63) + "  " + name + "\n", false},
        {"a list too long to fetch", QByteArray(5 << 20, '0') + "\n" + Sha256(content) + "  " + name + "\n", false},
    };
    ServeUpdate(QDate(2024, 1, 1), content.size());
    StartServer();
    const QString target = Path("tmp/" + QString::fromLatin1(UpdateFileOfThisBuild));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        opened_.clear();
        QFile::remove(target);
        // ServeUpdate has written a matching list and the row before may have left its own.
        // Without this removal the row without a list would find one.
        QFile::remove(Path("server/UPDATE/SHA256SUMS"));
        if (c.Sums)
            ServeChecksums(*c.Sums);
        auto dialog = Dialog();
        dialog->B_SucheUpdates->click();
        ASSERT_TRUE(dialog->B_Download->isEnabled());
        // OK is on offer in the refused rows too, so nothing opened there means the question
        // wasn't put, not that it was declined.
        TModalHook hook({TModalAnswer::Button(IDOK)});
        dialog->B_DownloadClick();
        ASSERT_EQ(hook.Requests().size(), 1u);
        const TModalRequest& box = hook.Requests()[0];
        if (c.Opened) {
            EXPECT_EQ(box.Flags, MB_OKCANCEL | MB_ICONQUESTION);
            EXPECT_EQ(opened_, std::vector<QString>{target});
            EXPECT_EQ(Downloaded(), content);
        } else {
            EXPECT_EQ(box.Flags, MB_OK | MB_ICONERROR);
            EXPECT_EQ(box.Caption, "Update");
            EXPECT_NE(box.Text.find("SHA256SUMS"), AnsiString::npos) << box.Text;
            EXPECT_EQ(box.Details, QStringToAnsi(target));
            EXPECT_TRUE(opened_.empty());
            // The update itself arrived complete but failed the check, so it has to be deleted as
            // well.
            EXPECT_EQ(TemporaryFiles(), QStringList{});
        }
    }
}

// An "ftps://" address demands TLS before the login: a server without it is
// left before the password goes out, a certificate the program does not
// trust (the system's, or UPDATE.crt beside it) is refused, and a trusted
// one is logged in to over TLS.
TEST_F(OnlineUpdateTest, AnFtpsServerIsLoggedInToOnlyOverTlsWithACertificateItTrusts)
{
    const struct {
        const char* Name;
        bool ServerTls;
        bool Trusted;
    } cases[] = {
        {"a server without TLS", false, false},
        {"TLS, a certificate nobody here trusts", true, false},
        {"TLS, its certificate beside the program", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // QFile::copy doesn't overwrite, so a leftover certificate would make the copy below fail.
        // It would also be accepted in a row that expects a refusal.
        QFile::remove(Path("UPDATE.crt"));
        ServerOptions options;
        if (c.ServerTls)
            options.tlsCertificate = Path("work/server.pem");
        StartServer(options);
        // The server script writes the certificate while starting, so it can be copied only after
        // StartServer has returned.
        if (c.Trusted) {
            ASSERT_TRUE(QFile::copy(Path("work/server.pem"), Path("UPDATE.crt")));
        }
        // Dropping the first three characters of the "ftp" address leaves the part from the colon
        // on, so the scheme alone changes and the port stays.
        const AnsiString address = "ftps" + server_->Address().substr(3);
        auto dialog = Dialog(address);
        TModalHook hook(std::vector<TModalAnswer>{});
        EXPECT_EQ(dialog->Connect(), c.Trusted);
        EXPECT_EQ(hook.Requests().size(), c.Trusted ? 0u : 1u);
        const QStringList commands = server_->Commands();
        // The request for TLS has to be the first command in all rows. QStringList::value gives an
        // empty string when the log has no entry, so this fails without reading past the end.
        EXPECT_EQ(commands.value(0), "AUTH");
        // The password reaches the server just in the row whose certificate is accepted.
        EXPECT_EQ(commands.contains("PASS"), c.Trusted) << commands.join(' ').toStdString();
    }
}

// Over FTPS the listing, the update and the server's checksum list all come
// over TLS data connections (the server takes no other), with the server's
// certificate trusted through UPDATE.crt beside the program; the update is
// opened only when the list agrees.
TEST_F(OnlineUpdateTest, AnUpdateOverFtpsIsSearchedDownloadedAndOpenedOnlyWhenItsChecksumAgrees)
{
    const QByteArray content = UpdateContent(300000);
    const QByteArray name = UpdateFileOfThisBuild;
    const struct {
        const char* Name;
        QByteArray Sums;
        bool Opened;
    } cases[] = {
        {"the checksum agrees", Sha256(content) + "  " + name + "\n", true},
        {"another checksum", Sha256(content + "x") + "  " + name + "\n", false},
    };
    ServeUpdate(QDate(2024, 1, 1), content.size());
    ServerOptions options;
    options.tlsCertificate = Path("work/server.pem");
    StartServer(options);
    // Has to follow the server's start, which creates the certificate. One server serves both
    // rows, so one copy is enough.
    ASSERT_TRUE(QFile::copy(Path("work/server.pem"), Path("UPDATE.crt")));
    const AnsiString address = "ftps" + server_->Address().substr(3);
    const QString target = Path("tmp/" + QString::fromLatin1(UpdateFileOfThisBuild));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        opened_.clear();
        QFile::remove(target);
        // Replaces the list that ServeUpdate wrote and leaves the update itself alone, so the rows
        // differ in nothing but the checksum.
        ServeChecksums(c.Sums);
        auto dialog = Dialog(address);
        TModalHook hook({TModalAnswer::Button(IDOK)});
        dialog->B_SucheUpdates->click();
        ASSERT_TRUE(dialog->B_Download->isEnabled()) << dialog->L_Status->text().toStdString();
        dialog->B_DownloadClick();
        ASSERT_EQ(hook.Requests().size(), 1u);
        const TModalRequest& box = hook.Requests()[0];
        if (c.Opened) {
            EXPECT_EQ(box.Flags, MB_OKCANCEL | MB_ICONQUESTION) << box.Text << "\n" << box.Details;
            EXPECT_EQ(opened_, std::vector<QString>{target});
            EXPECT_EQ(Downloaded(), content);
        } else {
            EXPECT_EQ(box.Flags, MB_OK | MB_ICONERROR);
            EXPECT_NE(box.Text.find("SHA256SUMS"), AnsiString::npos) << box.Text;
            EXPECT_TRUE(opened_.empty());
            EXPECT_EQ(TemporaryFiles(), QStringList{});
        }
    }
    const QStringList commands = server_->Commands();
    EXPECT_EQ(commands.value(0), "AUTH");
    EXPECT_GE(commands.count("LIST"), 2) << commands.join(' ').toStdString();
    // Two dialogs fetch the update and the list each, which makes 4. The refused row has both
    // transfers as well, since the checksum can be judged only with the whole file at hand.
    EXPECT_EQ(commands.count("RETR"), 4) << commands.join(' ').toStdString();
}

// A temporary folder that is full or read-only, or an earlier download this
// user may not write: one box names the file the
// download goes to and gives the system's reason in the program's language;
// an earlier download stays and nothing else is left.
TEST_F(OnlineUpdateTest, ADownloadTheDiskRefusesIsToldWithTheFileAndTheSystemsReason)
{
    const struct {
        const char* Name;
        // Brings the file system into the state under test. It runs after the earlier download has
        // been written, since a full or read-only disk would no longer take it.
        std::function<bool(TSmallTmpfs&)> Disk;
        int Error;
        // The served file has 300000 bytes. It can't fit into 64k, but it does fit into the 1m of
        // the last row, so there the permissions and not the space must stop the download.
        const char* Size = "64k";
    } disks[] = {{"full", [](TSmallTmpfs& disk) { return disk.Fill(); }, ENOSPC},
                 {"read-only", [](TSmallTmpfs& disk) { return disk.ReadOnly(); }, EROFS},
                 {"read-only earlier download",
                  [](TSmallTmpfs& disk) {
                      // Leaves reading to the owner and to others and writing to nobody, so the
                      // ordinary user can see the file but not write to it.
                      return QFile::setPermissions(disk.Path(QString::fromLatin1(UpdateFileOfThisBuild)),
                                                   QFile::ReadOwner | QFile::ReadOther);
                  },
                  EACCES, "1m"}};
    ServeUpdate(QDate(2024, 1, 1), 300000);
    StartServer();
    for (const auto& d : disks)
        for (const Integer language : {0, 2}) {
            SCOPED_TRACE(std::string(d.Name) + " " + std::to_string(language));
            LanguageIndex = language;
            // A new file system for each run, so a full or read-only one never reaches the next
            // language or disk.
            TSmallTmpfs disk(d.Size);
            // Mounting needs root rights. Without them the test is reported as skipped and not as
            // failed.
            if (!disk.Mounted())
                GTEST_SKIP() << "no tmpfs (not root)";
            const QString earlier = disk.Path(QString::fromLatin1(UpdateFileOfThisBuild));
            {
                QFile file(earlier);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write("earlier");
            }
            ASSERT_TRUE(d.Disk(disk));
            auto dialog = Dialog();
            dialog->TemporaryFolder = disk.Path();
            dialog->B_SucheUpdates->click();
            ASSERT_TRUE(dialog->B_Download->isEnabled());
            TModalHook hook(std::vector<TModalAnswer>{});
            {
                // The file is this user's to keep, not the program's to replace.
                std::optional<TAsOrdinaryUser> user;
                // Root may write despite the permission bits, so this row gives up root for the
                // download. The optional ends with the block, and the checks and the removal of
                // the disk run with the former rights again.
                if (d.Error == EACCES)
                    user.emplace();
                dialog->B_DownloadClick();
            }
            ASSERT_EQ(hook.Requests().size(), 1u);
            const TModalRequest& box = hook.Requests()[0];
            EXPECT_EQ(box.Caption, "Update");
            EXPECT_NE(box.Text.find(QStringToAnsi(earlier)), AnsiString::npos) << box.Text;
            // The system's reason is expected in the details, in the language of this run, and the
            // path in the main text.
            EXPECT_EQ(box.Details, QStringToAnsi(SystemReason(d.Error)));
            QFile kept(earlier);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), "earlier");
            // Nothing but the earlier file may be there, so a partial file of the refused download
            // has been cleared away.
            EXPECT_EQ(QDir(disk.Path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
                      QStringList{QString::fromLatin1(UpdateFileOfThisBuild)});
            EXPECT_TRUE(opened_.empty());
        }
    LanguageIndex = 0;
}

TEST_F(OnlineUpdateTest, CancelDuringTheDownloadStopsItAsksNothingAndTheDialogWorksOn)
{
    ServeUpdate(QDate(2024, 1, 1), 300000);
    ServerOptions options;
    // The server sends part of the file and then stops, so the download can't finish before the
    // cancel takes effect.
    options.mode = "stall-download";
    options.cutAt = 50000;
    StartServer(options);
    auto dialog = Dialog();
    dialog->B_SucheUpdates->click();
    ASSERT_TRUE(dialog->B_Download->isEnabled());

    // Cancel once the first bytes are in, with the buttons as they are then.
    std::array<bool, 4> during{};
    int progressWhenCancelled = 0;
    // Runs inside B_DownloadClick, while the transfer is going on. More progress signals may
    // follow the click, and the early return keeps them from overwriting the button states and the
    // progress recorded at the first one.
    auto cancel = QObject::connect(&dialog->FTP(), &TUpdateFtp::Work, dialog.get(), [&] {
        if (dialog->DownloadCancelled)
            return;
        during = Buttons(*dialog);
        progressWhenCancelled = dialog->ProgressBar->value();
        dialog->B_DownloadAbbruch->click();
    });
    TModalHook hook(std::vector<TModalAnswer>{});
    dialog->B_DownloadClick();

    // While the download runs, cancel is the one button that can be used. Close is disabled too.
    EXPECT_EQ(during, (std::array<bool, 4>{false, false, true, false}));
    EXPECT_GT(progressWhenCancelled, 0);
    EXPECT_TRUE(hook.Requests().empty());
    EXPECT_EQ(dialog->ProgressBar->value(), 0);
    // The flag must be cleared again, or the next download would begin as a cancelled one.
    EXPECT_FALSE(dialog->DownloadCancelled);
    EXPECT_EQ(Buttons(*dialog), (std::array<bool, 4>{true, true, false, true}));
    EXPECT_TRUE(TemporaryFiles().isEmpty());
    EXPECT_TRUE(opened_.empty());

    // The next search connects again.
    QObject::disconnect(cancel);
    dialog->B_SucheUpdates->click();
    EXPECT_TRUE(hook.Requests().empty());
    EXPECT_TRUE(dialog->B_Download->isEnabled());

    // Closing the dialog during a download ends the download first.
    QObject::connect(&dialog->FTP(), &TUpdateFtp::Work, dialog.get(), [&] { dialog->reject(); });
    // The dialog must be visible first, or the check that it has been closed would hold without
    // the reject having any effect.
    dialog->show();
    dialog->B_DownloadClick();
    // B_DownloadClick has returned by now, so the download was ended and its partial file removed
    // without any box.
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), mrCancel);
    EXPECT_TRUE(hook.Requests().empty());
    EXPECT_TRUE(TemporaryFiles().isEmpty());
}

// ---- The main window -------------------------------------------------------

TEST_F(OnlineUpdateTest, MenuCommandShowsTheNotificationBoxAndStoresItBack)
{
    ServeUpdate(QDate(2015, 9, 15));
    StartServer();
    // Written before the main window is created, which is when it reads its settings.
    WriteFile("Settings/EXPKIT.INI", QByteArray("[OPTIONS]\r\nUpdateServer=") + server_->Address().c_str() + "\r\n");
    TForm1& form = Create();
    form.show();
    // Both starting values are tried, so a box that was always ticked, or a setting that was
    // always stored as one value, would fail in one of the rounds.
    for (const bool setting : {false, true}) {
        SCOPED_TRACE(setting);
        form.Settings.UpdateInfo = setting;
        // The handler plays the user while the dialog runs modally, and trigger returns after the
        // dialog has closed. The cast to a reference throws if some other form comes up.
        TFormHook hook({[&](TModalForm& shown) {
            auto& dialog = dynamic_cast<TIUpdater&>(shown);
            EXPECT_TRUE(dialog.cb_Auto->isVisible());
            EXPECT_EQ(dialog.cb_Auto->isChecked(), setting);
            EXPECT_EQ(dialog.UpdateFileName, UpdateFileOfThisBuild);
            dialog.B_SucheUpdates->click();
            EXPECT_EQ(dialog.L_Status->text(), QStringLiteral("+++ aktuell +++"));
            dialog.cb_Auto->setChecked(!setting);
            dialog.B_Beenden->click();
        }});
        form.findChild<QAction*>("InternetUpdate1")->trigger();
        EXPECT_EQ(hook.Shown(), (std::vector<AnsiString>{"Internet Update"}));
        EXPECT_EQ(form.Settings.UpdateInfo, !setting);
    }
    // Without an address in the settings, our own default.
    TIniFile empty(QStringToAnsi(Path("Settings/none.ini")));
    EXPECT_EQ(UpdateServerAddress(empty), DefaultUpdateServer);
}

struct StartupCase {
    const char* name;
    std::optional<QDate> served;
    bool serverRuns;
    bool shown;
};

TEST_F(OnlineUpdateTest, StartupCheckShowsTheDialogOnlyForANewerUpdateAndReportsNoConnectionError)
{
    // The date of the real program file counts here, not the fixed one. Two days ahead of today is
    // later than any build made so far, and 2015 is earlier.
    const StartupCase cases[] = {
        {"an older update", QDate(2015, 9, 15), true, false},
        {"a newer update", QDate::currentDate().addDays(2), true, true},
        {"no server", {}, false, false},
    };
    TForm1& form = Create();
    for (const StartupCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TReservedPort closed;
        AnsiString address = ClosedAddress(closed);
        if (c.serverRuns) {
            ServeUpdate(*c.served);
            StartServer();
            address = server_->Address();
        }
        // Changed in the settings of the running window, so one window serves all rows and each
        // check picks up the address of its row.
        form.SettingsIni->WriteString("OPTIONS", "UpdateServer", address);
        // The row with the newer update switches this off through the dialog's box, and the next
        // row needs it on again.
        form.Settings.UpdateInfo = true;
        TModalHook boxes(std::vector<TModalAnswer>{});
        TFormHook hook({[&](TModalForm& shown) {
            auto& dialog = dynamic_cast<TIUpdater&>(shown);
            // Reads the served date without a check, which holds because the one row that shows
            // the dialog has a date.
            EXPECT_EQ(dialog.L_UpdateDatum->text(), c.served->toString(QStringLiteral("dd.MM.yy")));   // German
            EXPECT_EQ(dialog.L_Status->text(), QStringLiteral("Aktualisierung empfohlen!"));
            EXPECT_TRUE(dialog.B_Download->isEnabled());
            EXPECT_TRUE(dialog.cb_Auto->isChecked());
            dialog.cb_Auto->setChecked(false);
        }});
        AutoUpdateCheck(form);
        EXPECT_EQ(hook.Shown().size(), c.shown ? 1u : 0u);
        // The handler unticks the box, so the setting is off after the row that shows the dialog.
        // In the others it keeps the value set above.
        EXPECT_EQ(form.Settings.UpdateInfo, !c.shown);
        // Message boxes are caught apart from the dialog, so an error box for the unreachable
        // server would show up here.
        EXPECT_TRUE(boxes.Requests().empty());
    }
    // Not in a run-only copy.
    RunOnlyMode = true;
    // Has no handler to offer, as neither the start-up check nor the menu command may show a form
    // in this mode.
    TFormHook hook({});
    AutoUpdateCheck(form);
    ShowOnlineUpdate(form);
    EXPECT_TRUE(hook.Shown().empty());
    // The last row starts no server, so this is still the one of the row with the newer update.
    // Its single login came from that row's check, which shows that the two calls in run-only mode
    // didn't connect.
    EXPECT_EQ(server_->Commands().count("USER"), 1);
}

TEST_F(OnlineUpdateTest, TheProgramChecksAtStartWhenTheSettingsAskForIt)
{
    ServeUpdate(QDate(2015, 9, 15));
    StartServer();
    // The setting has to be in the file before the window is created, since the window itself is
    // to start the check from it.
    WriteFile("Settings/EXPKIT.INI",
              QByteArray("[OPTIONS]\r\nUpdateInfo=1\r\nUpdateServer=") + server_->Address().c_str() + "\r\n");
    TForm1& form = Create();
    TFormHook hook({});
    form.show();
    EXPECT_FALSE(server_->Commands().contains("LIST"));   // from the message loop, after the window is up
    // One pass of the message loop is enough, as the check runs to its end within it. The listing
    // is in the log right afterwards.
    QCoreApplication::processEvents();
    EXPECT_TRUE(server_->Commands().contains("LIST"));
    // The served update is from 2015 and so not newer, and the check passes without showing a
    // dialog.
    EXPECT_TRUE(hook.Shown().empty());
}

}   // namespace

/*
 * Looks for a newer program package on an FTP server, downloads it, checks it and hands it to the
 * system to open. A search reads the server's listing into UpdateDate and UpdateSize, and the
 * download depends on both: the size scales the progress bar and must match the bytes received.
 * The package is written under a temporary name and takes its final name only after the size and
 * the SHA-256 checksum agree. Transfers can be cancelled or the window closed while they run, so a
 * close is noted, the transfer is cancelled, and the waiting handler completes the close as its
 * last step. Two callers open the dialog: one on request, the other after a silent check that
 * shows it only when the listed package is newer than the program.
 */
#include "shell/OnlineUpdate.h"

#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/SafeSave.h"
#include "shell/MainForm.h"
#include "shell/UpdateFtp.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>

// StartUpdate skips this step when the function is empty, so it can be replaced or cleared without
// touching the dialog.
std::function<void(const QString&)> TIUpdater::OpenFile = [](const QString& file) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(file));
};

// The exit code is captured by value because the inner function runs after this call has returned.
std::function<void(Integer)> TIUpdater::Quit = [](Integer exitCode) {
    // Posted: the handlers on the stack return before every loop ends.
    QMetaObject::invokeMethod(qApp, [exitCode] { QCoreApplication::exit(exitCode); }, Qt::QueuedConnection);
};

AnsiString UpdateServerAddress(TCustomIniFile& settings)
{
    // A key that is present but empty counts as no choice, so the default address is used for it
    // too.
    AnsiString address = settings.ReadString("OPTIONS", "UpdateServer", DefaultUpdateServer);
    return address.empty() ? AnsiString(DefaultUpdateServer) : address;
}

// ---- The listing -----------------------------------------------------------

namespace {

// Lines end with CR, LF or both.
std::vector<std::string_view> SplitLines(std::string_view text)
{
    // The views point into the given text, which must outlive them. "a\r\n\r\nb" gives "a", "" and
    // "b": empty lines inside are kept, but a terminator at the very end adds no further line.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.push_back(text.substr(start, i - start));
        // CR LF is one line end; without the skip, the LF would produce an extra empty line.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // A last line without a terminator still counts.
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::optional<int> TwoDigits(std::string_view line, std::size_t at)
{
    // The length is tested before the characters are read, so a short line gives no value instead
    // of a read past its end.
    if (at + 2 > line.size() || !IsDigit(line[at]) || !IsDigit(line[at + 1]))
        return std::nullopt;
    return (line[at] - '0') * 10 + (line[at + 1] - '0');
}

// Blanks and the control characters before them, as the size is trimmed.
std::string_view TrimControls(std::string_view text)
{
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and would
    // be trimmed as if they were control characters.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

// A size of up to 18 digits (it fits Int64), nothing else.
std::optional<Int64> SizeNumber(std::string_view text)
{
    // The largest value let through is 999,999,999,999,999,999, below the Int64 limit of about
    // 9.22 * 10^18, so the loop below cannot overflow. Leading zeros count towards the 18.
    if (text.empty() || text.size() > 18)
        return std::nullopt;
    Int64 value = 0;
    for (char c : text) {
        if (!IsDigit(c))
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The SHA-256 of the file's bytes in lower-case hex; empty when it cannot be read.
QByteArray FileChecksum(const QString& fileName)
{
    QFile file(fileName);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The empty result for an unreadable file can never equal a listed checksum, which always has
    // 64 digits, so DownloadTo treats such a file as a mismatch.
    return file.open(QIODevice::ReadOnly) && hash.addData(&file) ? hash.result().toHex() : QByteArray();
}

}   // namespace

std::optional<QByteArray> ListedChecksum(std::string_view sums, std::string_view fileName)
{
    // A line holds 64 hex digits at 0 to 63, a blank at 64, a blank or '*' at 65, and the file
    // name from 66 to the end of the line. The name must match exactly, including its case.
    constexpr std::size_t digits = 64;
    for (std::string_view line : SplitLines(sums)) {
        // The length test has to come first, since the tests after it read positions 64 and 65.
        if (line.size() < digits + 2 || line[digits] != ' ' || (line[digits + 1] != ' ' && line[digits + 1] != '*') ||
            line.substr(digits + 2) != fileName)
            continue;
        // FileChecksum gives lower-case hex and the two are compared byte by byte, so a list
        // written in capitals must be lowered here.
        const QByteArray hex = QByteArray(line.data(), digits).toLower();
        // A line with the right name but other characters among its digits is passed over, and a
        // later line may still supply the checksum.
        if (std::all_of(hex.begin(), hex.end(), [](char c) { return IsDigit(c) || (c >= 'a' && c <= 'f'); }))
            return hex;
    }
    return std::nullopt;
}

std::optional<TUpdateListingEntry> FindUpdateInListing(std::string_view listing, std::string_view fileName)
{
    // The name is found regardless of case and anywhere in the line. The position comes from the
    // lower-cased copy but is applied to the original line, so lowering must not change the length
    // in bytes.
    const AnsiString name = AnsiLowerCase(fileName);
    for (std::string_view line : SplitLines(listing)) {
        const std::size_t at = AnsiLowerCase(line).find(name);
        if (at == std::string::npos)
            continue;
        // The first line that names the file decides, whatever it holds.
        const auto month = TwoDigits(line, 0);
        // The date stands as month, day and year with one separator between them: "03-15-24" is
        // read at 0, 3 and 6 and becomes 15 March 2024.
        const auto day = TwoDigits(line, 3);
        const auto year = TwoDigits(line, 6);
        if (!month || !day || !year)
            return std::nullopt;
        // The two-digit year covers 2000 to 2099. An impossible day such as 02-30 gives an invalid
        // date, which is rejected below.
        const QDate date(2000 + *year, *month, *day);
        // The size stands from the 25th character up to the name.
        constexpr std::size_t SizeColumn = 24;
        // The second test also protects the unsigned subtraction below, which would wrap round if
        // the name began before the size column.
        if (!date.isValid() || at <= SizeColumn)
            return std::nullopt;
        // Anything but digits in this stretch, such as a directory mark, leaves the entry without
        // a size and so ends the search with no result.
        const auto size = SizeNumber(TrimControls(line.substr(SizeColumn, at - SizeColumn)));
        if (!size)
            return std::nullopt;
        return TUpdateListingEntry{date, *size};
    }
    return std::nullopt;
}

// ---- The dialog ------------------------------------------------------------

namespace {

constexpr int FormWidth = 420;
constexpr int Margin = 8;
constexpr int InnerWidth = FormWidth - 2 * Margin;
constexpr TColor PanelColour = clBlack;
constexpr TColor CaptionColour = clWhite;
constexpr TColor ValueColour = 0x00FFFF;   // yellow

void SetTextColour(QWidget& widget, TColor colour)
{
    // The palette is changed as a copy, so the widget's other colours stay as they are.
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, ColorToQColor(colour));
    widget.setPalette(palette);
}

QLabel* InfoLabel(QWidget* parent, const char* name, int x, int y, int w, TColor colour)
{
    auto* label = Place(new QLabel(parent), name, x, y, w, 17);
    SetTextColour(*label, colour);
    return label;
}

// Dates follow the program's language, not the system's locale, which may
// name the month in another language.
QString ShortDate(const QDate& date)
{
    const QLocale locale = ByLanguage(QLocale(QLocale::German, QLocale::Germany),
                                      QLocale(QLocale::English, QLocale::UnitedKingdom),
                                      QLocale(QLocale::French, QLocale::France));
    return locale.toString(date, QLocale::ShortFormat);
}

// size / 1024, rounded half to even.
Int64 Kilobytes(Int64 size)
{
    // For example, 1536 is 1 with rest 512 and goes up to the even 2, 2560 is 2 with rest 512 and
    // stays 2, and 2561 goes up to 3.
    Int64 kilobytes = size / 1024;
    const Int64 rest = size % 1024;
    if (rest > 512 || (rest == 512 && kilobytes % 2 != 0))
        ++kilobytes;
    return kilobytes;
}

}   // namespace

TIUpdater::TIUpdater(QWidget* parent) : TModalForm(parent), ftp_(std::make_unique<TUpdateFtp>())
{
    setObjectName("IUpdater");
    setWindowTitle(QStringLiteral("Internet Update"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    Panel1 = Place(new QWidget(this), "Panel1", Margin, Margin, InnerWidth, 96);
    Panel1->setAutoFillBackground(true);
    QPalette black = Panel1->palette();
    black.setColor(QPalette::Window, ColorToQColor(PanelColour));
    Panel1->setPalette(black);
    // The values' column is placed once the captions have their language.
    Label1 = InfoLabel(Panel1, "Label1", 10, 8, 0, CaptionColour);
    Label2 = InfoLabel(Panel1, "Label2", 10, 27, 0, CaptionColour);
    Label3 = InfoLabel(Panel1, "Label3", 10, 46, 0, CaptionColour);
    L_PrgDatum = InfoLabel(Panel1, "L_PrgDatum", 0, 8, 0, ValueColour);
    L_UpdateDatum = InfoLabel(Panel1, "L_UpdateDatum", 0, 27, 0, ValueColour);
    L_UpdateSize = InfoLabel(Panel1, "L_UpdateSize", 0, 46, 0, ValueColour);
    L_Status = InfoLabel(Panel1, "L_Status", 10, 70, InnerWidth - 20, UpToDateColour);
    L_Status->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    QFont bold = L_Status->font();
    bold.setBold(true);
    L_Status->setFont(bold);
    for (QLabel* value : {L_PrgDatum, L_UpdateDatum, L_UpdateSize})
        value->setText(QStringLiteral("???"));

    constexpr int SearchY = 114;
    // The frame is made before the button and reaches 3 pixels beyond it on each side, so the
    // button lies on top and only the border shows. It is visible while Ctrl is held.
    SH_Control = Place(new QFrame(this), "SH_Control", Margin - 3, SearchY - 3, InnerWidth + 6, 33);
    SH_Control->setFrameShape(QFrame::Box);
    SH_Control->setLineWidth(2);
    // A plain box frame is drawn in the window-text colour, so the text setter colours the frame.
    SetTextColour(*SH_Control, clRed);
    SH_Control->hide();
    B_SucheUpdates = Place(new QPushButton(this), "B_SucheUpdates", Margin, SearchY, InnerWidth, 27);
    ProgressBar = Place(new QProgressBar(this), "ProgressBar", Margin, SearchY + 36, InnerWidth, 16);
    ProgressBar->setTextVisible(false);
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    constexpr int HalfWidth = (InnerWidth - 6) / 2;
    B_Download = Place(new QPushButton(this), "B_Download", Margin, SearchY + 60, HalfWidth, 27);
    B_DownloadAbbruch =
        Place(new QPushButton(this), "B_DownloadAbbruch", FormWidth - Margin - HalfWidth, SearchY + 60, HalfWidth, 27);
    // A download needs the size found by a search, so the button stays off until one has
    // succeeded.
    B_Download->setEnabled(false);
    B_DownloadAbbruch->setEnabled(false);
    cb_Auto = Place(new QCheckBox(this), "cb_Auto", Margin, SearchY + 102, 280, 20);
    // PrepareUpdater shows the box again once it has a setting to fill it from.
    cb_Auto->hide();
    B_Beenden = Place(new QPushButton(this), "B_Beenden", FormWidth - Margin - 110, SearchY + 99, 110, 27);
    // In a Qt dialog an auto-default button answers Enter; switched off, a stray Enter does not
    // start a search or a download that way.
    for (QPushButton* button : {B_SucheUpdates, B_Download, B_DownloadAbbruch, B_Beenden})
        button->setAutoDefault(false);
    setFixedSize(FormWidth, SearchY + 134);

    connect(B_SucheUpdates, &QPushButton::clicked, this, [this] { B_SucheUpdatesClick(); });
    connect(B_Download, &QPushButton::clicked, this, [this] { B_DownloadClick(); });
    connect(B_DownloadAbbruch, &QPushButton::clicked, this, [this] { B_DownloadAbbruchClick(); });
    SetModalResult(B_Beenden, mrCancel);
    connect(ftp_.get(), &TUpdateFtp::Work, this, &TIUpdater::FTPWork);

    TranslateCaptions();
    TemporaryFolder = QDir::tempPath();
    // The program's own date is the modification time of its executable, and UpdateAvailable
    // compares the listed date with it.
    SetProgramDate(QFileInfo(QCoreApplication::applicationFilePath()).lastModified());
}

TIUpdater::~TIUpdater() = default;

void TIUpdater::TranslateCaptions()
{
    auto text = [](const char* german, const char* english, const char* french) {
        return QString::fromUtf8(ByLanguage(german, english, french));
    };
    // The title set in the constructor already serves the other languages.
    if (LanguageChoice() == 2)
        setWindowTitle(QStringLiteral("Mise à jour Internet"));
    Label1->setText(text("Aktuelle Programmversion vom:", "Current version from:", "Version courante du:"));
    Label2->setText(text("Verfügbares Update vom:"_utf8, "Available update from:", "Version disponible:"));
    Label3->setText(text("Dateigrösse:"_utf8, "Filesize:", "Taille du fichier:"));
    B_SucheUpdates->setText(
        text("&Suche nach verfügbarem Update..."_utf8, "&Search for update...", "&Recherche d´une mise à jour..."_utf8));
    B_Download->setText(text("&Update starten...", "Start &update...", "&Début de la mise à jour..."_utf8));
    B_DownloadAbbruch->setText(text("&Abbrechen", "C&ancel", "&Annuler"));
    B_Beenden->setText(text("&Beenden", "&Close", "&Fermer"));
    cb_Auto->setText(text("Au&tomatisch benachrichtigen", "Au&tomatic notification", "&Information automatique"));

    // The values stand 12 pixels right of the longest caption.
    int captions = 0;
    for (QLabel* caption : {Label1, Label2, Label3})
        captions = std::max(captions, caption->fontMetrics().horizontalAdvance(caption->text()));
    // With a longest caption of 170 pixels the values start at max(150, 192) = 192, the captions
    // become 182 wide and the values 404 - 192 - 10 = 202. Captions of up to 128 pixels leave the
    // column at 150.
    const int valueX = std::max(150, 10 + captions + 12);
    for (QLabel* caption : {Label1, Label2, Label3})
        caption->resize(valueX - 10, caption->height());
    for (QLabel* value : {L_PrgDatum, L_UpdateDatum, L_UpdateSize})
        value->setGeometry(valueX, value->y(), InnerWidth - valueX - 10, value->height());
}

void TIUpdater::SetProgramDate(const QDateTime& date)
{
    ProgramDate = date;
    L_PrgDatum->setText(ShortDate(date.date()));
}

QString TIUpdater::DownloadTarget() const
{
    return QDir(TemporaryFolder).filePath(AnsiToQString(UpdateFileName));
}

bool TIUpdater::Connect()
{
    // The connection data is copied on each attempt, so a changed ServerAddress takes effect at
    // the next connect.
    ftp_->Server = ServerAddress;
    ftp_->Folder = UpdateFolder;
    ftp_->UserName = UpdateUserName;
    ftp_->Password = UpdatePassword;
    const AnsiString certificates = ResolvePath(ProgramFolder() + UpdateCertificatesName);
    // When there is no such file, the FTP object is given an empty name.
    ftp_->Certificates = FileExists(certificates) ? LocalFileName(certificates) : AnsiString();
    const TFtpResult result = ftp_->Connect();
    if (result.Ok)
        return true;
    // A cancel is the user's own wish and needs no message. Silent keeps the automatic check from
    // interrupting with one.
    if (!result.Cancelled && !Silent)
        MessageBox(ByLanguage("Es kann keine Verbindung zum Server aufgebaut werden.", "Can´t connect to the server."_ansi,
                              "Can´t connect to the server."_ansi),
                   "Update", MB_OK | MB_ICONERROR);
    return false;
}

bool TIUpdater::QueryUpdate()
{
    // An open connection is reused. On each failing return UpdateDate and UpdateSize keep their
    // earlier values, so callers must go by the result.
    if (!ftp_->Connected() && !Connect())
        return false;
    // A listing that fails is an empty one.
    std::string listing;
    ftp_->List(listing);
    const auto entry = FindUpdateInListing(listing, UpdateFileName);
    if (!entry)
        return false;
    UpdateDate = entry->Date;
    UpdateSize = entry->Size;
    return true;
}

bool TIUpdater::UpdateAvailable()
{
    // The listing gives only a day, taken as its midnight. A program built on 10 May at 14:00 is
    // therefore not older than an update of 10 May, but it is older than one of 11 May.
    return QueryUpdate() && QDateTime(UpdateDate, QTime(0, 0)) > ProgramDate;
}

void TIUpdater::ShowStatus(const char* text, TColor colour)
{
    // The text is decoded as UTF-8, so callers must pass literals with accents in that encoding.
    StatusColour = colour;
    L_Status->setText(QString::fromUtf8(text));
    SetTextColour(*L_Status, colour);
}

void TIUpdater::B_SucheUpdatesClick()
{
    const bool control = controlHeld_ || (QGuiApplication::keyboardModifiers() & Qt::ControlModifier);
    // Holding Ctrl selects active instead of passive transfers. The mode must be set before
    // QueryUpdate, which may connect and fetches the listing.
    ftp_->Passive = !control;
    // Both buttons are off during the query, so a second search or a download cannot be started
    // from them while it waits.
    B_SucheUpdates->setEnabled(false);
    B_Download->setEnabled(false);
    const bool found = QueryUpdate();
    if (found) {
        L_UpdateDatum->setText(ShortDate(UpdateDate));
        L_UpdateSize->setText(QString::number(Kilobytes(UpdateSize)) + QStringLiteral(" kB"));
    } else {
        L_UpdateDatum->setText(QStringLiteral("???"));
        L_UpdateSize->setText(QStringLiteral("???"));
    }
    B_Download->setEnabled(found);
    B_SucheUpdates->setEnabled(true);
    if (!found)
        ShowStatus(ByLanguage("- kein Update verfügbar-"_utf8, "- no update available -", "- no update available -"),
                   UpToDateColour);
    else if (QDateTime(UpdateDate, QTime(0, 0)) > ProgramDate)
        ShowStatus(ByLanguage("Aktualisierung empfohlen!", "Update recommended!", "Mise à jour recommandé!"_utf8),
                   UpdateRecommendedColour);
    else
        ShowStatus(ByLanguage("+++ aktuell +++", "+++ up-to-date +++", "+++ à jour +++"_utf8), UpToDateColour);
    // This must stay last: a close requested during the query was only noted by done, and it is
    // carried out here after the widgets have been updated.
    FinishPendingClose();
}

void TIUpdater::B_DownloadClick()
{
    const QString target = DownloadTarget();
    // A cancel belongs to one download, so the flag is cleared before the transfer as well as
    // after it.
    DownloadCancelled = false;
    B_SucheUpdates->setEnabled(false);
    B_Download->setEnabled(false);
    B_Beenden->setEnabled(false);
    B_DownloadAbbruch->setEnabled(true);
    bool complete = false;
    if (ftp_->Connected() || Connect()) {
        // The bar counts in units that keep the size within its range; an
        // empty range would turn it into a busy indicator.
        progressScale_ = UpdateSize / INT_MAX + 1;
        ProgressBar->setRange(0, std::max(1, static_cast<int>(UpdateSize / progressScale_)));
        ProgressBar->setValue(0);
        complete = DownloadTo(target);
    }
    // With a close pending, the question would hold up a window the user has already asked to
    // close.
    if (complete && !DownloadCancelled && pendingResult_ == mrNone) {
        const Integer answer =
            MessageBox(ByLanguage("Programm beenden und Update starten?", "Exit program and start update?",
                                  "Voulez-vous quitter le programme pour effectuer la mise à jour ?"_ansi),
                       ByLanguage("Update", "Update", "Mise à jour"_ansi), MB_OKCANCEL | MB_ICONQUESTION);
        if (answer == IDOK)
            StartUpdate(target);
    }
    DownloadCancelled = false;
    B_SucheUpdates->setEnabled(true);
    B_Download->setEnabled(true);
    B_Beenden->setEnabled(true);
    B_DownloadAbbruch->setEnabled(false);
    FinishPendingClose();
}

bool TIUpdater::DownloadTo(const QString& target)
{
    // The whole sequence is: write to the temporary file, flush, compare the size, compare the
    // checksum, then commit to the target name. A failure at one step skips the ones after it, and
    // a message is shown at the end unless the user cancelled.
    const QByteArray targetName = QFile::encodeName(target);
    TSaveBeside save(targetName);
    QFile file;
    // A file the disk refuses is told under the name the download goes to,
    // with the system's reason.
    const auto unwritable = [&target](const QString& reason) {
        MessageBox(QStringToAnsi(UnwritableFileText(target)), "Update", MB_OK | MB_ICONERROR,
                   QStringToAnsi(reason));
    };
    // A file of its own: a name placed beforehand in the shared temporary
    // folder (a link, say) is refused, never followed.
    errno = 0;
    // The descriptor belongs to save, so DontCloseHandle keeps the close of the QFile below from
    // closing it while save still needs it.
    if (!save.IsOpen() || !file.open(save.Descriptor(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
        unwritable(save.IsOpen() ? FileFailureReason(file, errno) : SaveFailureReason(targetName, save.Error()));
        return false;
    }
    const TFtpResult result = ftp_->Download(UpdateFileName, file);
    // Cleared so that a value found after the flush comes from the flush and not from the transfer
    // before it.
    errno = 0;
    const bool flushed = file.flush();
    // A write error reported by the transfer takes precedence, since it happened first and a
    // failed flush may merely follow from it.
    QString fileReason = result.WriteError != 0 ? SystemReason(result.WriteError)
                         : flushed             ? QString()
                                               : FileFailureReason(file, errno);
    // The size is read while the file is open; opened from a descriptor, the QFile has no name by
    // which to look it up later.
    const Int64 received = file.size();
    file.close();
    AnsiString error = result.Error;
    bool complete = result.Ok && !DownloadCancelled && flushed && file.error() == QFileDevice::NoError;
    // UpdateSize comes from the listing of the last successful search. If that said 1000 bytes and
    // 900 arrived, the transfer is refused even though the server reported success.
    if (result.Ok && complete && received != UpdateSize) {
        // The server ended the transfer early, as if it were complete.
        complete = false;
        error = "Transferred a partial file";
    }
    AnsiString errorDetails;
    bool cancelled = DownloadCancelled || result.Cancelled;
    if (complete) {
        // The package runs as the user once opened: it must be the one the
        // server lists, by its checksum as by its size.
        std::string sums;
        const TFtpResult listed = ftp_->Fetch(UpdateChecksumsFile, sums);
        // A list that cannot be fetched or has no line for the file gives no value, and the test
        // below refuses the package just as it does for a wrong checksum.
        const std::optional<QByteArray> expected = listed.Ok ? ListedChecksum(sums, UpdateFileName) : std::nullopt;
        // Read again because the user may have cancelled while the checksum list was being
        // fetched.
        cancelled = DownloadCancelled || listed.Cancelled;
        // The temporary file is hashed before the commit, so a package that fails the comparison
        // does not reach the target name through this download.
        if (cancelled || !expected || *expected != FileChecksum(QFile::decodeName(save.Temporary()))) {
            complete = false;
            error = ByLanguage<AnsiString>(
                "Das Update stimmt nicht mit der Prüfsumme überein, die der Server dafür nennt "
                "(SHA256SUMS); es wird nicht geöffnet."_ansi,
                "The update does not match the checksum the server lists for it (SHA256SUMS); it is not opened.",
                "La mise à jour ne correspond pas à la somme de contrôle que le serveur indique "
                "(SHA256SUMS) ; elle n'est pas ouverte."_ansi);
            errorDetails = QStringToAnsi(target);
        }
    }
    // The commit comes after all checks. Its errno is read at once, before another call can change
    // it.
    if (complete && !save.Commit()) {
        complete = false;
        fileReason = SaveFailureReason(targetName, errno);
    }
    if (complete)
        return true;
    // This precedes the messages because the checksum branch also fills in an error text when the
    // user cancelled.
    if (cancelled)
        return false;
    // A disk failure explains more than the transfer error it causes, so it is the one shown.
    if (!fileReason.isEmpty())
        unwritable(fileReason);
    else
        MessageBox(error, "Update", MB_OK | MB_ICONERROR, errorDetails);
    return false;
}

void TIUpdater::StartUpdate(const QString& target)
{
    // A user who keeps the program open at its save prompt keeps it running:
    // the update would end it without saving.
    if (CloseProgram && !CloseProgram())
        return;
    if (OpenFile)
        OpenFile(target);
    if (Quit)
        Quit(UpdateExitCode);
}

void TIUpdater::B_DownloadAbbruchClick()
{
    ftp_->Cancel();
    ProgressBar->setValue(0);
    // The flag makes FTPWork ignore late progress, so the bar stays at 0, and makes DownloadTo
    // drop a transfer that had already finished when the button was pressed.
    DownloadCancelled = true;
}

void TIUpdater::FTPWork(qint64 bytes)
{
    if (DownloadCancelled)
        return;
    // Clamping to the listed size keeps the quotient within the bar's range and within int. At
    // scale 3, 4,500,000,000 bytes show as 1,500,000,000.
    ProgressBar->setValue(static_cast<int>(std::min<Int64>(bytes, UpdateSize) / progressScale_));
}

void TIUpdater::SetControlHeld(bool held)
{
    controlHeld_ = held;
    SH_Control->setVisible(held);
}

void TIUpdater::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Control)
        SetControlHeld(true);
    TModalForm::keyPressEvent(event);
}

void TIUpdater::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Control)
        SetControlHeld(false);
    TModalForm::keyReleaseEvent(event);
}

void TIUpdater::changeEvent(QEvent* event)
{
    // A Ctrl let go in another window is never seen here.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && controlHeld_)
        SetControlHeld(false);
    TModalForm::changeEvent(event);
}

void TIUpdater::done(int result)
{
    // The handler that started the transfer is still waiting further up the stack, so the close is
    // postponed: the result is kept, the transfer cancelled, and FinishPendingClose calls done
    // again when that handler ends.
    if (ftp_->Busy()) {
        pendingResult_ = result;
        ftp_->Cancel();
        return;
    }
    ftp_->Disconnect();
    TModalForm::done(result);
}

void TIUpdater::FinishPendingClose()
{
    if (pendingResult_ == mrNone)
        return;
    const Integer result = pendingResult_;
    // Cleared before done runs, because done may note a new result if a transfer is busy, and
    // clearing afterwards would lose it.
    pendingResult_ = mrNone;
    done(result);
}

// ---- The callers -----------------------------------------------------------

namespace {

void PrepareUpdater(TIUpdater& dialog, TForm1& form)
{
    dialog.UpdateFileName = UpdateFileOfThisBuild;
    // Without a settings file the dialog keeps the ServerAddress it already has.
    if (form.SettingsIni)
        dialog.ServerAddress = UpdateServerAddress(*form.SettingsIni);
    dialog.cb_Auto->setVisible(true);
    dialog.cb_Auto->setChecked(form.Settings.UpdateInfo);
    // Both form and dialog are captured by reference, so the function must not be called after
    // either is gone. It returns false when the form stayed open, which makes StartUpdate stop.
    dialog.CloseProgram = [&form, &dialog] {
        // The close writes the settings: the box's state goes with them.
        form.Settings.UpdateInfo = dialog.cb_Auto->isChecked();
        form.close();
        return form.Closed();
    };
    // Centred on the screen.
    if (const QScreen* screen = form.screen()) {
        const QRect area = screen->availableGeometry();
        dialog.move(area.center() - QPoint(dialog.width() / 2, dialog.height() / 2));
    }
}

}   // namespace

void ShowOnlineUpdate(TForm1& form)
{
    if (RunOnlyMode)
        return;
    TIUpdater dialog(&form);
    PrepareUpdater(dialog, form);
    dialog.ShowModal();
    // The box's state is taken over however the dialog was closed, so it needs no separate
    // confirmation.
    form.Settings.UpdateInfo = dialog.cb_Auto->isChecked();
}

void AutoUpdateCheck(TForm1& form)
{
    if (RunOnlyMode)
        return;
    TIUpdater dialog(&form);
    PrepareUpdater(dialog, form);
    // Set before the check, so that a failing connection at this point shows no message.
    dialog.Silent = true;
    // The server's answers are waited for with the window up: the program
    // holds still meanwhile, and a close ends the wait and shows nothing.
    bool available = false;
    const bool whole = form.LongOperation(
        [&dialog, &available] {
            available = dialog.UpdateAvailable();
            // UpdateAvailable fills no labels, so the search is run again to show date, size and
            // status and to enable the download. It reuses the connection if that is still open.
            if (available)
                dialog.B_SucheUpdatesClick();
        },
        [&dialog] { dialog.FTP().Cancel(); });
    // A check that was cut short is dropped even if an update had already been found.
    if (!whole || !available)
        return;
    // From here on the user is working with the dialog, so connection failures are reported again.
    dialog.Silent = false;
    dialog.ShowModal();
    form.Settings.UpdateInfo = dialog.cb_Auto->isChecked();
}

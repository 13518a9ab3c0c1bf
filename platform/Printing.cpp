#include "platform/Printing.h"

#include "platform/Dialogs.h"
#include "platform/SafeSave.h"
#include "platform/TextLanguage.h"

#include <QAbstractButton>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QTabBar>

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <cerrno>
#include <functional>
#include <memory>
#include <set>
#include <vector>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

TPrintHook* CurrentHook = nullptr;

// A job into a file: the file it goes to, and the temporary file beside it
// that the job writes, open until the job ends.
struct TFileJob {
    QString Target;
    std::shared_ptr<TSaveBeside> Save;
};

QHash<const QPrinter*, TFileJob>& FileJobs()
{
    static QHash<const QPrinter*, TFileJob> jobs;
    return jobs;
}

// The printer opens its file by name. Through its descriptor's name it
// reaches the file made here, whatever is put at the temporary name
// meanwhile.
QString DescriptorPath(int fd)
{
    return QStringLiteral("/proc/self/fd/") + QString::number(fd);
}

// The PDF writer takes no notice of a write the disk refuses, so a job is
// whole when its end is there and its cross-reference table lies where the
// trailer says: a byte lost anywhere before moves it.
bool PdfWhole(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 32)
        return false;
    const qint64 tail = std::min<qint64>(file.size(), 1024);
    if (!file.seek(file.size() - tail))
        return false;
    const QByteArray end = file.read(tail);
    const qsizetype mark = end.lastIndexOf("startxref");
    if (mark < 0 || !end.trimmed().endsWith("%%EOF"))
        return false;
    bool ok = false;
    const qint64 xref = end.mid(mark + 9).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    return ok && xref >= 0 && file.seek(xref) && file.read(4) == "xref";
}

// Why a job file did not come out whole: the disk is full, or we do not know.
int CutJobReason(const QString& fileName)
{
    struct statvfs disk {};
    const QByteArray folder = QFile::encodeName(fileName.left(std::max<qsizetype>(fileName.lastIndexOf('/'), 1)));
    return ::statvfs(folder.constData(), &disk) == 0 && (disk.f_bavail == 0 || disk.f_favail == 0) ? ENOSPC : EIO;
}

void ToPdf(QPrinter& printer)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(CurrentHook->PdfFile);
}

}   // namespace

Integer PrinterCount()
{
    return CurrentHook ? 0 : static_cast<Integer>(QPrinterInfo::availablePrinterNames().size());
}

void SelectPrinter(QPrinter& printer, Integer index)
{
    if (CurrentHook) {
        ToPdf(printer);
        return;
    }
    const QStringList names = QPrinterInfo::availablePrinterNames();
    QString name = index >= 0 && index < names.size() ? names[index] : QPrinterInfo::defaultPrinterName();
    if (name.isEmpty()) {
        // No printer at all: the job becomes a PDF file beside the others the user chose.
        printer.setOutputFormat(QPrinter::PdfFormat);
        return;
    }
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(name);
}

Integer PrinterIndexOf(const QPrinter& printer)
{
    if (printer.outputFormat() != QPrinter::NativeFormat)
        return -1;
    return static_cast<Integer>(QPrinterInfo::availablePrinterNames().indexOf(printer.printerName()));
}

namespace {

// Where the access key's "&" stands in a caption, -1 for none ("&&" is an
// ampersand of the text).
qsizetype AccessKeyAt(const QString& caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&')
            continue;
        if (caption[i + 1] != u'&')
            return i;
        ++i;
    }
    return -1;
}

// The caption with its access key on its first letter or digit not in
// taken; as it was when every one is.
QString WithFreeAccessKey(const QString& caption, qsizetype at, const std::set<QChar>& taken)
{
    QString plain = caption;
    plain.remove(at, 1);
    for (qsizetype i = 0; i < plain.size(); ++i) {
        if (plain[i] == u'&') {
            ++i;
            continue;
        }
        if (plain[i].isLetterOrNumber() && !taken.contains(plain[i].toUpper()))
            return plain.insert(i, u'&');
    }
    return caption;
}

// Qt's own print dialog gives two controls one access key in some languages
// (German "&Eigenschaften" and "&Einstellungen", "Ausgabe&datei" and
// "&Drucken"), and Alt with that letter only moves between them: the later
// one takes the next letter of its caption that no control of the window has.
void MakeAccessKeysUnique(QWidget& window)
{
    struct TCaption {
        QString Text;
        std::function<void(const QString&)> Set;
    };
    std::vector<TCaption> captions;
    for (QWidget* control : window.findChildren<QWidget*>()) {
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            captions.push_back({button->text(), [button](const QString& t) { button->setText(t); }});
        else if (auto* group = qobject_cast<QGroupBox*>(control))
            captions.push_back({group->title(), [group](const QString& t) { group->setTitle(t); }});
        else if (auto* label = qobject_cast<QLabel*>(control); label && label->buddy())
            captions.push_back({label->text(), [label](const QString& t) { label->setText(t); }});
        else if (auto* tabs = qobject_cast<QTabBar*>(control))
            for (int i = 0; i < tabs->count(); ++i)
                captions.push_back({tabs->tabText(i), [tabs, i](const QString& t) { tabs->setTabText(i, t); }});
    }
    std::set<QChar> taken;
    for (const TCaption& caption : captions) {
        const qsizetype at = AccessKeyAt(caption.Text);
        if (at < 0)
            continue;
        const QChar key = caption.Text[at + 1].toUpper();
        if (taken.insert(key).second)
            continue;
        const QString moved = WithFreeAccessKey(caption.Text, at, taken);
        caption.Set(moved);
        taken.insert(moved[AccessKeyAt(moved) + 1].toUpper());
    }
}

} // namespace

bool ExecutePrintDialog(QPrinter& printer)
{
    if (CurrentHook) {
        ++CurrentHook->DialogsShown;
        ToPdf(printer);
        return CurrentHook->Answer;
    }
    QPrintDialog dialog(&printer);
    MakeAccessKeysUnique(dialog);
    // Its options button gets Qt's caption again each time it is pressed.
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        QObject::connect(button, &QAbstractButton::clicked, &dialog, [&dialog] { MakeAccessKeysUnique(dialog); });
    return dialog.exec() == QDialog::Accepted;
}

bool PrinterReady(const QPrinter& printer)
{
    if (!printer.outputFileName().isEmpty())
        return true;
    if (CurrentHook)
        return false;
    return printer.outputFormat() == QPrinter::NativeFormat &&
           QPrinterInfo::availablePrinterNames().contains(printer.printerName());
}

bool BeginPrintJob(QPainter& painter, QPrinter& printer)
{
    const QString target = printer.outputFileName();
    if (target.isEmpty()) {
        if (PrinterReady(printer) && painter.begin(&printer))
            return true;
        MessageBox(PlatformText("Der Drucker kann nicht benutzt werden.", "The printer cannot be used.",
                                "Impossible d'utiliser l'imprimante."),
                   "Zentrika", MB_OK | MB_ICONERROR);
        return false;
    }
    // A file the user may not write, or a link, is not replaced by the job's rename.
    auto save = std::make_shared<TSaveBeside>(QFile::encodeName(target));
    int err = save->Error();
    if (save->IsOpen()) {
        printer.setOutputFileName(DescriptorPath(save->Descriptor()));
        if (painter.begin(&printer)) {
            FileJobs().insert(&printer, {target, save});
            return true;
        }
        err = EIO;
    }
    printer.setOutputFileName(target);
    ShowUnwritableFile(target, SaveFailureReason(QFile::encodeName(target), err));
    return false;
}

bool EndPrintJob(QPainter& painter, QPrinter& printer)
{
    painter.end();
    const auto found = FileJobs().constFind(&printer);
    if (found == FileJobs().cend())
        return true;
    const TFileJob job = *found;
    FileJobs().erase(found);
    printer.setOutputFileName(job.Target);
    int err = 0;
    if (!PdfWhole(DescriptorPath(job.Save->Descriptor())))
        err = CutJobReason(QFile::decodeName(job.Save->Temporary()));
    else if (::fsync(job.Save->Descriptor()) != 0 || !job.Save->Commit())
        err = errno;
    if (err == 0)
        return true;
    ShowUnwritableFile(job.Target, SaveFailureReason(QFile::encodeName(job.Target), err));
    return false;
}

TPrintHook::TPrintHook(QString pdfFile, bool answer) : PdfFile(std::move(pdfFile)), Answer(answer), previous_(CurrentHook)
{
    CurrentHook = this;
}

TPrintHook::~TPrintHook()
{
    CurrentHook = previous_;
}

#include "platform/Dialogs.h"

#include "platform/AnsiText.h"
#include "platform/Paths.h"
#include "platform/TextLanguage.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QGridLayout>
#include <QHostInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTreeView>

#include <algorithm>

namespace {

TModalHook* currentHook = nullptr;

QWidget* DialogParent()
{
    QWidget* modal = QApplication::activeModalWidget();
    return modal ? modal : QApplication::activeWindow();
}

// Offscreen there is no desktop to provide native dialogs.
bool UseQtDialogs()
{
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

struct TButtonId {
    QMessageBox::StandardButton Button;
    Integer Id;
};

// The buttons of each MB_ button set in their Windows order.
std::vector<TButtonId> ButtonsOf(Cardinal flags)
{
    switch (flags & 0x0F) {
    case MB_OKCANCEL: return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL: return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default: return {{QMessageBox::Ok, IDOK}};
    }
}

QMessageBox::Icon IconOf(Cardinal flags)
{
    switch (flags & 0xF0) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// The window manager draws the title in its own, often bold, font beside the
// window's icon and buttons; Qt only allows the title in the normal font plus
// 50 pixels, so a short message cut its box's title.
constexpr int TitleBarAllowance = 120;

void FitTitle(QMessageBox& box)
{
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const int width = QFontMetrics(font).horizontalAdvance(box.windowTitle()) + TitleBarAllowance;
    // The box takes its layout's minimum width when it is shown.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

Integer ShowMessageBox(const TModalRequest& request)
{
    const std::vector<TButtonId> buttons = ButtonsOf(request.Flags);
    // Texts that name files keep the letters of those names.
    QMessageBox box(IconOf(request.Flags), AnsiToQString(request.Caption), AnsiToQString(request.Text),
                    QMessageBox::NoButton, DialogParent());
    box.setTextFormat(Qt::PlainText);
    if (!request.Details.empty()) {
        // A file name is no markup: the details go in as escaped rich text,
        // with their spaces and line breaks kept as plain text would show them.
        box.setInformativeText(QStringLiteral("<p style=\"white-space:pre-wrap\">") +
                               AnsiToQString(request.Details).toHtmlEscaped() + QStringLiteral("</p>"));
    }
    for (const TButtonId& b : buttons)
        box.addButton(b.Button);
    const std::size_t defaultIndex = (request.Flags >> 8) & 0x0F;
    box.setDefaultButton(buttons[defaultIndex < buttons.size() ? defaultIndex : 0].Button);
    // Last: setting the texts builds the box's layout anew.
    FitTitle(box);
    box.exec();
    const QMessageBox::StandardButton clicked = box.standardButton(box.clickedButton());
    for (const TButtonId& b : buttons)
        if (b.Button == clicked)
            return b.Id;
    return buttons.size() == 1 ? IDOK : IDCANCEL;   // closed without a button
}

struct TFilterPart {
    QString Description;
    QStringList Patterns;
};

// "Text|*.txt;*.log|All|*.*" -> {"Text", {"*.txt", "*.log"}}, {"All", {"*.*"}}.
// A pattern list already written into the description is left out of it.
std::vector<TFilterPart> FilterParts(const AnsiString& filter)
{
    const QStringList parts = AnsiToQString(filter).split(u'|');
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    std::vector<TFilterPart> result;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        description.remove(trailingPatterns);
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        result.push_back({description, patterns.simplified().split(u' ', Qt::SkipEmptyParts)});
    }
    return result;
}

// "Text (*.txt *.log)", "All (*.*)": Qt reads the patterns from the last
// parentheses.
QStringList NameFilters(const AnsiString& filter)
{
    QStringList filters;
    for (const TFilterPart& part : FilterParts(filter))
        filters << part.Description + QStringLiteral(" (") + part.Patterns.join(u' ') + u')';
    return filters;
}

// The dialog's type column names a file of the caller's kinds by the
// filter's description, and a folder by the program's word, in the
// program's language: the system knows no type for them and would call them
// "unknown" and "Folder" in a language of its own. Asked from the dialog's
// file-information thread: it only reads what it was made with.
class TFilterFileTypes : public QFileIconProvider {
public:
    explicit TFilterFileTypes(const AnsiString& filter)
        : folder_(PlatformText(QStringLiteral("Ordner"), QStringLiteral("Folder"), QStringLiteral("Dossier")))
    {
        for (const TFilterPart& part : FilterParts(filter))
            for (const QString& pattern : part.Patterns)
                if (pattern != QLatin1String("*") && pattern != QLatin1String("*.*"))
                    types_.emplace_back(QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive),
                                        part.Description);
    }
    QString type(const QFileInfo& info) const override
    {
        if (info.isDir())
            return folder_;
        if (info.isFile())
            for (const auto& [pattern, description] : types_)
                if (pattern.match(info.fileName()).hasMatch())
                    return description;
        return QFileIconProvider::type(info);
    }

private:
    QString folder_;
    std::vector<std::pair<QRegularExpression, QString>> types_;
};

// Whether a name holds a wildcard: it is a filter then, unless a file of
// that very name exists (a "?" and a "*" are letters of a name here).
bool IsNamePattern(const QString& name)
{
    return name.contains(u'*') || name.contains(u'?');
}

// Save or Open (the button or Return) with a pattern in the name box, such
// as the "*.prj" a dialog opens with, shows the folder's files that match it
// and keeps the dialog open, as the desktop's own file dialogs do; the
// filter box chooses again as before. A file that is there under the name
// typed or clicked is that file.
class TFileNameDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    void accept() override
    {
        const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* files = findChild<QFileSystemModel*>();
        const QString text = edit ? edit->text().trimmed() : QString();
        const QString typed = QFileInfo(text).fileName();
        if (!files || !IsNamePattern(typed) || QFileInfo::exists(directory().absoluteFilePath(text)))
            return QFileDialog::accept();
        files->setNameFilters(typed.split(u';', Qt::SkipEmptyParts));
    }
};

TModalAnswer ShowFileDialog(const TModalRequest& request)
{
    const TFileDialog& d = request.File;
    // Made before the dialog: its file model asks it until the dialog goes.
    TFilterFileTypes types(d.Filter);
    TFileNameDialog dialog(DialogParent(), AnsiToQString(d.Title), QtFileName(d.InitialDir));
    dialog.setIconProvider(&types);
    dialog.setAcceptMode(d.Kind == TFileDialogKind::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog, UseQtDialogs());
    // ExecuteFileDialog asks itself, for the name it will really use.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    const QStringList filters = NameFilters(d.Filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.value(d.FilterIndex - 1, filters.first()));
    }
    dialog.setDefaultSuffix(AnsiToQString(d.DefaultExt));
    // The detail view's size, type and date as wide as what they show, each
    // time a folder is read: cut, a size or a type loses its end.
    auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (auto* files = dialog.findChild<QFileSystemModel*>(); details && files)
        QObject::connect(files, &QFileSystemModel::directoryLoaded, details, [details] {
            for (int column = 1; column < details->header()->count(); ++column)
                details->resizeColumnToContents(column);
        });
    if (!d.FileName.empty()) {
        // A name typed into a folder that does not exist (a save that failed
        // there) stays as typed; selected, it would take the dialog into
        // that folder and keep only the file's name.
        const QString name = QtFileName(d.FileName);
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (edit && !QDir::isRelativePath(name) && !QFileInfo(QFileInfo(name).path()).isDir())
            edit->setText(name);
        else
            dialog.selectFile(name);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return TModalAnswer::Cancel();
    return TModalAnswer::File(QStringToAnsi(dialog.selectedFiles().first()),
                              Integer(filters.indexOf(dialog.selectedNameFilter()) + 1));
}

TModalAnswer ShowColorDialog(const TModalRequest& request)
{
    for (int i = 0; i < int(request.CustomColors.size()); ++i)
        QColorDialog::setCustomColor(i, ColorToQColor(request.CustomColors[i]));
    QColorDialog dialog(ColorToQColor(request.Color), DialogParent());
    dialog.setOption(QColorDialog::DontUseNativeDialog, UseQtDialogs());
    const QColor opened = dialog.currentColor();
    if (dialog.exec() != QDialog::Accepted)
        return TModalAnswer::Cancel();
    // Confirmed as it opened, the colour stays as given: the dialog knows
    // neither system colours nor "none" and would fix them to what it shows.
    const QColor chosen = dialog.currentColor();
    TModalAnswer answer = TModalAnswer::Colour(chosen == opened ? request.Color : QColorToColor(chosen));
    TCustomColors custom;
    for (int i = 0; i < int(custom.size()); ++i)
        custom[i] = QColorToColor(QColorDialog::customColor(i));
    answer.CustomColors = custom;
    return answer;
}

TModalAnswer ShowFontDialog(const TModalRequest& request)
{
    TCanvas metrics;
    metrics.Font = request.Font;
    QFontDialog dialog(metrics.DeviceFont(), DialogParent());
    dialog.setOption(QFontDialog::DontUseNativeDialog, UseQtDialogs());
    const QFont opened = dialog.currentFont();
    if (dialog.exec() != QDialog::Accepted)
        return TModalAnswer::Cancel();
    const QFont chosen = dialog.selectedFont();
    TFont font = request.Font;
    // Confirmed as it opened, the font stays as given: the dialog shows an
    // installed family for a mapped name and measures the height its own way.
    if (chosen == opened) {
        TModalAnswer answer = TModalAnswer::Button(IDOK);
        answer.Font = font;
        return answer;
    }
    font.Name = QStringToAnsi(chosen.family());
    const int pixels = chosen.pixelSize() > 0 ? chosen.pixelSize()
                                              : qRound(chosen.pointSizeF() * dialog.logicalDpiY() / 72.0);
    font.Height = -std::max(1, pixels);
    font.Style = static_cast<Byte>((chosen.bold() ? fsBold : 0) | (chosen.italic() ? fsItalic : 0) |
                                   (chosen.underline() ? fsUnderline : 0) | (chosen.strikeOut() ? fsStrikeOut : 0));
    TModalAnswer answer = TModalAnswer::Button(IDOK);
    answer.Font = font;
    return answer;
}

TModalAnswer ShowFolderDialog(const TModalRequest& request)
{
    QFileDialog dialog(DialogParent(), AnsiToQString(request.Caption), QtFileName(request.InitialDir));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setOption(QFileDialog::DontUseNativeDialog, UseQtDialogs());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return TModalAnswer::Cancel();
    return TModalAnswer::File(QStringToAnsi(dialog.selectedFiles().first()));
}

TModalAnswer ShowHostDialog(const TModalRequest& request)
{
    QStringList hosts{QHostInfo::localHostName(), QStringLiteral("localhost")};
    const QString preset = AnsiToQString(request.Text);
    if (!preset.isEmpty() && !hosts.contains(preset))
        hosts.prepend(preset);
    bool ok = false;
    const QString host = QInputDialog::getItem(DialogParent(), AnsiToQString(request.Caption), QString(), hosts,
                                               preset.isEmpty() ? 0 : int(hosts.indexOf(preset)), true, &ok)
                             .trimmed();
    if (!ok || host.isEmpty())
        return TModalAnswer::Cancel();
    return TModalAnswer::File(QStringToAnsi(host));
}

TModalAnswer Ask(const TModalRequest& request)
{
    if (currentHook)
        return currentHook->Answer(request);
    switch (request.Kind) {
    case TModalKind::MessageBox: return TModalAnswer::Button(ShowMessageBox(request));
    case TModalKind::FileDialog: return ShowFileDialog(request);
    case TModalKind::ColorDialog: return ShowColorDialog(request);
    case TModalKind::FolderDialog: return ShowFolderDialog(request);
    case TModalKind::HostDialog: return ShowHostDialog(request);
    case TModalKind::FontDialog: return ShowFontDialog(request);
    }
    return TModalAnswer::Cancel();
}

}   // namespace

Integer MessageBox(std::string_view text, std::string_view caption, Cardinal flags, std::string_view details)
{
    TModalRequest request;
    request.Kind = TModalKind::MessageBox;
    request.Text = text;
    request.Details = details;
    request.Caption = caption;
    request.Flags = flags;
    return Ask(request).Result;
}

void ShowMessage(std::string_view text)
{
    MessageBox(text, QStringToAnsi(QGuiApplication::applicationDisplayName()), MB_OK);
}

AnsiString ExecuteFileDialog(TFileDialog& dialog)
{
    TModalRequest request;
    request.Kind = TModalKind::FileDialog;
    request.Caption = dialog.Title;
    request.File = dialog;
    for (;;) {
        const TModalAnswer answer = Ask(request);
        if (answer.Result != IDOK || answer.FileName.empty())
            return AnsiString();
        AnsiString name = answer.FileName;
        // A dialog of the desktop's that took a pattern for a name: asked
        // again, the pattern shown; a file of that name is that file.
        if (IsNamePattern(QtFileName(ExtractFileName(name))) && !QFileInfo::exists(QtFileName(name))) {
            request.File.FileName = name;
            continue;
        }
        // A name without a folder lies where the dialog opened, as the
        // dialog itself gives it, never in the program's working folder.
        if (!dialog.InitialDir.empty() && ExtractFilePath(name).empty())
            name = QStringToAnsi(QDir(QtFileName(dialog.InitialDir)).filePath(QtFileName(name)));
        // The dialog adds the default extension to a name typed without one.
        if (!dialog.DefaultExt.empty() && ExtractFileExt(name).empty())
            name += "." + dialog.DefaultExt;
        if (answer.FilterIndex > 0)
            request.File.FilterIndex = answer.FilterIndex;
        if (dialog.Kind == TFileDialogKind::Save && dialog.OverwritePrompt && FileExists(name)) {
            const QString shown = QtFileName(ExtractFileName(name));
            const QString question = PlatformText(
                QStringLiteral("\u201E%1\u201C ist bereits vorhanden.\nM\u00F6chten Sie die Datei ersetzen?"),
                QStringLiteral("%1 already exists.\nDo you want to replace it?"),
                QStringLiteral("Le fichier \u00AB %1 \u00BB existe d\u00E9j\u00E0.\nVoulez-vous le remplacer ?"));
            const AnsiString title =
                dialog.Title.empty() ? QStringToAnsi(QGuiApplication::applicationDisplayName()) : dialog.Title;
            if (MessageBox(QStringToAnsi(question.arg(shown)), title, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) {
                request.File.FileName = name;   // shown again with the name the user chose
                continue;
            }
        }
        dialog.FileName = name;
        dialog.FilterIndex = request.File.FilterIndex;
        return name;
    }
}

bool ExecuteColorDialog(TColor& color, TCustomColors& customColors)
{
    TModalRequest request;
    request.Kind = TModalKind::ColorDialog;
    request.Color = color;
    request.CustomColors = customColors;
    const TModalAnswer answer = Ask(request);
    if (answer.Result != IDOK)
        return false;
    color = answer.Color;
    if (answer.CustomColors)
        customColors = *answer.CustomColors;
    return true;
}

AnsiString ExecuteFolderDialog(std::string_view caption, std::string_view initialDir)
{
    TModalRequest request;
    request.Kind = TModalKind::FolderDialog;
    request.Caption = caption;
    request.InitialDir = initialDir;
    const TModalAnswer answer = Ask(request);
    return answer.Result == IDOK ? answer.FileName : AnsiString();
}

AnsiString ExecuteHostDialog(std::string_view caption, std::string_view initialHost)
{
    TModalRequest request;
    request.Kind = TModalKind::HostDialog;
    request.Caption = caption;
    request.Text = initialHost;
    const TModalAnswer answer = Ask(request);
    return answer.Result == IDOK ? answer.FileName : AnsiString();
}

bool ExecuteFontDialog(TFont& font)
{
    TModalRequest request;
    request.Kind = TModalKind::FontDialog;
    request.Font = font;
    const TModalAnswer answer = Ask(request);
    if (answer.Result != IDOK || !answer.Font)
        return false;
    font = *answer.Font;
    return true;
}

TModalAnswer TModalAnswer::Button(Integer id)
{
    TModalAnswer answer;
    answer.Result = id;
    return answer;
}

TModalAnswer TModalAnswer::File(AnsiString name, Integer filterIndex)
{
    TModalAnswer answer = Button(IDOK);
    answer.FileName = std::move(name);
    answer.FilterIndex = filterIndex;
    return answer;
}

TModalAnswer TModalAnswer::Colour(TColor color)
{
    TModalAnswer answer = Button(IDOK);
    answer.Color = color;
    return answer;
}

TModalHook::TModalHook(TModalHandler handler) : handler_(std::move(handler)), previous_(currentHook)
{
    currentHook = this;
}

TModalHook::TModalHook(std::vector<TModalAnswer> answers)
    : TModalHook([answers = std::move(answers), next = std::size_t(0)](const TModalRequest&) mutable {
          return next < answers.size() ? answers[next++] : TModalAnswer::Cancel();
      })
{
}

TModalHook::~TModalHook()
{
    currentHook = previous_;
}

TModalAnswer TModalHook::Answer(const TModalRequest& request)
{
    requests_.push_back(request);
    return handler_(request);
}

/*
 * Shows measured values in a grid with one column per channel, followed by a time and a date
 * column, and passes the contents on to other programs. SeparatedLines turns the grid into text
 * lines, and the clipboard, the exported file, the RTF document, the hand-offs and the web page
 * are all built from them. Menu entries and hotkeys meet in RunAction. Kanal, the number of
 * channels, fixes the column layout, so SetKanal has to run before titles, formats or widths are
 * filled in. A hand-off writes into a temporary folder that outlives the call and is removed when
 * the program ends or by a later hand-off.
 */
#include "panel/elements/FP_Tabelle.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Hotkey.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "engine/Publics.h"
#include "panel/elements/BT_Tabelle.h"
#include "panel/elements/EntryField.h"
#include "panel/elements/StringGrid.h"
#include "platform/AnsiChars.h"
#include "platform/AnsiText.h"
#include "platform/DeviceBytes.h"
#include "platform/Dialogs.h"
#include "platform/FileHeader.h"
#include "platform/NamedValues.h"
#include "platform/Paths.h"
#include "platform/PopupMenu.h"
#include "platform/SafeSave.h"
#include "platform/ShellExecute.h"
#include "platform/Stream.h"
#include "platform/NamedFile.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QMenu>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <climits>
#include <csignal>
#include <memory>
#include <unistd.h>

namespace {

// Bounds the font height read from a record in both directions, since a negative height is valid
// too: -900 becomes -500.
constexpr Integer MaxFontHeight = 500;
constexpr Integer MaxColumnWidth = 4000;

// The system's decimal separator when it is one character other than ".";
// 0 otherwise.
char OtherDecimalSeparator()
{
    // A locale with a decimal comma gives ','. A point, or a separator longer than one byte, gives
    // 0, and the callers then leave the numbers as they are.
    const AnsiString separator = QStringToAnsi(QLocale().decimalPoint());
    return separator.size() == 1 && separator[0] != '.' ? separator[0] : 0;
}

// Writes the lines, each ending in CR LF, through a temporary file renamed
// over the target; false, with the system's reason, when the file cannot be
// written whole (the target stays as it was).
bool WriteLinesFile(const QString& fileName, const std::vector<AnsiString>& lines, QString& reason)
{
    AnsiString all;
    for (const AnsiString& line : lines)
        all += line + "\r\n";
    // For the program it is handed to: the letters themselves, in the
    // encoding its mark says.
    const std::string bytes = AnsiFileText(all);
    return SaveFileBytes(fileName, QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())), reason);
}

// Each hand-off writes into a folder of its own, named with the process:
// the application opens the file after the hand-off returns, so the folder
// stays while this program runs and goes when it ends; the folders of a
// process that ended without that go at the next hand-off.
const QString HandOffFolderPrefix = QStringLiteral("zentrika-table-");

void RemoveHandOffFolders(bool ownToo)
{
    const QDir temp(QDir::tempPath());
    // Symbolic links are left out, so the recursive removal below starts only at real folders.
    for (const QFileInfo& entry : temp.entryInfoList({HandOffFolderPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoSymLinks)) {
        const QString rest = entry.fileName().mid(HandOffFolderPrefix.size());
        bool number = false;
        // The process number stands between the prefix and the next hyphen:
        // "zentrika-table-4711-AbCdEf" gives 4711.
        const pid_t pid = static_cast<pid_t>(rest.section(QLatin1Char('-'), 0, 0).toLong(&number));
        // A name without a number, or a folder of another user, is passed over. Zero and negative
        // numbers must not reach kill, where they address process groups instead of one process.
        if (!number || pid <= 0 || entry.ownerId() != ::getuid())
            continue;
        const bool own = pid == ::getpid();
        // Signal 0 sends nothing and only asks whether the process exists. ESRCH alone proves that
        // it has ended; a refusal for lack of rights means it still runs, so its folder stays.
        if ((own && ownToo) || (!own && ::kill(pid, 0) != 0 && errno == ESRCH))
            QDir(entry.filePath()).removeRecursively();
    }
}

void RemoveOwnHandOffFolders()
{
    RemoveHandOffFolders(true);
}

// A text as RTF: the control characters of RTF escaped, bytes above 127 as
// code-page escapes, a letter beyond the code page as its UTF-16 units
// (RTF's \uN escape, N signed, with "?" for readers without Unicode).
AnsiString RtfText(const AnsiString& text)
{
    static const char* const Hex = "0123456789abcdef";
    AnsiString out;
    // Advances by whole characters, so that the bytes of a longer character are never escaped one
    // by one.
    for (std::size_t at = 0; at < text.size(); at += AnsiCharBytes(text, at)) {
        if (AnsiCharBytes(text, at) > 1) {
            const QString letter = AnsiToQString(std::string_view(text).substr(at, AnsiCharBytes(text, at)));
            // The cast gives the signed 16-bit number RTF expects: U+20AC stays 8364, while U+FFFD
            // becomes -3. A letter outside the basic plane consists of two units and gives two
            // escapes.
            for (const QChar unit : letter)
                out += "\\u" + std::to_string(static_cast<std::int16_t>(unit.unicode())) + "?";
            continue;
        }
        const char ch = text[at];
        // Plain char may be signed, and the comparison with 0x80 below would then miss every byte
        // of the upper half.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += ch;
        } else if (c >= 0x80 || c < 0x20) {
            // Two hex digits, high half first: byte 0xE4 becomes \'e4. Control characters take the
            // same way, so a line break in a cell cannot end up raw in the document.
            out += "\\'";
            out += Hex[c >> 4];
            out += Hex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

} // namespace

TTabelle::TTabelle()
{
    BevelOuter = bvLowered;
    BevelWidth = 2;
    resize(192, 160);
    HintergrundFarbe = 0xFFFFFF;
    Grid = new TMyStringGrid(this);
    Grid->Color = 0xFFFFFF;
    Grid->SetDefaultRowHeight(18);
    // A double click opens the settings only in edit mode or when the table may be adjusted at run
    // time; otherwise it does nothing.
    Grid->OnDblClick = [this] {
        if (userEdit || RuntimeAdjustable) {
            EditProperties();
            update();
        }
    };
    Grid->OnContextMenu = [this](QPoint at) { ShowMenu(at); };
    for (TFormat& format : ColumnFormats) {
        format.Options = {TFormatOption::Fixed};
        format.Digits = 4;
        format.Decimals = 2;
    }

    Menu = new QMenu(this);
    // Each entry carries just its action number and goes through RunAction like a hotkey. The
    // export has the number -1 and is reached from the menu.
    auto item = [this](QMenu* menu, const AnsiString& text, Integer action) {
        menu->addAction(AnsiToQString(text), this, [this, action] { RunAction(action); });
    };
    item(Menu, ByLanguage<AnsiString>("Exportieren", "Export", "Exporter"), -1);
    item(Menu, ByLanguage<AnsiString>("Kopieren", "Copy", "Copier"), Copy);
    QMenu* create = Menu->addMenu(AnsiToQString(Translate("Erzeugen") + "..."));
    item(create, "Excel", ToSpreadsheet);
    item(create, "Word", ToWordProcessor);
    item(create, "Notepad", ToTextEditor);

    // Needs the grid created above, because it writes the title cells and sets the column count.
    SetKanal(1);
    SetHint(ByLanguage<AnsiString>("Tabelle", "Table", "Table"));
    CreateHotkeys(HotkeyCount);
    ExtraList = {" ---", "= ADD", "= RST", "= CPY", "= XLS", "= DOC", "= TXT"};
    LayoutGrid();
}

TTabelle::~TTabelle() = default;

AnsiString TTabelle::TimeTitle()
{
    return ByLanguage<AnsiString>("Zeit", "Time", "Heure");
}

AnsiString TTabelle::DateTitle()
{
    return ByLanguage<AnsiString>("Datum", "Date", "Date");
}

void TTabelle::LayoutGrid()
{
    const Integer fw = FrameWidth();
    // The grid fills the area inside the frame. An element smaller than its own frame gives a size
    // of zero instead of a negative one.
    Grid->setGeometry(fw, fw, std::max(width() - 2 * fw, 0), std::max(height() - 2 * fw, 0));
}

void TTabelle::SizeChanged()
{
    LayoutGrid();
}

// ---- Columns and rows

void TTabelle::SetKanal(Integer n)
{
    // Columns 0 to n-1 are the channels, n is the time and n+1 the date.
    n = std::clamp(n, 1, MaxKanal);
    // The old time and date titles are cleared while Kanal still has its old value. Going from 1
    // to 3 channels, columns 1 and 2 turn into channel columns and would otherwise keep those
    // titles.
    Grid->SetCell(Kanal, 0, "");
    Grid->SetCell(Kanal + 1, 0, "");
    Kanal = n;
    Grid->SetColCount(n + 2);
    // With a language index outside 0 to 2 the two title cells are not written here;
    // SeparatedLines does not depend on them, as it asks TimeTitle and DateTitle itself.
    if (LanguageIndex >= 0 && LanguageIndex <= 2) {
        Grid->SetCell(n, 0, TimeTitle());
        Grid->SetCell(n + 1, 0, DateTitle());
    }
}

void TTabelle::ClearRows()
{
    // The title row and one data row remain. That data row still holds its old cells, so they are
    // blanked one by one, time and date included.
    Grid->SetRowCount(2);
    for (Integer c = 0; c < Kanal + 2; ++c)
        Grid->SetCell(c, 1, "");
}

std::vector<AnsiString> TTabelle::SeparatedLines(char separator) const
{
    std::vector<AnsiString> lines;
    lines.reserve(static_cast<std::size_t>(Grid->RowCount()));
    AnsiString title;
    // Two channels titled A and B give "A;B;" here, and the time and date titles complete the line
    // to Kanal + 2 fields.
    for (Integer c = 0; c < Kanal; ++c)
        title += Grid->Cell(c, 0) + separator;
    lines.push_back(title + TimeTitle() + separator + DateTitle());
    const char decimal = OtherDecimalSeparator();
    for (Integer r = 1; r < Grid->RowCount(); ++r) {
        AnsiString line;
        // The loop runs up to and including Kanal, so it covers the channel values and the time.
        // The date is left for the end.
        for (Integer c = 0; c <= Kanal; ++c)
            line += Grid->Cell(c, r) + separator;
        // The decimal separator is exchanged before the date is appended: "12.5;" becomes "12,5;",
        // while points in the date survive. The exchange covers the time column as well, but not
        // the title line.
        if (decimal)
            std::replace(line.begin(), line.end(), '.', decimal);
        lines.push_back(line + Grid->Cell(Kanal + 1, r));
    }
    return lines;
}

void TTabelle::TableLines(std::vector<AnsiString>& lines) const
{
    lines = SeparatedLines('\t');
}

// ---- Hand-offs

void TTabelle::CopyToClipboard()
{
    // Tabs between cells and CR LF after each row let a spreadsheet spread the pasted text over
    // its cells.
    AnsiString text;
    for (const AnsiString& line : SeparatedLines('\t'))
        text += line + "\r\n";
    QGuiApplication::clipboard()->setText(AnsiToQString(text));
}

void TTabelle::ExportText()
{
    TFileDialog dialog;
    dialog.Kind = TFileDialogKind::Save;
    dialog.Filter = ByLanguage<AnsiString>("Textdateien (*.txt)|*.TXT", "Text files (*.txt)|*.TXT",
                                           "Fichier texte (*.txt)|*.TXT");
    dialog.DefaultExt = "TXT";
    dialog.OverwritePrompt = true;
    const AnsiString fileName = ExecuteFileDialog(dialog);
    // An empty name means that no file was chosen, and nothing is written.
    if (fileName.empty())
        return;
    QString reason;
    if (!WriteLinesFile(QtFileName(fileName), SeparatedLines(';'), reason))
        ShowUnwritableFile(QtFileName(fileName), reason);
}

AnsiString TTabelle::RtfDocument() const
{
    const TFont& font = Grid->Font;
    // Half points of the font's pixel height at 96 pixels per inch.
    const auto halfPoints = static_cast<long long>(std::lround(std::abs(font.Height) * 72.0 / 96.0 * 2));
    AnsiString rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 " + RtfText(font.Name) + ";}}\\f0\\fs" +
                     std::to_string(std::max(halfPoints, 2LL)) + "\r\n";
    for (const AnsiString& line : SeparatedLines('\t')) {
        rtf += "\\trowd\\trgaph70";
        // Column edges in twips (15 per pixel) of the grid's widths.
        long long edge = 0;
        for (Integer c = 0; c < Kanal + 2; ++c) {
            // RTF wants the right edge of each cell measured from the row's start, not its width,
            // so the widths add up: two columns of 64 pixels give 960 and 1920.
            edge += 15LL * Grid->ColWidth(c);
            rtf += "\\cellx" + std::to_string(edge);
        }
        rtf += "\r\n";
        std::size_t start = 0;
        // Each row must supply as many cells as edges were declared above. When the tabs run out,
        // start stands at the line's end and the remaining cells come out empty.
        for (Integer c = 0; c < Kanal + 2; ++c) {
            const std::size_t tab = line.find('\t', start);
            const AnsiString cell = line.substr(start, tab == AnsiString::npos ? AnsiString::npos : tab - start);
            // The cell is escaped only after the line has been split, since RtfText would turn the
            // separating tabs into escapes as well.
            rtf += "\\pard\\intbl " + RtfText(cell) + "\\cell\r\n";
            start = tab == AnsiString::npos ? line.size() : tab + 1;
        }
        rtf += "\\row\r\n";
    }
    return rtf + "}\r\n";
}

AnsiString TTabelle::HandOff(THandOff kind)
{
    // The table goes to the clipboard first, for every kind of hand-off, so it can still be pasted
    // when writing or opening the file fails.
    CopyToClipboard();
    // The spreadsheet's and the word processor's template, found as a data
    // file and kept under its full name.
    AnsiString* pattern = kind == THandOff::Spreadsheet     ? &ExcelTemplate
                          : kind == THandOff::WordProcessor ? &WordTemplate
                                                            : nullptr;
    if (pattern && !pattern->empty())
        *pattern = ResolveDataFile(*pattern);
    // Without a usable template the table is written as a file of its own instead, chosen by kind
    // below.
    const bool fromTemplate = pattern && !pattern->empty() && FileExists(*pattern);
    // The static initialiser runs once, so the clean-up is registered a single time however many
    // hand-offs follow. Qt calls it when the application object is destroyed.
    static const bool cleanedAtEnd = [] {
        qAddPostRoutine(RemoveOwnHandOffFolders);
        return true;
    }();
    (void)cleanedAtEnd;
    // The folders of this process are spared, because a program opened by an earlier hand-off may
    // still be using its file.
    RemoveHandOffFolders(false);
    // Kept as the system's name: the temporary folder's path may hold any letter.
    errno = 0;
    // The process number in the name is what RemoveHandOffFolders later reads; QTemporaryDir
    // replaces the six X with random characters to make the name unique.
    QTemporaryDir folder(QDir::tempPath() + QLatin1Char('/') + HandOffFolderPrefix +
                         QString::number(::getpid()) + QStringLiteral("-XXXXXX"));
    if (!folder.isValid()) {
        // EIO stands in when the failed creation left no reason in errno.
        ShowUnwritableFile(QDir::tempPath(), SystemReason(errno != 0 ? errno : EIO));
        return {};
    }
    // A copied template keeps its own extension, so the system picks the program by the template's
    // type. Otherwise the kind decides between csv, rtf and txt.
    QString suffix = fromTemplate                        ? QFileInfo(QtFileName(*pattern)).suffix()
                     : kind == THandOff::Spreadsheet     ? QStringLiteral("csv")
                     : kind == THandOff::WordProcessor   ? QStringLiteral("rtf")
                                                         : QStringLiteral("txt");
    if (!suffix.isEmpty())
        suffix.prepend(QLatin1Char('.'));
    // The name is the hint's, cut where it would not fit a folder entry.
    QString name = AnsiToQString(SanitizeFileName(Hint().empty() ? "Tabelle" : Hint()));
    // NAME_MAX counts encoded bytes, not letters, and an umlaut takes two bytes in UTF-8. The
    // length is therefore measured again after each letter cut off, with the suffix included.
    while (!name.isEmpty() && QFile::encodeName(name + suffix).size() > NAME_MAX)
        name.chop(1);
    const QString fileName = folder.filePath(name + suffix);
    QString reason;
    bool written = false;
    if (fromTemplate) {
        // A copy of the template, which its program opens as a new document
        // (the template itself stays untouched); the table waits on the
        // clipboard to be pasted into it.
        // Read whole and saved as every file is: a copy cut by a full
        // temporary folder is never handed on. A template that cannot be
        // read is named in the reason.
        QByteArray bytes;
        if (ReadNamedFile(*pattern, MaxDataFileBytes, bytes))
            written = SaveFileBytes(fileName, bytes, reason);
        else
            reason = QtFileName(*pattern) + QStringLiteral(": ") + SystemReason(errno);
    } else if (kind == THandOff::WordProcessor) {
        // The document names its code page and escapes every byte beyond
        // ASCII: its bytes as they are, a word processor reads nothing
        // before its first brace.
        const TDeviceBytes document = TDeviceBytes::FromText(RtfDocument());
        written = SaveFileBytes(fileName, QByteArrayView(document.Data(), qsizetype(document.Size())), reason);
    } else {
        // The spreadsheet's csv is separated by semicolons, the text editor's file by tabs.
        written = WriteLinesFile(fileName, SeparatedLines(kind == THandOff::Spreadsheet ? ';' : '\t'), reason);
    }
    if (!written)
        ShowUnwritableFile(fileName, reason);
    // Every letter of the name reaches the desktop's opener.
    const AnsiString opened = QStringToAnsi(fileName);
    // On this early return the folder still removes itself, so a failed hand-off leaves nothing
    // behind.
    if (!written || !ShellExecute({.Verb = "open", .File = opened, .ShowCommand = SW_SHOWMAXIMIZED}))
        return {};
    // From here on the folder must outlive this function, since the started program reads the file
    // later. RemoveHandOffFolders takes over its removal.
    folder.setAutoRemove(false);
    return opened;
}

// ---- Actions: hotkeys and the menu

void TTabelle::RunAction(Integer action)
{
    switch (action) {
    case -1: ExportText(); break;
    case AddRow:
        // The table does not build the row itself but leaves that to the handler; without one the
        // action has no effect.
        if (OnAddRow)
            OnAddRow(this);
        break;
    case ClearAll: ClearRows(); break;
    case Copy: CopyToClipboard(); break;
    case ToSpreadsheet: HandOff(THandOff::Spreadsheet); break;
    case ToWordProcessor: HandOff(THandOff::WordProcessor); break;
    case ToTextEditor: HandOff(THandOff::TextEditor); break;
    default: break;
    }
}

void TTabelle::HotkeyPressed(THotkey* hotkey)
{
    // Actions numbered up to Copy run on the press, the three hand-offs on the release, so one
    // stroke does not run an action twice. Both tests rely on the order of the action numbers,
    // which a new action has to respect.
    if (hotkey->ActionIndex <= Copy)
        RunAction(hotkey->ActionIndex);
}

void TTabelle::HotkeyReleased(THotkey* hotkey)
{
    if (hotkey->ActionIndex >= ToSpreadsheet)
        RunAction(hotkey->ActionIndex);
}

void TTabelle::ShowMenu(QPoint globalPos)
{
    // In edit mode the context menu stays closed.
    if (!userEdit)
        PopupMenuAt(*Menu, globalPos);
}

// ---- Look

void TTabelle::SetHintergrundFarbe(TColor color)
{
    if (Grid && Grid->Color != color) {
        Grid->Color = color;
        Grid->viewport()->update();
    }
    TFP_Element::SetHintergrundFarbe(color);
}

void TTabelle::ApplyGridFont()
{
    // The row height follows from the font, so this has to run after each change of the font's
    // name or height.
    Grid->SetDefaultRowHeight(Grid->FontRowHeight());
    Grid->viewport()->update();
}

// ---- The record

void TTabelle::WriteData(TStream& stream, TWriter& writer)
{
    TFP_Element::WriteData(stream, writer);
    WriteRawWord(writer, height());
    WriteRawLong(writer, Grid->Font.Color);
    WriteRawLong(writer, Grid->Color);
    WriteRawWord(writer, Kanal);
    // Only channel titles are stored. The time and date titles depend on the language and are set
    // again by SetKanal when the record is read.
    for (Integer c = 0; c < Kanal; ++c)
        writer.WriteString(Grid->Cell(c, 0));
    for (Integer c = 0; c < Kanal; ++c)
        ColumnFormats[static_cast<std::size_t>(c)].WriteData(writer);
    // The widths, unlike titles and formats, are stored for the time and date columns too, hence
    // Kanal + 2.
    for (Integer c = 0; c < Kanal + 2; ++c)
        WriteNamedInteger(writer, "ColumnWidth", Grid->ColWidth(c));
    writer.WriteString(Grid->Font.Name);
    WriteNamedInteger(writer, "FontHeight", Grid->Font.Height);
    writer.WriteInteger(static_cast<Integer>(Grid->FixedColor));
    writer.WriteString(WordTemplate);
    writer.WriteString(ExcelTemplate);
}

void TTabelle::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TFP_Element::ReadData(stream, reader, version);
    SetBounds(x(), y(), width(), ReadRawExtent(reader));
    // A colour that is negative as an Integer is skipped and the grid keeps its present one; the
    // paper colour below is treated the same way.
    if (const auto ink = ReadRawLong(reader); static_cast<Integer>(ink) >= 0)
        Grid->Font.Color = ink;
    if (const auto paper = ReadRawLong(reader); static_cast<Integer>(paper) >= 0)
        Grid->Color = paper;
    const Integer channels = ReadRawSmallInt(reader);
    // The formats and the component's inputs exist for 1..64 channels.
    if (channels < 1 || channels > MaxKanal)
        throw EReadError(SInvalidPropertyValue);
    // Sets the column count first, because the titles and widths that follow are put into these
    // columns and counted by Kanal.
    SetKanal(channels);
    if (version >= fvLooks) {
        for (Integer c = 0; c < Kanal; ++c)
            Grid->SetCell(c, 0, reader.ReadString());
    } else {
        // Records older than fvCaptions hold four titles whatever the channel count. All four are
        // read to keep the reader in step, but with two channels only the first two reach the
        // grid.
        const Integer stored = version >= fvCaptions ? Kanal : 4;
        for (Integer c = 0; c < stored; ++c) {
            const AnsiString title = ReadShortString(reader, 5);
            if (c < Kanal)
                Grid->SetCell(c, 0, title);
        }
        // Records older than fvLooks end after the titles; formats, widths, font and templates
        // stay as they were.
        Grid->viewport()->update();
        return;
    }
    for (Integer c = 0; c < Kanal; ++c)
        ColumnFormats[static_cast<std::size_t>(c)].ReadData(reader);
    // Keeps a damaged or extreme width usable: 0 becomes 1 and 9000 becomes 4000.
    for (Integer c = 0; c < Kanal + 2; ++c)
        Grid->SetColWidth(c, std::clamp(reader.ReadInteger(), 1, MaxColumnWidth));
    Grid->Font.Name = reader.ReadString();
    Grid->Font.Height = std::clamp(reader.ReadInteger(), -MaxFontHeight, MaxFontHeight);
    // Comes after name and height have been read, as the row height is computed from them.
    ApplyGridFont();
    Grid->FixedColor = static_cast<TColor>(reader.ReadInteger());
    WordTemplate = reader.ReadString();
    ExcelTemplate = reader.ReadString();
    Grid->viewport()->update();
}

// ---- Settings

void TTabelle::ApplyFormatToAll(const TFormat& format)
{
    // The parameter may refer to one of the very formats overwritten in the loop, so the loop
    // assigns from a copy.
    const TFormat source = format;
    for (Integer c = 0; c < Kanal; ++c)
        ColumnFormats[static_cast<std::size_t>(c)].Assign(source);
}

Integer TTabelle::EditProperties()
{
    TDefault_Dlg& dlg = SettingsSheet(TabelleRows());
    TPropScrollbox& props = *dlg.Props;
    props.AddCaption(Translate("Farbe"));
    props.AddColor(Translate("Text"), Grid->Font.Color);
    // Edited as a copy, so that the setter below can carry the new colour to both the grid and the
    // element.
    TColor background = HintergrundFarbe;
    props.AddColor(Translate("Hintergrund"), background);
    props.AddColor(Translate("Titel"), Grid->FixedColor);
    const AnsiString column = Translate("Spalte") + " ";
    props.AddCaption(Translate("Überschrift"_ansi));
    // Sized in full before the first row is added. The rows work on the elements themselves, and a
    // vector growing in the loop could move them.
    std::vector<AnsiString> titles(static_cast<std::size_t>(Kanal));
    for (Integer c = 0; c < Kanal; ++c) {
        titles[static_cast<std::size_t>(c)] = Grid->Cell(c, 0);
        props.AddEdit(column + std::to_string(c + 1), titles[static_cast<std::size_t>(c)], 0, 140);
    }
    props.AddCaption(Translate("Breite"));
    std::vector<Integer> widths(static_cast<std::size_t>(Kanal));
    for (Integer c = 0; c < Kanal; ++c) {
        widths[static_cast<std::size_t>(c)] = Grid->ColWidth(c);
        props.AddSpin(column + std::to_string(c + 1), widths[static_cast<std::size_t>(c)], 10, 400, 64);
    }
    props.AddCaption(Translate("Format"));
    // The list is shared by all the handlers and still being filled while they are created. When
    // one of them runs later, it therefore sees the rows of all columns, not just those added
    // before its own.
    auto rows = std::make_shared<std::vector<TFormatProp*>>();
    for (Integer c = 0; c < Kanal; ++c) {
        TFormatProp* row = props.AddFormat(column + std::to_string(c + 1), ColumnFormats[static_cast<std::size_t>(c)]);
        rows->push_back(row);
        row->OnApplyToAll = [this, rows](TFormat& edited) {
            ApplyFormatToAll(edited);
            // The formats have already changed at this point; the loop only brings the names shown
            // in the rows up to date.
            for (TFormatProp* other : *rows)
                other->Ed().ShowFormatName(AnsiToQString(FormatKindName(edited.Options)));
        };
    }
    props.AddCaption(Translate("Schriftart"));
    props.AddFontName(Translate("Schriftart"), Grid->Font);
    props.AddCaption(Translate("Vorlagen"));
    props.AddFile("MS-Word", WordTemplate, 0, 180, "MS-Word (*.DOT)|*.DOT", "DOT");
    props.AddFile("MS-Excel", ExcelTemplate, 0, 180, "MS-Excel (*.XLT)|*.XLT", "XLT");
    AddHotkeyRows(props);
    const Integer result = ShowSettings(dlg, {}, {.Width = 140});

    SetHintergrundFarbe(background);
    // The font was edited directly in the grid, so the row height has to be brought into line with
    // it here.
    ApplyGridFont();
    // Titles and widths were edited in the local lists and reach the grid only now. The time and
    // date columns are not part of the dialog and keep theirs.
    for (Integer c = 0; c < Kanal; ++c) {
        Grid->SetCell(c, 0, titles[static_cast<std::size_t>(c)]);
        Grid->SetColWidth(c, widths[static_cast<std::size_t>(c)]);
    }
    update();
    return result;
}

// ---- Web

void TTabelle::WriteHtmlDetails(THtmlLines& lines)
{
    WriteHtmlTitle(lines);
    lines.push_back("</BR></BR>");
    lines.push_back("<PRE>");
    for (AnsiString line : SeparatedLines(';')) {
        // Spaces would show inside PRE, so they are removed, also from within titles: "Channel A;
        // 12.5" becomes "ChannelA;12.5". This works on the loop's own copy of the line and comes
        // before the escaping and the tag, which it must not touch.
        line.erase(std::remove(line.begin(), line.end(), ' '), line.end());
        lines.push_back(HtmlEscaped(line) + "</BR>");
    }
    lines.push_back("</PRE>");
}

#include "platform/Dialogs.h"

#include "platform/AnsiText.h"
#include "platform/Paths.h"
#include "platform/TextLanguage.h"
#include "platform/Utf8Literal.h"

#include <QApplication>
#include <QColorDialog>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QFontDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QHeaderView>
#include <QTreeView>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

// Acts on the real dialog of type W once its event loop runs, the way a
// person would; a dialog that cannot be found is rejected so the test ends.
template <class W, class F>
void WhenShown(F act, int triesLeft = 100)
{
    QTimer::singleShot(0, [act, triesLeft] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<W*>(w); dialog && dialog->isVisible()) {
                act(dialog);
                return;
            }
        }
        if (triesLeft > 0)
            return WhenShown<W>(act, triesLeft - 1);
        ADD_FAILURE() << "no dialog shown";
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible())
                dialog->reject();
    });
}

}   // namespace

TEST(Dialogs, HookAnswersMessageBoxesAndRecordsThem)
{
    QGuiApplication::setApplicationDisplayName("Zentrika 4.0");
    TModalHook hook({TModalAnswer::Button(IDNO), TModalAnswer::Button(IDOK)});
    EXPECT_EQ(MessageBox("\xC4nderungen speichern?", "Zentrika", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
    ShowMessage("Fertig");
    EXPECT_EQ(MessageBox("Noch eine?", "Zentrika", MB_OKCANCEL), IDCANCEL);   // answers used up

    const auto& asked = hook.Requests();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].Kind, TModalKind::MessageBox);
    EXPECT_EQ(asked[0].Text, "\xC4nderungen speichern?");
    EXPECT_EQ(asked[0].Caption, "Zentrika");
    EXPECT_EQ(asked[0].Flags, MB_YESNOCANCEL | MB_ICONQUESTION);
    EXPECT_EQ(asked[1].Text, "Fertig");
    EXPECT_EQ(asked[1].Caption, "Zentrika 4.0");
    EXPECT_EQ(asked[1].Flags, MB_OK);
}

TEST(Dialogs, HookAnswersFileDialogs)
{
    TModalHook hook([](const TModalRequest& r) {
        return r.File.Kind == TFileDialogKind::Save ? TModalAnswer::File("/p/Anlage", 2) : TModalAnswer::Cancel();
    });
    TFileDialog save;
    save.Kind = TFileDialogKind::Save;
    save.Title = "Projekt speichern";
    save.Filter = "Projektdatei|*.prj|Makro|*.mak";
    save.DefaultExt = "prj";
    save.InitialDir = "/p";
    EXPECT_EQ(ExecuteFileDialog(save), "/p/Anlage.prj");
    EXPECT_EQ(save.FileName, "/p/Anlage.prj");
    EXPECT_EQ(save.FilterIndex, 2);

    TFileDialog open;
    open.FileName = "old.prj";
    EXPECT_EQ(ExecuteFileDialog(open), "");
    EXPECT_EQ(open.FileName, "old.prj");
    EXPECT_EQ(open.FilterIndex, 1);

    ASSERT_EQ(hook.Requests().size(), 2u);
    const TModalRequest& asked = hook.Requests()[0];
    EXPECT_EQ(asked.Kind, TModalKind::FileDialog);
    EXPECT_EQ(asked.Caption, "Projekt speichern");
    EXPECT_EQ(asked.File.Filter, "Projektdatei|*.prj|Makro|*.mak");
    EXPECT_EQ(asked.File.InitialDir, "/p");
}

// As the real dialog gives a name typed without a folder: in the folder it
// opened, not in the program's working folder.
TEST(Dialogs, HookAnswerWithoutAFolderLiesWhereTheDialogOpened)
{
    TModalHook hook({TModalAnswer::File("Kessel"), TModalAnswer::File("Kessel")});
    TFileDialog save{.Kind = TFileDialogKind::Save, .DefaultExt = "KALVO", .InitialDir = "/home/anna/Kalvo/"};
    EXPECT_EQ(ExecuteFileDialog(save), "/home/anna/Kalvo/Kessel.KALVO");
    TFileDialog nowhere{.Kind = TFileDialogKind::Save, .DefaultExt = "KALVO"};
    EXPECT_EQ(ExecuteFileDialog(nowhere), "Kessel.KALVO");
}

TEST(Dialogs, HookAnswersColourAndFolderDialogs)
{
    TModalAnswer withCustom = TModalAnswer::Colour(clRed);
    TCustomColors custom{};
    custom[0] = clLime;
    withCustom.CustomColors = custom;
    TModalHook hook({withCustom, TModalAnswer::Cancel(), TModalAnswer::File("/data/out"), TModalAnswer::Cancel()});

    TColor color = clBlue;
    TCustomColors mine{};
    mine.fill(clWhite);
    EXPECT_TRUE(ExecuteColorDialog(color, mine));
    EXPECT_EQ(color, clRed);
    EXPECT_EQ(mine[0], clLime);
    mine[1] = clNavy;
    EXPECT_FALSE(ExecuteColorDialog(color, mine));   // cancel changes nothing
    EXPECT_EQ(color, clRed);
    EXPECT_EQ(mine[1], clNavy);
    EXPECT_EQ(hook.Requests()[1].CustomColors[1], clNavy);

    EXPECT_EQ(ExecuteFolderDialog("Ordner", "/data"), "/data/out");
    EXPECT_EQ(ExecuteFolderDialog("Ordner", "/data"), "");
    EXPECT_EQ(hook.Requests()[2].Kind, TModalKind::FolderDialog);
    EXPECT_EQ(hook.Requests()[2].InitialDir, "/data");
}

TEST(Dialogs, HooksNest)
{
    TModalHook outer({TModalAnswer::Button(IDYES), TModalAnswer::Button(IDYES)});
    {
        TModalHook inner({TModalAnswer::Button(IDNO)});
        EXPECT_EQ(MessageBox("a", "c", MB_YESNO), IDNO);
    }
    EXPECT_EQ(MessageBox("b", "c", MB_YESNO), IDYES);
    EXPECT_EQ(outer.Requests().size(), 1u);
}

TEST(Dialogs, RealMessageBoxMapsTheWindowsFlags)
{
    using SB = QMessageBox::StandardButton;
    struct Case {
        Cardinal flags;
        QMessageBox::StandardButtons buttons;
        SB defaultButton;
        QMessageBox::Icon icon;
        SB click;
        Integer expected;
    };
    const Case cases[] = {
        {MB_OK, SB::Ok, SB::Ok, QMessageBox::NoIcon, SB::Ok, IDOK},
        {MB_OKCANCEL | MB_ICONERROR, SB::Ok | SB::Cancel, SB::Ok, QMessageBox::Critical, SB::Cancel, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_ICONWARNING | MB_DEFBUTTON3, SB::Abort | SB::Retry | SB::Ignore, SB::Ignore,
         QMessageBox::Warning, SB::Retry, IDRETRY},
        {MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, SB::Yes | SB::No | SB::Cancel, SB::No,
         QMessageBox::Question, SB::Yes, IDYES},
        {MB_YESNO | MB_ICONINFORMATION, SB::Yes | SB::No, SB::Yes, QMessageBox::Information, SB::No, IDNO},
        {MB_RETRYCANCEL, SB::Retry | SB::Cancel, SB::Retry, QMessageBox::NoIcon, SB::Retry, IDRETRY},
        {MB_OKCANCEL | MB_DEFBUTTON3, SB::Ok | SB::Cancel, SB::Ok, QMessageBox::NoIcon, SB::Ok, IDOK},
    };
    for (const Case& c : cases) {
        WhenShown<QMessageBox>([c](QMessageBox* box) {
            EXPECT_EQ(box->standardButtons(), c.buttons) << c.flags;
            EXPECT_EQ(box->standardButton(box->defaultButton()), c.defaultButton) << c.flags;
            EXPECT_EQ(box->icon(), c.icon) << c.flags;
            EXPECT_EQ(box->windowTitle(), QString::fromUtf8("Gr\xC3\xBC\xC3\x9F" "e"_utf8));
            EXPECT_EQ(box->text(), "<b>1 < 2</b>");
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
            box->button(c.click)->click();
        });
        EXPECT_EQ(MessageBox("<b>1 < 2</b>", "Gr\xFC\xDF" "e", c.flags), c.expected) << c.flags;
    }
}

// A desktop draws the title bold beside the window's icon and its buttons:
// a short message must not cut its box's title, in any language. The second
// text shows under the message as it is given.
TEST(Dialogs, RealMessageBoxIsWideEnoughForItsTitleAndShowsItsDetails)
{
    const struct {
        const char* Caption;
        const char* Text;
    } cases[] = {
        {"Schaltung \xF6" "ffnen", "Stream-Lesefehler"},
        {"Open circuit", "Stream read error"},
        {"Effacer panneau de contr\xF4le", "Erreur de lecture du flux"},
        {"Die Einstellungsdatei stimmt nicht mit dem Projekt \xFC" "berein", "?"},
    };
    constexpr int IconAndThreeButtons = 4 * 24;
    for (const auto& c : cases) {
        WhenShown<QMessageBox>([c](QMessageBox* box) {
            QFont bold = box->font();
            bold.setBold(true);
            const QString title = AnsiToQString(c.Caption);
            EXPECT_EQ(box->windowTitle(), title);
            EXPECT_GE(box->width(), QFontMetrics(bold).horizontalAdvance(title) + IconAndThreeButtons) << c.Caption;
            // What the box shows of its details: the name, not markup.
            QTextDocument shown;
            shown.setHtml(box->informativeText());
            EXPECT_EQ(shown.toPlainText(), QStringLiteral("/tmp/<Anlage>  1.prj"));
            const QList<QLabel*> labels = box->findChildren<QLabel*>();
            EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [box](const QLabel* label) {
                return label->isVisible() && label->text() == box->informativeText();
            }));
            box->button(QMessageBox::Ok)->click();
        });
        EXPECT_EQ(MessageBox(c.Text, c.Caption, MB_OK | MB_ICONERROR, "/tmp/<Anlage>  1.prj"), IDOK);
    }
}

TEST(Dialogs, RealFileDialogReturnsTheChosenFileAndFilter)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const AnsiString folder = QStringToAnsi(dir.path());
    TFileDialog d;
    d.Kind = TFileDialogKind::Save;
    d.Filter = "Textdateien (*.txt)|*.TXT|Alle|*.*";
    d.FilterIndex = 2;
    d.DefaultExt = "TXT";
    d.InitialDir = folder;
    WhenShown<QFileDialog>([](QFileDialog* dialog) {
        EXPECT_EQ(dialog->nameFilters(), (QStringList{"Textdateien (*.TXT)", "Alle (*.*)"}));
        EXPECT_EQ(dialog->selectedNameFilter(), "Alle (*.*)");
        dialog->selectNameFilter("Textdateien (*.TXT)");
        dialog->selectFile("messung");
        static_cast<QDialog*>(dialog)->accept();   // QFileDialog::accept checks the name
    });
    EXPECT_EQ(ExecuteFileDialog(d), folder + "/messung.TXT");
    EXPECT_EQ(d.FilterIndex, 1);

    WhenShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_EQ(ExecuteFileDialog(d), "");
    EXPECT_EQ(d.FileName, folder + "/messung.TXT");
}

// The real dialog's type column names the caller's kinds of file by the
// filter's words, never "unknown", in each language the caller writes them;
// other files keep the system's type.
TEST(Dialogs, RealFileDialogNamesTheTypesOfItsFiltersFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"Anlage.prj", "Regler.MAK", "notiz.txt"}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    const struct {
        const char* Filter;
        const char* Project;
        const char* Macro;
    } languages[] = {{"Projektdatei|*.prj|Makro|*.mak|Alle|*.*", "Projektdatei", "Makro"},
                     {"Projet|*.prj|Macro|*.mak|Tous|*.*", "Projet", "Macro"}};
    for (const auto& language : languages) {
        TFileDialog d;
        d.Filter = language.Filter;
        d.FilterIndex = 3;
        d.InitialDir = QStringToAnsi(dir.path());
        std::map<QString, QString> types;
        WhenShown<QFileDialog>([&](QFileDialog* dialog) {
            auto* model = dialog->findChild<QFileSystemModel*>();
            ASSERT_NE(model, nullptr);
            const auto typeOf = [&](const char* name) {
                return model->index(dir.filePath(name), 2).data().toString();
            };
            // The model reads the folder on a thread of its own.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !typeOf("Anlage.prj").isEmpty() && !typeOf("notiz.txt").isEmpty(); },
                                        10000));
            for (const char* name : {"Anlage.prj", "Regler.MAK", "notiz.txt"})
                types[name] = typeOf(name);
            dialog->reject();
        });
        EXPECT_EQ(ExecuteFileDialog(d), "");
        EXPECT_EQ(types["Anlage.prj"], language.Project);
        EXPECT_EQ(types["Regler.MAK"], language.Macro);
        EXPECT_NE(types["notiz.txt"], "");
        EXPECT_NE(types["notiz.txt"], language.Project);
    }
}

// In the detail view a folder's type is the program's word for it in each
// language, and the size and type columns show their texts whole.
TEST(Dialogs, RealFileDialogNamesFoldersInTheLanguageAndShowsItsColumnsWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir("Unterordner"));
    QFile file(dir.filePath("Anlage.prj"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(413 * 1024, 'x'));
    file.close();
    static int language = 0;
    SetTextLanguageSource([] { return language; });
    const char* folders[3] = {"Ordner", "Folder", "Dossier"};
    for (language = 0; language < 3; ++language) {
        SCOPED_TRACE(language);
        TFileDialog d{.Filter = "Projektdatei|*.prj|Alle|*.*", .FilterIndex = 2, .InitialDir = QStringToAnsi(dir.path())};
        QString folder;
        std::vector<std::pair<QString, int>> cells;   // a file's texts and the widths of their columns
        WhenShown<QFileDialog>([&](QFileDialog* dialog) {
            dialog->setViewMode(QFileDialog::Detail);
            auto* model = dialog->findChild<QFileSystemModel*>();
            auto* details = dialog->findChild<QTreeView*>("treeView");
            ASSERT_TRUE(model && details);
            const auto cell = [&](const char* name, int column) {
                return model->index(dir.filePath(name), column).data().toString();
            };
            // The model reads the folder on a thread of its own.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return !cell("Unterordner", 2).isEmpty() && cell("Anlage.prj", 2) == "Projektdatei"; }, 10000));
            folder = cell("Unterordner", 2);
            const auto room = [&](int column) {
                return details->header()->sectionSize(column) -
                       details->fontMetrics().horizontalAdvance(cell("Anlage.prj", column));
            };
            // The columns follow the folder's reading.
            if (!QTest::qWaitFor([&] { return room(1) > 0 && room(2) > 0; }, 10000))
                for (int column : {1, 2})
                    cells.emplace_back(cell("Anlage.prj", column), room(column));
            dialog->reject();
        });
        EXPECT_EQ(ExecuteFileDialog(d), "");
        EXPECT_EQ(folder, folders[language]);
        for (const auto& [text, room] : cells)
            EXPECT_GT(room, 0) << text.toStdString() << " is cut";
    }
    SetTextLanguageSource(nullptr);
}

// A name with a wildcard is a filter, never a file name: Save or Open with
// the pattern in the name box (as each caller's dialog opens, or typed)
// shows the folder's files that match, and the dialog stays open; a name
// typed then is the one chosen. The rows are the callers' dialogs: project
// save-as and open, the library, the macro, the plotter's picture.
TEST(Dialogs, RealFileDialogTakesANameWithAWildcardAsAFilter)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"Anlage.prj", "Kessel.prj", "Regler.mak", "Teile.bib", "Bild.BMP", "Foto.JPG", "notiz.txt"}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    const struct {
        const char* Caller;
        TFileDialogKind Kind;
        const char* Filter;
        Integer FilterIndex;
        const char* DefaultExt;
        const char* Proposed;
        const char* Typed;   // a pattern typed over the proposal, or none
        QStringList Shown;
        const char* Chosen;
    } dialogs[] = {
        {"project save-as", TFileDialogKind::Save, "Projektdatei|*.prj", 1, "prj", "*.prj", nullptr,
         {"Anlage.prj", "Kessel.prj"}, "Neu.prj"},
        {"library", TFileDialogKind::Save, "Projektdatei|*.prj", 1, "bib", "*.bib", nullptr, {"Teile.bib"}, "Neu.bib"},
        {"project open", TFileDialogKind::Open, "Projektdatei|*.prj|Makro|*.mak", 1, "prj", "*.prj", nullptr,
         {"Anlage.prj", "Kessel.prj"}, "Kessel.prj"},
        {"macro", TFileDialogKind::Save, "Makro|*.mak", 1, "mak", "*.mak", nullptr, {"Regler.mak"}, "Neu.mak"},
        {"plotter picture", TFileDialogKind::Save, "Bitmap (*.BMP)|*.BMP", 1, "BMP", "*.BMP", nullptr, {"Bild.BMP"},
         "Neu.BMP"},
        {"a pattern typed", TFileDialogKind::Save, "Projektdatei|*.prj|Alle|*.*", 2, "prj", "", "K*.?rj",
         {"Kessel.prj"}, "Neu.prj"},
        {"two patterns typed", TFileDialogKind::Save, "Projektdatei|*.prj", 1, "prj", "*.prj", "*.txt;*.JPG",
         {"Foto.JPG", "notiz.txt"}, "Neu.prj"},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.Caller);
        TFileDialog dialog{.Kind = d.Kind, .Filter = d.Filter, .FilterIndex = d.FilterIndex, .DefaultExt = d.DefaultExt,
                           .InitialDir = QStringToAnsi(dir.path()), .FileName = d.Proposed};
        QString proposed;
        bool stayedOpen = false;
        QStringList shown;
        WhenShown<QFileDialog>([&](QFileDialog* files) {
            auto* edit = files->findChild<QLineEdit*>("fileNameEdit");
            auto* view = files->findChild<QListView*>("listView");
            auto* buttons = files->findChild<QDialogButtonBox*>("buttonBox");
            ASSERT_TRUE(edit && view && buttons);
            QPushButton* accept = buttons->button(d.Kind == TFileDialogKind::Save ? QDialogButtonBox::Save
                                                                                  : QDialogButtonBox::Open);
            ASSERT_NE(accept, nullptr);
            proposed = edit->text();
            const auto type = [&](const QString& text) {
                edit->selectAll();
                QTest::keyClicks(edit, text);
            };
            if (d.Typed)
                type(d.Typed);
            QTest::mouseClick(accept, Qt::LeftButton);
            stayedOpen = files->isVisible();
            const auto names = [&] {
                QStringList names;
                for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
                    names << view->model()->index(row, 0, view->rootIndex()).data().toString();
                names.sort();
                return names;
            };
            // The model reads the folder on a thread of its own.
            if (!QTest::qWaitFor([&] { return names() == d.Shown; }, 10000))
                ADD_FAILURE() << "the files shown: " << names().join(", ").toStdString();
            shown = names();
            type(d.Chosen);
            QTest::mouseClick(accept, Qt::LeftButton);
        });
        const AnsiString chosen = ExecuteFileDialog(dialog);
        EXPECT_EQ(proposed, d.Proposed);
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(shown, d.Shown);
        EXPECT_EQ(QtFileName(chosen), dir.filePath(d.Chosen));
    }
}

// A file whose name holds "?" or "*" (letters of a name here) is opened as
// any other: its name typed exactly, a click on it and Open, a double click.
// A pattern that names no file still filters the list, the dialog open.
TEST(Dialogs, RealFileDialogOpensAFileWhoseNameHoldsAWildcard)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"Was?.prj", "Stern*.prj", "Anlage.prj", "notiz.txt"}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    enum TWay { Typed, Clicked, DoubleClicked };
    const struct {
        const char* Name;
        TWay Way;
        const char* Pattern;   // typed first, or none
        QStringList Shown;     // what the pattern shows
    } cases[] = {
        {"Was?.prj", Typed, nullptr, {}},
        {"Stern*.prj", Typed, nullptr, {}},
        {"Was?.prj", Clicked, nullptr, {}},
        {"Stern*.prj", DoubleClicked, nullptr, {}},
        {"Stern*.prj", Clicked, "*.prj", {"Anlage.prj", "Stern*.prj", "Was?.prj"}},
        {"Was?.prj", Typed, "W?s*", {"Was?.prj"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + " " + std::to_string(c.Way) + (c.Pattern ? c.Pattern : ""));
        TFileDialog dialog{.Kind = TFileDialogKind::Open, .Filter = "Projektdatei|*.prj|Alle|*.*", .FilterIndex = 2,
                           .DefaultExt = "prj", .InitialDir = QStringToAnsi(dir.path())};
        bool filtered = false;
        QStringList shown;
        WhenShown<QFileDialog>([&](QFileDialog* files) {
            auto* edit = files->findChild<QLineEdit*>("fileNameEdit");
            auto* view = files->findChild<QListView*>("listView");
            auto* buttons = files->findChild<QDialogButtonBox*>("buttonBox");
            ASSERT_TRUE(edit && view && buttons);
            QPushButton* open = buttons->button(QDialogButtonBox::Open);
            ASSERT_NE(open, nullptr);
            // The user types into the dialog in front.
            const auto type = [&](const QString& text) {
                // The names the box proposed for the last text are gone, the dialog in front.
                if (QCompleter* names = edit->completer(); names && names->popup())
                    names->popup()->hide();
                files->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(files));
                edit->setFocus();
                edit->selectAll();
                QTest::keyClicks(edit, text);
            };
            const auto row = [&](const QString& name) {
                for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r) {
                    const QModelIndex index = view->model()->index(r, 0, view->rootIndex());
                    if (index.data().toString() == name)
                        return index;
                }
                return QModelIndex();
            };
            const auto names = [&] {
                QStringList names;
                for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r)
                    names << view->model()->index(r, 0, view->rootIndex()).data().toString();
                names.sort();
                return names;
            };
            if (c.Pattern) {
                type(c.Pattern);
                QTest::mouseClick(open, Qt::LeftButton);
                filtered = files->isVisible();
                // The model reads the folder on a thread of its own.
                if (!QTest::qWaitFor([&] { return names() == c.Shown; }, 10000))
                    ADD_FAILURE() << "the files shown: " << names().join(", ").toStdString();
                shown = names();
            }
            if (c.Way == Typed) {
                type(c.Name);
                QTest::mouseClick(open, Qt::LeftButton);
                return;
            }
            ASSERT_TRUE(QTest::qWaitFor([&] { return row(c.Name).isValid(); }, 10000)) << "not listed";
            const QPoint at = view->visualRect(row(c.Name)).center();
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
            if (c.Way == DoubleClicked)
                QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
            else
                QTest::mouseClick(open, Qt::LeftButton);
        });
        EXPECT_EQ(QtFileName(ExecuteFileDialog(dialog)), dir.filePath(c.Name));
        if (c.Pattern) {
            EXPECT_TRUE(filtered) << "the pattern was taken as a name";
            EXPECT_EQ(shown, c.Shown);
        }
    }
    // A dialog of the desktop's that gives such a file is taken at its word.
    TModalHook desktop({TModalAnswer::File(QStringToAnsi(dir.filePath("Was?.prj")))});
    TFileDialog open{.Kind = TFileDialogKind::Open, .DefaultExt = "prj", .InitialDir = QStringToAnsi(dir.path())};
    EXPECT_EQ(QtFileName(ExecuteFileDialog(open)), dir.filePath("Was?.prj"));
    EXPECT_EQ(desktop.Requests().size(), 1u);
}

// A dialog that gives a pattern as the chosen name (a desktop's own) is
// asked again with it: the pattern is never a file name.
TEST(Dialogs, AnAnswerWithAWildcardIsAskedAgain)
{
    TModalHook hook({TModalAnswer::File("/p/*.prj"), TModalAnswer::File("/p/Anlage")});
    TFileDialog save{.Kind = TFileDialogKind::Save, .DefaultExt = "prj", .InitialDir = "/p", .FileName = "*.prj"};
    EXPECT_EQ(ExecuteFileDialog(save), "/p/Anlage.prj");
    ASSERT_EQ(hook.Requests().size(), 2u);
    EXPECT_EQ(hook.Requests()[1].File.FileName, "/p/*.prj");
}

// A save that failed in a folder that does not exist shows the dialog again
// with the whole name as the user typed it, in the folder it opened in.
TEST(Dialogs, RealSaveDialogKeepsANameTypedIntoAMissingFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TFileDialog d;
    d.Kind = TFileDialogKind::Save;
    d.Filter = "Projektdatei|*.prj";
    d.DefaultExt = "prj";
    d.InitialDir = QStringToAnsi(dir.path());
    const QString typed = dir.filePath("Nicht da/Anlage.prj");
    d.FileName = QStringToAnsi(typed);
    QString shown;
    QString folder;
    WhenShown<QFileDialog>([&](QFileDialog* dialog) {
        if (auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit"))
            shown = edit->text();
        folder = dialog->directory().path();
        dialog->reject();
    });
    EXPECT_EQ(ExecuteFileDialog(d), "");
    EXPECT_EQ(shown, typed);
    EXPECT_EQ(folder, dir.path());
}

TEST(Dialogs, RealColourAndFolderDialogs)
{
    TColor color = clRed;
    TCustomColors custom;
    custom.fill(clWhite);
    custom[2] = clTeal;
    WhenShown<QColorDialog>([](QColorDialog* dialog) {
        EXPECT_EQ(dialog->currentColor(), QColor(255, 0, 0));
        EXPECT_EQ(QColorDialog::customColor(2), QColor(0, 128, 128));
        QColorDialog::setCustomColor(5, QColor(1, 2, 3));
        dialog->setCurrentColor(QColor(0, 0, 255));
        dialog->accept();
    });
    EXPECT_TRUE(ExecuteColorDialog(color, custom));
    EXPECT_EQ(color, clBlue);
    EXPECT_EQ(custom[2], clTeal);
    EXPECT_EQ(custom[5], 0x030201);

    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("Ausgabe"));
    WhenShown<QFileDialog>([](QFileDialog* dialog) {
        dialog->selectFile("Ausgabe");
        static_cast<QDialog*>(dialog)->accept();
    });
    EXPECT_EQ(ExecuteFolderDialog("Ordner w\xE4hlen", QStringToAnsi(dir.path())), QStringToAnsi(dir.path()) + "/Ausgabe");
}

// Confirmed as they opened, the real colour and font dialogs give back what
// they were given: a system colour or "none" stays what it is, a font keeps
// the family name and the height it is stored with.
TEST(Dialogs, RealColourAndFontDialogsConfirmedUntouchedGiveBackWhatTheyWereGiven)
{
    for (const TColor preset : {clRed, TColor(0x123456), clBtnFace, clWindowText, clNone}) {
        TColor color = preset;
        TCustomColors custom;
        custom.fill(clWhite);
        WhenShown<QColorDialog>([](QColorDialog* dialog) { dialog->accept(); });
        EXPECT_TRUE(ExecuteColorDialog(color, custom));
        EXPECT_EQ(color, preset) << std::hex << preset;
    }
    struct TFontCase {
        const char* Name;
        Integer Height;
        Byte Style;
    };
    for (const TFontCase& c : {TFontCase{"Arial", -13, fsBold}, TFontCase{"MS Sans Serif", 8, 0},
                               TFontCase{"Times New Roman", 20, Byte(fsItalic | fsUnderline)}}) {
        TFont font;
        font.Name = c.Name;
        font.Height = c.Height;
        font.Style = c.Style;
        WhenShown<QFontDialog>([](QFontDialog* dialog) { dialog->accept(); });
        EXPECT_TRUE(ExecuteFontDialog(font));
        EXPECT_EQ(font.Name, c.Name);
        EXPECT_EQ(font.Height, c.Height) << c.Name;
        EXPECT_EQ(font.Style, c.Style) << c.Name;
    }
}

// A name typed in the real dialog keeps its letters, also those Windows-1252
// has none for, and the folder it lies in too; the overwrite question shows
// the name as it is spelt.
TEST(Dialogs, RealFileDialogAnswersKeepEveryLetter)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QString::fromUtf8("Pomiary \u0141\u00F3d\u017A"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const char* typed : {"\u03A9mega", "M\u011B\u0159en\u00ED teploty", "\u0418\u0437\u043C\u0435\u0440\u0435\u043D\u0438\u0435"}) {
        const QString name = QString::fromUtf8(typed);
        SCOPED_TRACE(name.toStdString());
        TFileDialog d;
        d.Kind = TFileDialogKind::Save;
        d.Filter = "Projekt|*.prj";
        d.DefaultExt = "prj";
        d.InitialDir = QStringToAnsi(folder);
        WhenShown<QFileDialog>([name](QFileDialog* dialog) {
            dialog->selectFile(name);
            static_cast<QDialog*>(dialog)->accept();
        });
        const AnsiString chosen = ExecuteFileDialog(d);
        EXPECT_EQ(chosen.find('?'), AnsiString::npos);
        EXPECT_EQ(QtFileName(chosen), folder + "/" + name + ".prj");

        QFile file(QtFileName(chosen));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        TModalHook no({TModalAnswer::File(chosen), TModalAnswer::Button(IDNO), TModalAnswer::Cancel()});
        EXPECT_EQ(ExecuteFileDialog(d), "");
        ASSERT_EQ(no.Requests().size(), 3u);
        EXPECT_TRUE(AnsiToQString(no.Requests()[1].Text).contains(name + ".prj"));
    }
}

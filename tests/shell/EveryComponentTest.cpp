// Every component class of the program through what a person does with it,
// in one main window: placed as the palette places it, its settings opened
// and cancelled, a few steps of a run, the project saved, the component
// deleted, the file opened again (it saves the same bytes), and deleted once
// more. The program folder holds every fake vendor library and control of
// the tests as an installed program folder holds the makers' libraries; a
// device without one takes the driver-missing way. COM numbers name missing
// lines and the port instructions go to a simulated port space, so no
// device reaches a real line or card.
#include "shell/ShellFixture.h"

#include "dialogs/ModalForm.h"
#include "engine/Bibo.h"
#include "engine/DeviceInterfaces.h"
#include "engine/Platine.h"
#include "fakes/FakePortSpace.h"
#include "platform/AnsiText.h"
#include "platform/ClassRegistry.h"
#include "platform/Dialogs.h"
#include "project/ProjectFile.h"
#include "shell/ComponentClasses.h"
#include "support/DriverBench.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <map>
#include <string>

namespace {

// Classes that do not go the whole way here, each with its reason; every
// other class of the program does.
const std::map<std::string, const char*> NotPlaced = {
    {"TMakro", "a macro is placed from its macro file with its own board: MacrosTest places, saves and reopens one"},
};
// Classes placed, set up, saved, reopened and deleted here but not run: a run
// reaches the network module their settings name, by default an address of
// a local network, which tests never reach; their suites run them against
// models on 127.0.0.1.
const std::map<std::string, const char*> NotRun = {
    {"TCW100", "SNMP to 192.168.32.182"},   {"TCW110", "SNMP to 192.168.1.2"},
    {"TCW180", "SNMP to 192.168.1.2"},      {"TCW181", "SNMP to 192.168.1.2"},
    {"TCW121", "SNMP to 192.168.1.2"},      {"TCW112", "SNMP to 192.168.1.2"},
    {"TCW122", "SNMP to 192.168.1.2"},      {"TCW240B", "SNMP to 192.168.1.2"},
    {"TQUORIN_Kalvo", "TCP to 192.168.2.221"}, {"TQUORIN_KalvoNET", "TCP to 192.168.2.221"},
    {"TQUORIN_Mardo", "TCP to 192.168.2.221"}, {"TNetAVRTCP", "TCP to 192.168.0.90"},
};

// The fakes' build folder (the parent of any fake library's folder).
QString FakesFolder()
{
    return QDir::cleanPath(QString::fromStdString(FakeLibraryFolder("")));
}

// The class a placed object shows in the library: a hardware component's
// device class, or its own.
std::string LibraryClass(const TBauteil& object)
{
    if (const auto* hardware = dynamic_cast<const IHardwareComponent*>(&object))
        if (const auto* device = dynamic_cast<const TPersistent*>(hardware->Driver()))
            return device->ClassName();
    return object.ClassName();
}

// The last object of the class on the board, or nullptr.
TBauteil* Placed(const TPlatine& board, const std::string& className)
{
    for (auto it = board.Objects.rbegin(); it != board.Objects.rend(); ++it)
        if (LibraryClass(**it) == className)
            return *it;
    return nullptr;
}

class EveryComponentTest : public TShellFixture {
protected:
    // Links every library and control of the fakes into the program folder;
    // the variants that lack an export or name them otherwise are left out.
    void InstallFakeLibraries()
    {
        static const QRegularExpression variant(QStringLiteral("Without|OtherNames"));
        QStringList files;
        for (QDirIterator it(FakesFolder(), {"*.so"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            files << it.next();
        files.sort();
        for (const QString& file : files)
            if (!QFileInfo(file).path().contains(variant))
                QFile::link(file, Path(QFileInfo(file).fileName()));
    }
    // Every COM number names a line that does not exist.
    void MissingComLines()
    {
        QByteArray ini = "[COM]\r\n";
        for (int n = 1; n <= 256; ++n)
            ini += QByteArray::number(n) + "=" + Path("no-such-line").toUtf8() + "\r\n";
        WriteFile("ComPorts.ini", ini);
    }

    // The component of the class placed, set up, run, saved, deleted, read
    // back and deleted again.
    ::testing::AssertionResult GoesTheWholeWay(TForm1& form, const AnsiString& className, const QString& file)
    {
        TPlatine* board = form.MainBoard;
        {
            std::unique_ptr<TBauteil> source(CreateLibraryObject(className));
            TMemoryStream stream;
            WritePlacingStream(*source, stream);
            board->PasteFromStream(stream, FileVersion);
        }
        board->EndDrag(0, 0, 0, TMouseButton::mbLeft);
        TBauteil* placed = Placed(*board, className);
        if (!placed)
            return ::testing::AssertionFailure() << "not placed";
        {
            // Every form and question cancelled, as a person closes them.
            TFormHook forms(std::vector<TFormHook::TAction>{});
            placed->EditProperties();
        }
        if (!NotRun.count(className)) {
            board->PrepareSimulation();
            for (int step = 0; step < 3; ++step)
                board->Step();
            board->StopSimulation();
        }
        saveAs_ = file;
        if (!form.Speichernals1Click())
            return ::testing::AssertionFailure() << "not saved";
        QFile savedFile(file);
        if (!savedFile.open(QIODevice::ReadOnly))
            return ::testing::AssertionFailure() << "not saved";
        const QByteArray saved = savedFile.readAll();
        DeleteAll(*board);
        if (!form.OpenProject(QStringToAnsi(file)))
            return ::testing::AssertionFailure() << "not opened again";
        board = form.MainBoard;
        if (!Placed(*board, className))
            return ::testing::AssertionFailure() << "not read back";
        const QByteArray again = form.ProjectBytes();
        DeleteAll(*board);
        if (!board->Objects.empty())
            return ::testing::AssertionFailure() << "not deleted";
        if (again != saved)
            return ::testing::AssertionFailure() << "opened again it saves other bytes";
        return ::testing::AssertionSuccess();
    }
    // The name Save As is given.
    QString saveAs_;
    static void DeleteAll(TPlatine& board)
    {
        board.SelectAll(true);
        board.DeleteSelected();
    }
};

TEST_F(EveryComponentTest, EachClassIsPlacedSetUpRunSavedReopenedAndDeleted)
{
    InstallFakeLibraries();
    MissingComLines();
    TFakePortSpaceScope ports;
    // Message boxes (driver missing, a line that cannot be opened) answered;
    // Save As is given the name of the class's file.
    TModalHook person([&](const TModalRequest& request) {
        return request.Kind == TModalKind::FileDialog ? TModalAnswer::File(QStringToAnsi(saveAs_))
                                                      : TModalAnswer::Cancel();
    });
    TForm1& form = Create();
    QTemporaryDir saved;
    ASSERT_TRUE(saved.isValid());

    const std::vector<const TClassInfo*> classes = ComponentClassTable();
    ASSERT_FALSE(classes.empty());
    for (const auto* table : {&NotPlaced, &NotRun})
        for (const auto& [name, reason] : *table)
            EXPECT_TRUE(std::any_of(classes.begin(), classes.end(), [&](const TClassInfo* c) { return name == c->Name; }))
                << name << " is no class of the program";
    for (const TClassInfo* info : classes) {
        if (NotPlaced.count(info->Name))
            continue;
        EXPECT_TRUE(GoesTheWholeWay(form, info->Name, QDir(saved.path()).filePath(QString(info->Name) + ".prj")))
            << info->Name;
    }
}

} // namespace

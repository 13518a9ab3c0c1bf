// Files from someone else, unpacked with a user's library beside them: a
// project, a macro folder read by the palette (and a macro imported from
// it), a library file loaded onto the board. Reading any of them runs no
// code of the library; the component keeps the pins its record stored
// until the user starts a run, where a library new to this machine waits
// for a question naming its file: No loads nothing, Yes loads it and is
// not asked again.
#include "shell/ShellFixture.h"

#include "components/system/BT_DLL.h"
#include "engine/Makro.h"
#include "platform/Dialogs.h"
#include "support/TestNames.h"

#include <cstdlib>

namespace {

class StrangersFilesTest : public TShellFixture {
public:
    void SetUp() override
    {
        TShellFixture::SetUp();
        TForm1::RegisterComponentClasses();
        ASSERT_TRUE(QDir(folder_.path()).mkpath("Fremd"));
        ASSERT_TRUE(QFile::copy(ZK_FAKE_USER_LIBRARIES "/libUserFULL.so", Path("Fremd/libRegler.so")));
        setenv("ZK_USER_LIBRARY_MARKER", Path("marker").toLocal8Bit().constData(), 1);
    }
    void TearDown() override
    {
        unsetenv("ZK_USER_LIBRARY_MARKER");
        TShellFixture::TearDown();
    }
    // What of the library ran so far.
    QByteArray Ran() const { return FileBytes(Path("marker")); }
    AnsiString Stranger(const char* name) const { return Program() + "Fremd/" + name; }

    // The stranger's component on the main board: one input and one output
    // stored, the library named by its Windows name where it lies.
    void PutUserLibrary(TForm1& form) const
    {
        TIOBauteil* dll = CreateComponent("TBTDLL");
        static_cast<TBTDLL*>(dll)->FileName = Stranger("Regler.dll");
        dll->SetInputCount(1);
        dll->SetOutputCount(1);
        dll->X = 300;
        dll->Y = 100;
        dll->LayoutPins();
        form.MainBoard->InsertObject(dll);
    }
    template <class T>
    static T* Find(TPlatine& board)
    {
        return TShellFixture::Find<T>(board);
    }
};

struct TStrangersFile {
    const char* Name;
    const char* File;   // in the stranger's folder
    // Writes the file from the main board, which holds the component.
    std::function<void(TForm1&, const AnsiString&)> Write;
    // Reads it as the program does; the component it brought.
    std::function<TBTDLL*(TForm1&, const AnsiString&)> Read;
};

const TStrangersFile StrangersFiles[] = {
    {"Project", "Anlage.prj", [](TForm1& form, const AnsiString& file) { form.SaveProject(file); },
     [](TForm1& form, const AnsiString& file) {
         EXPECT_TRUE(form.OpenProject(file));
         return StrangersFilesTest::Find<TBTDLL>(*form.MainBoard);
     }},
    {"MacroFolder", "Regler.mak", [](TForm1& form, const AnsiString& file) { form.SaveProject(file); },
     [](TForm1& form, const AnsiString& file) {
         // The palette reads every macro of the folder; the macro picked from
         // it is read onto the board.
         form.MacroFolder = ExtractFilePath(file);
         Control<QAction>(form, "Makros1")->trigger();
         EXPECT_EQ(form.Bibo->Entries.size(), 1u);
         form.ImportMacroFile(file, false, form.MainBoard);
         TMakro* macro = StrangersFilesTest::Find<TMakro>(*form.MainBoard);
         return macro && macro->InnerBoard() ? StrangersFilesTest::Find<TBTDLL>(*macro->InnerBoard()) : nullptr;
     }},
    {"LibraryFile", "Regler.bib",
     [](TForm1& form, const AnsiString& file) {
         TModalHook hook({TModalAnswer::File(file)});
         Control<QAction>(form, "SaveBibo1")->trigger();
     },
     [](TForm1& form, const AnsiString& file) {
         TModalHook hook({TModalAnswer::File(file)});
         Control<QAction>(form, "LoadBibo1")->trigger();
         return StrangersFilesTest::Find<TBTDLL>(*form.MainBoard);
     }},
};

class StrangersFilesTable : public StrangersFilesTest, public ::testing::WithParamInterface<TStrangersFile> {};

TEST_P(StrangersFilesTable, NothingOfTheLibraryRunsUntilTheUserStartsAndLetsItIn)
{
    const TStrangersFile& row = GetParam();
    const AnsiString file = Stranger(row.File);
    TForm1& form = Create();
    PutUserLibrary(form);
    row.Write(form, file);
    form.ResetProject();
    ASSERT_TRUE(QFileInfo::exists(AnsiToQString(file)));

    TBTDLL* dll = nullptr;
    {
        TModalHook nobody([](const TModalRequest& request) {
            ADD_FAILURE() << "asked while reading: " << request.Text;
            return TModalAnswer::Cancel();
        });
        dll = row.Read(form, file);
    }
    ASSERT_NE(dll, nullptr);
    EXPECT_EQ(Ran(), "");
    EXPECT_EQ(dll->LibraryHandle, nullptr);
    EXPECT_EQ(dll->InputCount, 1);
    EXPECT_EQ(dll->OutputCount, 1);

    TPlatine& board = *form.MainBoard;
    const auto start = [&](Integer answer) {
        TModalHook hook([&](const TModalRequest&) { return TModalAnswer::Button(answer); });
        board.PrepareSimulation();
        board.Step();
        board.StopSimulation();
        return hook.Requests();
    };
    // No: nothing loaded, the stored pins stay; the question names the file.
    const std::vector<TModalRequest> refused = start(IDNO);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].Details, Stranger("libRegler.so"));
    EXPECT_EQ(Ran(), "");
    EXPECT_EQ(dll->LibraryHandle, nullptr);
    EXPECT_EQ(dll->InputCount, 1);
    // Yes: loaded with its pins, asked once only.
    EXPECT_EQ(start(IDYES).size(), 1u);
    EXPECT_EQ(Ran(), "loaded;InitValues;");
    EXPECT_NE(dll->LibraryHandle, nullptr);
    EXPECT_EQ(dll->InputCount, 2);
    EXPECT_EQ(start(IDNO).size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Doors, StrangersFilesTable, ::testing::ValuesIn(StrangersFiles), TRowName());

} // namespace

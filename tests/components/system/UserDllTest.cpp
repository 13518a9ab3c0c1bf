// The user library component against real shared libraries built from
// tests/fakes/userdll: pin counts and names, the calls at start, step and
// stop in their order, the user values and the component's number, texts
// both ways, clamped counts and texts, the dialog, and a missing file.
#include "SystemTestSupport.h"

#include "components/system/DLG_DLL.h"
#include "platform/Dialogs.h"
#include "platform/VendorLibraries.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>

namespace {

AnsiString Library(const char* variant)
{
    return AnsiString(ZK_FAKE_USER_LIBRARIES "/libUser") + variant + ".so";
}

class UserDllTest : public SystemTest {
protected:
    std::unique_ptr<TBTDLL> Load(const char* variant)
    {
        auto dll = Make<TBTDLL>("TBTDLL");
        dll->LoadLibraryFile(Library(variant));
        return dll;
    }
    // The call log of the full library (one module for every loader).
    std::string Log(TBTDLL& dll)
    {
        auto* log = reinterpret_cast<const char* (*)()>(LibraryExport(dll.LibraryHandle, "FakeLog"));
        return log ? log() : "";
    }
    void ClearLog(TBTDLL& dll)
    {
        reinterpret_cast<void (*)()>(LibraryExport(dll.LibraryHandle, "FakeClearLog"))();
    }
};

TEST_F(UserDllTest, SumLibraryGivesTwoInputsAndAddsThem)
{
    auto dll = Load("SUM");
    ASSERT_NE(dll->LibraryHandle, nullptr);
    ASSERT_EQ(dll->InputCount, 2);
    ASSERT_EQ(dll->OutputCount, 1);
    EXPECT_EQ(dll->Inputs[0].Name, "E0");
    EXPECT_EQ(dll->Inputs[1].Name, "E1");
    EXPECT_EQ(dll->Outputs[0].Name, "A0");
    dll->ResetForStart();
    dll->Calculate();
    EXPECT_EQ(Out(*dll, 0), 10.0L);   // unconnected inputs read 5.0
    Step(*dll, {{0, 1.5L}, {1, 2.0L}});
    EXPECT_EQ(Out(*dll, 0), 3.5L);
}

// The example the program carries, built as its comment says, and named as
// a project made on Windows names it.
TEST_F(UserDllTest, TheExampleLibraryAddsItsTwoInputs)
{
    auto dll = Make<TBTDLL>("TBTDLL");
    dll->LoadLibraryFile(ZK_FAKE_USER_LIBRARIES "/UserLibrary.dll");
    ASSERT_NE(dll->LibraryHandle, nullptr);
    ASSERT_EQ(dll->InputCount, 2);
    ASSERT_EQ(dll->OutputCount, 1);
    dll->ResetForStart();
    Step(*dll, {{0, 1.5L}, {1, 2.25L}});
    EXPECT_EQ(Out(*dll, 0), 3.75L);
}

TEST_F(UserDllTest, LaterCountExportsWinAndUnderscoreNamesAreFound)
{
    auto dll = Load("MIXED");
    EXPECT_EQ(dll->InputCount, 4);   // CNumInputsEx (only as "_CNumInputsEx") after NumInputs 3
    ASSERT_EQ(dll->OutputCount, 3);
    EXPECT_NE(dll->Exports.Calculate, nullptr);
    dll->ResetForStart();
    dll->Calculate();
    // Channel 0 is the top pin: the last output.
    EXPECT_EQ(Out(*dll, 2), 1.0L);
    EXPECT_EQ(Out(*dll, 1), 2.0L);
    EXPECT_EQ(Out(*dll, 0), 3.0L);
}

TEST_F(UserDllTest, FullLibraryIsCalledInOrderWithTheComponentNumber)
{
    auto dll = Make<TBTDLL>("TBTDLL");
    dll->SetNumber(7);
    dll->LoadLibraryFile(Library("FULL"));
    ClearLog(*dll);
    dll->LoadLibraryFile(Library("FULL"));
    EXPECT_EQ(Log(*dll), "NumInputs;NumOutputs;NumInputsEx;NumOutputsEx;CNumInputsEx;CNumOutputsEx;InitValues;"
                         "CInitValues;");
    // GetInputName wins over InputName and is cut to 10 characters;
    // output channel i names pin n - 1 - i.
    EXPECT_EQ(dll->Inputs[0].Name, "In0-with-a");
    EXPECT_EQ(dll->Inputs[1].Name, "In1-with-a");
    EXPECT_EQ(dll->Outputs[1].Name, "Out0");
    EXPECT_EQ(dll->Outputs[0].Name, "Out1");
    ClearLog(*dll);
    dll->ResetForStart();
    EXPECT_EQ(Out(*dll, 1), 8.0L);   // output channel 0: SimStart's 7, then CSimStart's 8
    FeedText(*dll, 0, "hello");
    dll->Calculate();
    dll->SimulationStopped();
    EXPECT_EQ(Log(*dll), "SimStart(7);CSimStart(7);Calculate(7);CCalculate(7);CalculateEx(7);CCalculateEx(7);"
                         "SimStop(7);CSimStop(7);");
    // CalculateEx: texts from the buffers, then values; CCalculateEx last.
    EXPECT_EQ(dll->Outputs[1].GetText(), "hello");
    EXPECT_EQ(dll->Outputs[0].GetText(), "from the library");
    EXPECT_EQ(Out(*dll, 1), 43.0L);
    EXPECT_EQ(Out(*dll, 0), 44.0L);
    // The step counter the library keeps in user value 0, through the copies.
    EXPECT_EQ(dll->UserExt[0], 1.0L);
    EXPECT_EQ(dll->UserExt[100], 7.0L);
}

TEST_F(UserDllTest, UserValuesSurviveTheProjectAndTheCountsSeeThem)
{
    auto dll = Load("FULL");
    EXPECT_EQ(dll->InputCount, 2);
    dll->UserExt[5] = 1.25L;
    dll->UserExt[99] = -3;
    const auto record = Record(*dll);
    auto copy = ReadBack<TBTDLL>(record, "TBTDLL");
    EXPECT_EQ(copy->FileName, Library("FULL"));
    EXPECT_EQ(copy->UserExt[5], 1.25L);
    EXPECT_EQ(copy->UserExt[99], -3.0L);
    EXPECT_EQ(copy->UserDbl[5], 1.25);
    EXPECT_EQ(copy->InputCount, 3);   // CNumInputsEx answers 3 when user value 5 is set
    EXPECT_EQ(copy->DataVersion, 5);
}

TEST_F(UserDllTest, HugeCountsAndLongTextsStayInsideTheArrays)
{
    auto dll = Load("HUGE");
    EXPECT_EQ(dll->InputCount, 101);
    EXPECT_EQ(dll->OutputCount, 101);
    EXPECT_EQ(dll->Outputs[0].Name, "xxxxxxxxxx");
    dll->ResetForStart();
    FeedText(*dll, 0, std::string(5000, 'q'));
    dll->Calculate();
    EXPECT_EQ(Out(*dll, 100), 1000.0L);   // channel 0: the text length the library saw
    EXPECT_EQ(dll->Outputs[100].GetText().size(), 1000u);
}

TEST_F(UserDllTest, MissingFileGivesNoPinsAndNoMessage)
{
    int boxes = 0;
    TModalHook hook([&](const TModalRequest&) {
        ++boxes;
        return TModalAnswer::Button(IDOK);
    });
    auto dll = Load("SUM");
    dll->LoadLibraryFile(Program() + "nothing.dll");
    EXPECT_EQ(dll->LibraryHandle, nullptr);
    EXPECT_EQ(dll->InputCount, 0);
    EXPECT_EQ(dll->OutputCount, 0);
    EXPECT_EQ(dll->FileName, Program() + "nothing.dll");
    dll->ResetForStart();
    dll->Calculate();
    dll->SimulationStopped();
    WriteFile("junk.so", "not a library");
    dll->LoadLibraryFile(Program() + "junk.so");
    EXPECT_EQ(dll->InputCount, 0);
    EXPECT_EQ(boxes, 0);
}

TEST_F(UserDllTest, WindowsNameFindsTheSharedLibraryBesideIt)
{
    auto dll = Load("SUM");
    dll->LoadLibraryFile(AnsiString(ZK_FAKE_USER_LIBRARIES "/UserSUM.dll"));
    EXPECT_NE(dll->LibraryHandle, nullptr);
    EXPECT_EQ(dll->InputCount, 2);
}

// A project made elsewhere names its library "X.dll"; here it lies as
// libX.so beside the stored name, in the project's folder or in Data/. The
// project loads it and keeps the stored file name, so it saves the same.
TEST_F(UserDllTest, AWindowsNameInAProjectFindsTheSharedLibraryWhereDataFilesAre)
{
    const AnsiString project = Program() + "Anlage";
    const AnsiString data = Program() + "Data";
    ASSERT_TRUE(QDir().mkpath(QtFileName(project)) && QDir().mkpath(QtFileName(data)));
    const struct {
        const char* Name;
        AnsiString Stored;
        AnsiString CopyTo;       // where libRegler.so lies; empty: nowhere
        AnsiString Expected;     // the name the component keeps
    } cases[] = {
        {"beside the stored name", Program() + "libs/Regler.dll", Program() + "libs", Program() + "libs/Regler.dll"},
        {"in the project folder", "C:\\Anlagen\\Regler.dll", project, project + "/Regler.dll"},
        {"in Data", "Regler.dll", data, data + "/Regler.dll"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(QDir().mkpath(QtFileName(c.CopyTo)));
        const QString copy = QtFileName(c.CopyTo + "/libRegler.so");
        ASSERT_TRUE(QFile::copy(QtFileName(Library("SUM")), copy));
        ProjectFolder = project;
        auto dll = Make<TBTDLL>("TBTDLL");
        dll->FileName = c.Stored;
        auto read = ReadBack<TBTDLL>(Record(*dll), "TBTDLL");
        EXPECT_NE(read->LibraryHandle, nullptr);
        EXPECT_EQ(read->InputCount, 2);
        EXPECT_EQ(read->FileName, c.Expected);
        EXPECT_EQ(ReadBack<TBTDLL>(Record(*read), "TBTDLL")->FileName, c.Expected);
        QFile::remove(copy);
    }
}

TEST_F(UserDllTest, DialogListsTheExportsAndConfiguresTheUserValues)
{
    auto dll = Load("SUM");
    dll->SetNumber(3);
    std::vector<QString> memo;
    QString label;
    // Cancel keeps the module, pins and file; the chosen file shows its exports.
    TModalHook files([&](const TModalRequest&) { return TModalAnswer::File(Library("FULL")); });
    TFormHook forms({[&](TModalForm& form) {
        auto& dlg = static_cast<TDLLDlg&>(form);
        memo.push_back(dlg.Memo1->toPlainText());
        EXPECT_FALSE(dlg.DlgBtn->isEnabled());
        QTest::mouseClick(dlg.Button1, Qt::LeftButton);
        memo.push_back(dlg.Memo1->toPlainText());
        label = dlg.Label1->text();
        EXPECT_TRUE(dlg.DlgBtn->isEnabled());
        QTest::mouseClick(dlg.CancelBtn, Qt::LeftButton);
    }});
    EXPECT_EQ(dll->EditProperties(), 2);
    EXPECT_EQ(memo[0], "NumInputs = 2\nNumOutputs = 1\nCalculate");
    EXPECT_TRUE(memo[1].startsWith("NumInputs = 2\nNumOutputs = 2\nNumInputsEx\n"));
    EXPECT_TRUE(memo[1].endsWith("CCalculateEx\nConfigure\nCConfigure"));
    EXPECT_EQ(label.toStdString(), Library("FULL"));
    EXPECT_EQ(dll->FileName, Library("SUM"));
    EXPECT_EQ(dll->InputCount, 2);
    // The number the library's dialogs saw is not kept by Cancel.
    EXPECT_EQ(dll->UserExt[100], 0.0L);
}

TEST_F(UserDllTest, DialogOkLoadsTheChosenLibraryWithWhatConfigureSet)
{
    auto dll = Make<TBTDLL>("TBTDLL");
    TModalHook files([&](const TModalRequest&) { return TModalAnswer::File(Library("FULL")); });
    TFormHook forms({[&](TModalForm& form) {
        auto& dlg = static_cast<TDLLDlg&>(form);
        EXPECT_EQ(dlg.Label1->text(), "Keine DLL-Datei geladen.");
        EXPECT_EQ(dlg.Memo1->toPlainText(), "Keine Funktionen importiert.");
        QTest::mouseClick(dlg.Button1, Qt::LeftButton);
        QTest::mouseClick(dlg.DlgBtn, Qt::LeftButton);
        QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
    }});
    EXPECT_EQ(dll->EditProperties(), 1);
    EXPECT_EQ(dll->FileName, Library("FULL"));
    // The new library's defaults stick (InitValues' 7, CInitValues' 8), and
    // what its dialogs set comes on top: Configure's value 3 and CConfigure's
    // value 5, which, seen by CNumInputsEx, gives three inputs.
    EXPECT_EQ(dll->UserExt[7], 70.0L);
    EXPECT_EQ(dll->UserExt[8], 80.0L);
    EXPECT_EQ(dll->UserExt[3], 33.0L);
    EXPECT_EQ(dll->UserExt[5], 55.0L);
    EXPECT_EQ(dll->UserDbl[3], 33.0);
    EXPECT_EQ(dll->InputCount, 3);

    // The same library confirmed again keeps the user values it has, its
    // defaults do not come back.
    dll->UserExt[7] = 1.5L;
    dll->UserExt[8] = 2.5L;
    const auto record = Record(*dll);
    TFormHook again({[&](TModalForm& form) { QTest::mouseClick(static_cast<TDLLDlg&>(form).OKBtn, Qt::LeftButton); }});
    EXPECT_EQ(dll->EditProperties(), 1);
    EXPECT_EQ(dll->UserExt[7], 1.5L);
    EXPECT_EQ(dll->UserExt[8], 2.5L);
    EXPECT_EQ(Record(*dll), record);
}

} // namespace

// The user library component against real shared libraries built from
// tests/fakes/userdll: pin counts and names, the calls at start, step and
// stop in their order, the user values and the component's number, texts
// both ways, clamped counts and texts, the dialog, and a missing file. A
// record loads nothing: its library comes at the start or in the dialog,
// the first time after a question.
#include "SystemTestSupport.h"

#include "components/system/DLG_DLL.h"
#include "platform/Dialogs.h"
#include "platform/Registry.h"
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
    // What this user let in lies in the test's folder.
    void SetUp() override
    {
        SystemTest::SetUp();
        SetRegistryFolder(Program() + "registry");
    }
    void TearDown() override
    {
        SetRegistryFolder("");
        SystemTest::TearDown();
    }
    // The user's act at a start, every question answered with `answer`;
    // how many were asked.
    static std::size_t Start(TBTDLL& dll, Integer answer)
    {
        TModalHook hook([&](const TModalRequest&) { return TModalAnswer::Button(answer); });
        dll.PrepareRun();
        return hook.Requests().size();
    }
    std::unique_ptr<TBTDLL> Load(const char* variant)
    {
        auto dll = Make<TBTDLL>("TBTDLL");
        dll->LoadLibraryFile(Library(variant));
        return dll;
    }
    // The file dialog chooses the full library; the question lets it in.
    static TModalAnswer ChooseFullAndLetIn(const TModalRequest& request)
    {
        return request.Kind == TModalKind::FileDialog ? TModalAnswer::File(Library("FULL"))
                                                      : TModalAnswer::Button(IDYES);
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
    dll->UserExt[7] = 1.5L;
    dll->UserExt[99] = -3;
    const auto record = Record(*dll);
    auto copy = ReadBack<TBTDLL>(record, "TBTDLL");
    EXPECT_EQ(copy->FileName, Library("FULL"));
    EXPECT_EQ(copy->UserExt[5], 1.25L);
    EXPECT_EQ(copy->UserExt[99], -3.0L);
    EXPECT_EQ(copy->UserDbl[5], 1.25);
    EXPECT_EQ(copy->InputCount, 2);   // the record's, until the library is loaded
    EXPECT_EQ(copy->DataVersion, 5);
    EXPECT_EQ(Record(*copy), record);
    Start(*copy, IDYES);
    EXPECT_EQ(copy->InputCount, 3);   // CNumInputsEx answers 3 when user value 5 is set
    // The stored values stand over InitValues' and CInitValues' own.
    EXPECT_EQ(copy->UserExt[5], 1.25L);
    EXPECT_EQ(copy->UserExt[7], 1.5L);   // InitValues sets 70
    EXPECT_EQ(copy->UserExt[99], -3.0L);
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
// start loads it, and the project keeps the stored file name, so it saves
// the same.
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
        EXPECT_EQ(read->LibraryHandle, nullptr);
        EXPECT_EQ(read->InputCount, 0);
        Start(*read, IDYES);
        EXPECT_NE(read->LibraryHandle, nullptr);
        EXPECT_EQ(read->InputCount, 2);
        EXPECT_EQ(read->FileName, c.Expected);
        EXPECT_EQ(ReadBack<TBTDLL>(Record(*read), "TBTDLL")->FileName, c.Expected);
        QFile::remove(copy);
    }
}

// A record names a library: its dialog loads it only after the question,
// which names the file; No lists nothing and changes nothing, Yes is kept
// for this library's bytes on this machine, wherever the file lies, while
// other bytes under the same name are asked for again.
TEST_F(UserDllTest, ARecordsLibraryIsLoadedOnlyAfterTheQuestionAndTheAnswerYesIsKept)
{
    const AnsiString copy = Program() + "Regler.so";
    ASSERT_TRUE(QFile::copy(QtFileName(Library("FULL")), QtFileName(copy)));
    auto source = Make<TBTDLL>("TBTDLL");
    source->FileName = copy;
    source->SetInputCount(1);
    auto read = ReadBack<TBTDLL>(Record(*source), "TBTDLL");
    EXPECT_TRUE(read->LibraryPending());
    QString memo;
    const auto showAndOk = [&](Integer answer, std::size_t asked) {
        TModalHook hook([&](const TModalRequest&) { return TModalAnswer::Button(answer); });
        TFormHook forms({[&](TModalForm& form) {
            auto& dlg = static_cast<TDLLDlg&>(form);
            memo = dlg.Memo1->toPlainText();
            QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
        }});
        const Integer result = read->EditProperties();
        EXPECT_EQ(hook.Requests().size(), asked);
        for (const TModalRequest& request : hook.Requests()) {
            EXPECT_EQ(request.Details, copy);
            EXPECT_EQ(request.Flags, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
        }
        return result;
    };
    // No, when the dialog shows and again at OK.
    EXPECT_EQ(showAndOk(IDNO, 2), 2);
    EXPECT_EQ(memo, "Keine Funktionen importiert.");
    EXPECT_TRUE(read->LibraryPending());
    EXPECT_EQ(read->LibraryHandle, nullptr);
    EXPECT_EQ(read->InputCount, 1);
    // Yes when it shows: OK asks no more.
    EXPECT_EQ(showAndOk(IDYES, 1), 1);
    EXPECT_TRUE(memo.startsWith("NumInputs = 2\nNumOutputs = 2\n"));
    EXPECT_FALSE(read->LibraryPending());
    EXPECT_NE(read->LibraryHandle, nullptr);
    EXPECT_EQ(read->InputCount, 2);
    // The same bytes elsewhere are known; other bytes under the known name are not.
    source->FileName = Library("FULL");
    EXPECT_EQ(Start(*ReadBack<TBTDLL>(Record(*source), "TBTDLL"), IDNO), 0u);
    read.reset();
    ASSERT_TRUE(QFile::remove(QtFileName(copy)));
    ASSERT_TRUE(QFile::copy(QtFileName(Library("SUM")), QtFileName(copy)));
    source->FileName = copy;
    auto other = ReadBack<TBTDLL>(Record(*source), "TBTDLL");
    EXPECT_EQ(Start(*other, IDNO), 1u);
    EXPECT_EQ(other->LibraryHandle, nullptr);
    EXPECT_EQ(other->InputCount, 1);
}

TEST_F(UserDllTest, DialogListsTheExportsAndConfiguresTheUserValues)
{
    auto dll = Load("SUM");
    dll->SetNumber(3);
    std::vector<QString> memo;
    QString label;
    // Cancel keeps the module, pins and file; the chosen file shows its exports.
    TModalHook files(ChooseFullAndLetIn);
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
    TModalHook files(ChooseFullAndLetIn);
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

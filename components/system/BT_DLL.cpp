#include "components/system/BT_DLL.h"

#include "components/system/DLG_DLL.h"
#include "components/system/UserLibraryTrust.h"
#include "engine/Publics.h"
#include "platform/DeviceBytes.h"
#include "platform/Paths.h"
#include "platform/Stream.h"
#include "platform/VendorLibraries.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

const TComponentRow DllRowTable[] = {
    {.Class = RowClass<TBTDLL>("TBTDLL"),
     .TypeName = {"DLL-Import", "DLL import", "Import DLL"},
     .Designator = "DLL",
     .HelpContext = 18515,
     .HasDialog = true,
     .Inputs = {.Count = 0, .Min = 0, .Max = Integer(TBTDLL::Channels)},
     .Outputs = {.Count = 0, .Min = 0, .Max = Integer(TBTDLL::Channels)}},
};

constexpr std::size_t NameBytes = 256;
constexpr std::size_t PinNameLength = 10;

template <class F>
void Find(void* library, const char* name, F*& entry)
{
    void* found = LibraryExport(library, name);
    if (!found)
        found = LibraryExport(library, ("_" + std::string(name)).c_str());
    entry = reinterpret_cast<F*>(found);
}

Integer Clamped(unsigned char count)
{
    return std::min<Integer>(count, Integer(TBTDLL::Channels));
}

// The first characters of a name the library gave.
AnsiString ShortStringName(const unsigned char* name)
{
    return AnsiString(reinterpret_cast<const char*>(name + 1), std::min<std::size_t>(name[0], PinNameLength));
}

AnsiString TextName(const char* name)
{
    return AnsiString(name, strnlen(name, std::min(NameBytes - 1, PinNameLength)));
}

// A library a project names "X.dll" is, on this system, "libX.so" or "X.so".
// It is looked for where a data file is (beside the stored name, in the
// project folder, in Data/), as the named file first and then under those
// names; one found keeps the stored file name, in the folder where it lies,
// so the project saves the same name on every open.
AnsiString ResolveUserLibrary(const AnsiString& name)
{
    const AnsiString resolved = ResolveDataFile(name);
    if (FileExists(resolved))
        return resolved;
    const AnsiString stored = ExtractFileName(name);
    for (const std::string& linuxName : VendorLibraryNames(stored)) {
        const AnsiString found = ResolveDataFile(ExtractFilePath(name) + linuxName);
        if (FileExists(found))
            return ExtractFilePath(found) + stored;
    }
    return resolved;
}

} // namespace

void TDllExports::Bind(void* library)
{
    Find(library, "NumInputs", NumInputs);
    Find(library, "NumOutputs", NumOutputs);
    Find(library, "NumInputsEx", NumInputsEx);
    Find(library, "NumOutputsEx", NumOutputsEx);
    Find(library, "CNumInputsEx", CNumInputsEx);
    Find(library, "CNumOutputsEx", CNumOutputsEx);
    Find(library, "InputName", InputName);
    Find(library, "GetInputName", GetInputName);
    Find(library, "OutputName", OutputName);
    Find(library, "GetOutputName", GetOutputName);
    Find(library, "InitValues", InitValues);
    Find(library, "CInitValues", CInitValues);
    Find(library, "SimStart", SimStart);
    Find(library, "CSimStart", CSimStart);
    Find(library, "Calculate", Calculate);
    Find(library, "CCalculate", CCalculate);
    Find(library, "CalculateEx", CalculateEx);
    Find(library, "CCalculateEx", CCalculateEx);
    Find(library, "SimStop", SimStop);
    Find(library, "CSimStop", CSimStop);
    Find(library, "Configure", Configure);
    Find(library, "CConfigure", CConfigure);
}

bool TDllExports::Any() const
{
    static_assert(sizeof(TDllExports) == 22 * sizeof(void*));
    void* entries[22];
    std::memcpy(entries, this, sizeof entries);
    return std::any_of(std::begin(entries), std::end(entries), [](void* entry) { return entry != nullptr; });
}

TBTDLL::TBTDLL(const TComponentRow& row) : TAnalogBT(row)
{
    DataVersion = ClassDataVersion;
}

TBTDLL::~TBTDLL()
{
    FreeLibrary();
}

void TBTDLL::FreeLibrary()
{
    Exports = {};
    FreeVendorLibrary(LibraryHandle);
    LibraryHandle = nullptr;
}

void TBTDLL::CopyUserToDbl()
{
    std::copy(UserExt.begin(), UserExt.end(), UserDbl.begin());
}

void TBTDLL::CopyUserToExt()
{
    std::copy(UserDbl.begin(), UserDbl.end(), UserExt.begin());
}

template <class F>
void TBTDLL::WithUserCopies(F call)
{
    CopyUserToDbl();
    call();
    CopyUserToExt();
}

void TBTDLL::LoadLibraryFile(const AnsiString& path)
{
    LoadLibraryFile(path, ReadLibraryFiles(path));
}

void TBTDLL::LoadLibraryFile(const AnsiString& path, const TLibraryFiles& files)
{
    FreeLibrary();
    LibraryHandle = LoadLibraryFiles(files);
    FileName = path;
    Exports.Bind(LibraryHandle);
    BuildDllPins();
    if (Exports.InitValues)
        Exports.InitValues(OutputExt.data(), UserExt.data());
    if (Exports.CInitValues)
        WithUserCopies([this] { Exports.CInitValues(OutputDbl.data(), UserDbl.data()); });
}

void TBTDLL::LoadPendingLibrary()
{
    if (!libraryPending_)
        return;
    // Read once: the bytes the user lets in are the bytes loaded.
    const TLibraryFiles files = ReadLibraryFiles(FileName);
    if (!UserLibraryAllowed(files))
        return;
    libraryPending_ = false;
    const TExtArray stored = UserExt;
    LoadLibraryFile(FileName, files);
    if (pendingUserValues_)
        UserExt = stored;
    CopyUserToDbl();
    // The count and name exports see the stored user values.
    BuildDllPins();
}

void TBTDLL::BuildDllPins()
{
    SetInputCount(0);
    SetOutputCount(0);
    Integer inputs = 0;
    Integer outputs = 0;
    if (Exports.NumInputs)
        inputs = Clamped(Exports.NumInputs());
    if (Exports.NumOutputs)
        outputs = Clamped(Exports.NumOutputs());
    if (Exports.NumInputsEx)
        inputs = Clamped(Exports.NumInputsEx(UserExt.data()));
    if (Exports.NumOutputsEx)
        outputs = Clamped(Exports.NumOutputsEx(UserExt.data()));
    if (Exports.CNumInputsEx)
        inputs = Clamped(Exports.CNumInputsEx(UserDbl.data()));
    if (Exports.CNumOutputsEx)
        outputs = Clamped(Exports.CNumOutputsEx(UserDbl.data()));
    SetInputCount(inputs);
    SetOutputCount(outputs);
}

void TBTDLL::InputsCreated()
{
    for (Integer i = 0; i < InputCount; ++i) {
        if (Exports.InputName) {
            unsigned char name[NameBytes] = {};
            Exports.InputName(i, name);
            Inputs[i].Name = ShortStringName(name);
        }
        if (Exports.GetInputName) {
            char name[NameBytes] = {};
            Exports.GetInputName(i, name);
            Inputs[i].Name = TextName(name);
        }
    }
}

void TBTDLL::OutputsCreated()
{
    for (Integer i = 0; i < OutputCount; ++i) {
        TBauteilPin& pin = Outputs[OutputCount - 1 - i];
        if (Exports.OutputName) {
            unsigned char name[NameBytes] = {};
            Exports.OutputName(i, name);
            pin.Name = ShortStringName(name);
        }
        if (Exports.GetOutputName) {
            char name[NameBytes] = {};
            Exports.GetOutputName(i, name);
            pin.Name = TextName(name);
        }
    }
}

void TBTDLL::Prepare(bool texts)
{
    for (Integer i = 0; i < InputCount; ++i) {
        InputExt[i] = InputLevel(i);
        InputDbl[i] = double(InputExt[i]);
        if (texts) {
            // The library takes single bytes: a letter beyond them is '?'.
            const TDeviceBytes text = TDeviceBytes::FromText(InputString(i));
            const std::size_t n = std::min(text.Size(), TextBytes - 1);
            std::memcpy(TextBuffers[i].data(), text.Data(), n);
            TextBuffers[i][n] = '\0';
        }
    }
    UserExt[Channels - 1] = Number;
}

template <class T>
void TBTDLL::WriteOutputs(const std::array<T, Channels>& values, bool texts)
{
    for (Integer i = 0; i < OutputCount; ++i) {
        const Integer pin = OutputCount - 1 - i;
        if (texts) {
            // The library may have left a buffer without its zero.
            TextBuffers[i][TextBytes - 1] = '\0';
            SetOutputString(pin, TDeviceBytes(std::string_view(TextBuffers[i].data())).Text());
        }
        SetOutputValue(pin, values[i]);
    }
}

void TBTDLL::PrepareRun()
{
    LoadPendingLibrary();
}

void TBTDLL::ResetForStart()
{
    for (std::size_t i = 0; i < Channels; ++i)
        TextPointers[i] = TextBuffers[i].data();
    Prepare(false);
    if (Exports.SimStart) {
        Exports.SimStart(InputExt.data(), OutputExt.data(), UserExt.data());
        WriteOutputs(OutputExt, false);
    }
    if (Exports.CSimStart) {
        WithUserCopies([this] { Exports.CSimStart(InputDbl.data(), OutputDbl.data(), UserDbl.data()); });
        WriteOutputs(OutputDbl, false);
    }
}

void TBTDLL::Calculate()
{
    Prepare(true);
    if (Exports.Calculate) {
        Exports.Calculate(InputExt.data(), OutputExt.data(), UserExt.data());
        WriteOutputs(OutputExt, false);
    }
    if (Exports.CCalculate) {
        WithUserCopies([this] { Exports.CCalculate(InputDbl.data(), OutputDbl.data(), UserDbl.data()); });
        WriteOutputs(OutputDbl, false);
    }
    if (Exports.CalculateEx) {
        Exports.CalculateEx(InputExt.data(), OutputExt.data(), UserExt.data(), TextPointers.data());
        WriteOutputs(OutputExt, true);
    }
    if (Exports.CCalculateEx) {
        WithUserCopies([this] {
            Exports.CCalculateEx(InputDbl.data(), OutputDbl.data(), UserDbl.data(), TextPointers.data());
        });
        WriteOutputs(OutputDbl, true);
    }
}

void TBTDLL::SimulationStopped()
{
    Prepare(false);
    if (Exports.SimStop) {
        Exports.SimStop(InputExt.data(), OutputExt.data(), UserExt.data());
        WriteOutputs(OutputExt, false);
    }
    if (Exports.CSimStop) {
        WithUserCopies([this] { Exports.CSimStop(InputDbl.data(), OutputDbl.data(), UserDbl.data()); });
        WriteOutputs(OutputDbl, false);
    }
}

void TBTDLL::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    DrawVerticalCaption(canvas, ChangeFileExt(ExtractFileName(FileName), ""), FigureColor());
}

AnsiString TBTDLL::GetHintText()
{
    AnsiString hint = TAnalogBT::GetHintText();
    const AnsiString name = ExtractFileName(FileName);
    if (!name.empty())
        hint += "\r" + name;
    return hint;
}

Integer TBTDLL::EditProperties()
{
    TDLLDlg dlg;
    // The library's dialogs see the number as a step does; the record keeps
    // what it held unless a dialog set it.
    const TExtArray stored = UserExt;
    UserExt[Channels - 1] = Number;
    dlg.FileName = FileName;
    CopyUserToDbl();
    const TExtArray shownExt = UserExt;
    const TDblArray shownDbl = UserDbl;
    dlg.UserExt = UserExt.data();
    dlg.UserDbl = UserDbl.data();
    // A library the user does not let in counts as Cancel.
    Integer result = dlg.ShowModal();
    const TLibraryFiles files = result == mrOk ? ReadLibraryFiles(dlg.FileName) : TLibraryFiles{};
    if (result == mrOk && !UserLibraryAllowed(files))
        result = mrCancel;
    if (result == 1) {
        // Loading runs the library's InitValues and CInitValues. The same
        // library keeps the user values it had; another one keeps its own
        // defaults. What the library's dialogs set (Configure in the 80-bit
        // values, CConfigure in the doubles) comes on top of either.
        // A pending library from a record without user values has none of
        // its own yet.
        const bool sameLibrary = dlg.FileName == FileName && !(libraryPending_ && !pendingUserValues_);
        const TExtArray setExt = UserExt;
        const TDblArray setDbl = UserDbl;
        LoadLibraryFile(dlg.FileName, files);
        libraryPending_ = false;
        for (std::size_t i = 0; i < Channels; ++i) {
            if (sameLibrary || setExt[i] != shownExt[i])
                UserExt[i] = setExt[i];
            if (Exports.CConfigure && setDbl[i] != shownDbl[i])
                UserExt[i] = setDbl[i];
        }
        if (setExt[Channels - 1] == shownExt[Channels - 1] && setDbl[Channels - 1] == shownDbl[Channels - 1])
            UserExt[Channels - 1] = stored[Channels - 1];
        CopyUserToDbl();
        BuildDllPins();
    } else {
        // Cancel: what the library's dialogs set goes too.
        UserExt = stored;
        CopyUserToDbl();
    }
    return result;
}

void TBTDLL::WriteData(TStream& stream, TWriter& writer)
{
    TAnalogBT::WriteData(stream, writer);
    writer.WriteString(FileName);
    for (const long double value : UserExt)
        writer.WriteFloat(value);
}

void TBTDLL::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TAnalogBT::ReadData(stream, reader, version);
    const AnsiString name = reader.ReadString();
    // Nothing is loaded here: a project, a macro or a library file from
    // elsewhere runs no code of a library it names by being read. The
    // record's pins and user values stand until the user acts for the
    // component (PrepareRun, EditProperties).
    const bool withUserValues = DataVersion >= UserValuesVersion;
    TExtArray user = UserExt;
    if (withUserValues)
        for (long double& value : user)
            value = reader.ReadFloat();
    FreeLibrary();
    UserExt = user;
    pendingUserValues_ = withUserValues;
    FileName = name.empty() ? name : ResolveUserLibrary(name);
    libraryPending_ = !FileName.empty();
    CopyUserToDbl();
    DataVersion = ClassDataVersion;
}

TRowList DllRows()
{
    return RowList(DllRowTable);
}

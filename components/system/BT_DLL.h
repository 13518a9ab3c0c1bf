// The user library component: a shared library of the user's own gives the
// pin counts and names and computes the outputs from the inputs at the start,
// in every step and at the stop; it may keep 101 user values (stored with the
// project; element 100 is the component's number) and show a settings dialog
// of its own. Every call exists twice: with 80-bit values (long double) and,
// in the exports whose names begin with "C", with doubles. An export is found
// by its name or the name with "_" in front. All calls run on the main
// thread, in the step or a dialog; what the library does is its own affair.
#pragma once

#include "components/analog/AnalogBT.h"
#include "platform/LibraryFiles.h"

#include <array>
#include <cstdint>

// The library's entry points; an absent export is nullptr.
struct TDllExports {
    using TExt = long double*;
    using TDbl = double*;
    using TTexts = char**;

    unsigned char (*NumInputs)() = nullptr;
    unsigned char (*NumOutputs)() = nullptr;
    unsigned char (*NumInputsEx)(TExt user) = nullptr;
    unsigned char (*NumOutputsEx)(TExt user) = nullptr;
    unsigned char (*CNumInputsEx)(TDbl user) = nullptr;
    unsigned char (*CNumOutputsEx)(TDbl user) = nullptr;
    // name: a short string of 256 bytes (length byte, then the characters).
    void (*InputName)(std::int32_t channel, unsigned char* name) = nullptr;
    // name: 256 bytes for a zero-terminated text.
    void (*GetInputName)(std::int32_t channel, char* name) = nullptr;
    void (*OutputName)(std::int32_t channel, unsigned char* name) = nullptr;
    void (*GetOutputName)(std::int32_t channel, char* name) = nullptr;
    void (*InitValues)(TExt outputs, TExt user) = nullptr;
    void (*CInitValues)(TDbl outputs, TDbl user) = nullptr;
    void (*SimStart)(TExt inputs, TExt outputs, TExt user) = nullptr;
    void (*CSimStart)(TDbl inputs, TDbl outputs, TDbl user) = nullptr;
    void (*Calculate)(TExt inputs, TExt outputs, TExt user) = nullptr;
    void (*CCalculate)(TDbl inputs, TDbl outputs, TDbl user) = nullptr;
    void (*CalculateEx)(TExt inputs, TExt outputs, TExt user, TTexts texts) = nullptr;
    void (*CCalculateEx)(TDbl inputs, TDbl outputs, TDbl user, TTexts texts) = nullptr;
    void (*SimStop)(TExt inputs, TExt outputs, TExt user) = nullptr;
    void (*CSimStop)(TDbl inputs, TDbl outputs, TDbl user) = nullptr;
    void (*Configure)(TExt user) = nullptr;
    void (*CConfigure)(TDbl user) = nullptr;

    // Looks every export up in the library (none without one).
    void Bind(void* library);
    bool Any() const;
};

class TBTDLL : public TAnalogBT {
public:
    // The data's history: 5 brought the user values.
    static constexpr Integer UserValuesVersion = 5;
    static constexpr Integer ClassDataVersion = UserValuesVersion;
    static constexpr std::size_t Channels = 101;     // values 0 .. 100
    static constexpr std::size_t TextBytes = 1001;   // 1000 characters and the zero

    using TExtArray = std::array<long double, Channels>;
    using TDblArray = std::array<double, Channels>;

    explicit TBTDLL(const TComponentRow& row);
    ~TBTDLL() override;

    AnsiString FileName;
    void* LibraryHandle = nullptr;
    TDllExports Exports;
    TExtArray InputExt{}, OutputExt{}, UserExt{};
    TDblArray InputDbl{}, OutputDbl{}, UserDbl{};
    std::array<std::array<char, TextBytes>, Channels> TextBuffers{};
    std::array<char*, Channels> TextPointers{};

    // Loads the library (whether or not it loads, the path is kept), builds
    // the pins and lets the library set its first values. Only for a user's
    // act: the user lets a library in first (UserLibraryTrust.h).
    void LoadLibraryFile(const AnsiString& path);
    // The library as read (platform/LibraryFiles.h), under the name path.
    void LoadLibraryFile(const AnsiString& path, const TLibraryFiles& files);
    // The library a record named, loaded when the user acts for the
    // component (a start, its dialog): until then it keeps the record's
    // pins and user values, and nothing of the library runs.
    bool LibraryPending() const { return libraryPending_; }
    // Pin counts (at most Channels each) and names from the library.
    void BuildDllPins();
    void CopyUserToDbl();
    void CopyUserToExt();

    void Draw(TCanvas& canvas) override;
    AnsiString GetHintText() override;
    Integer EditProperties() override;
    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;
    void ResetForStart() override;
    void Calculate() override;
    void SimulationStopped() override;
    void PrepareRun() override;
    void InputsCreated() override;
    void OutputsCreated() override;

private:
    void LoadPendingLibrary();
    void FreeLibrary();
    void Prepare(bool texts);
    // Output channel i drives output pin n - 1 - i; with texts its text
    // first, from text buffer i.
    template <class T>
    void WriteOutputs(const std::array<T, Channels>& values, bool texts);
    // The user values around a call with the double arrays.
    template <class F>
    void WithUserCopies(F call);

    bool libraryPending_ = false;
    // The pending library's record held user values: they stand over the
    // library's own first values once it loads.
    bool pendingUserValues_ = false;
};

// The row of TBTDLL.
TRowList DllRows();

// Users' libraries for the user library component, built once per variant:
//   FAKE_SUM      NumInputs 2, NumOutputs 1, Calculate: output 0 = input 0 + input 1
//   FAKE_MIXED    NumInputs 3 and, only under "_" names, CNumInputsEx 4,
//                 NumOutputs 3 and _Calculate: output channel i = i + 1
//   FAKE_FULL     all 22 exports with a log of the calls, names both ways,
//                 texts through CalculateEx, the user values and Configure
//   FAKE_HUGE     counts of 255, names of 255 characters, CalculateEx that
//                 measures the texts it gets
//   FAKE_HELPED   NumInputs from the helper library libUserHelper.so it
//                 loads from beside it (FakeUserHelper.cpp), NumOutputs 1
// Every variant marks in the file ZK_USER_LIBRARY_MARKER names (when set)
// that it was loaded ("loaded;"), the full one also its InitValues: a test
// sees whether any of its code ran.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {
std::string Log;
// Not every variant of the library calls it.
[[maybe_unused]] void Note(const char* what)
{
    Log += what;
    Log += ";";
}
void Mark(const char* what)
{
    if (const char* marker = std::getenv("ZK_USER_LIBRARY_MARKER"))
        if (std::FILE* file = std::fopen(marker, "a")) {
            std::fprintf(file, "%s;", what);
            std::fclose(file);
        }
}

__attribute__((constructor)) void Loaded()
{
    Mark("loaded");
}
} // namespace

EXPORT const char* FakeLog()
{
    return Log.c_str();
}
EXPORT void FakeClearLog()
{
    Log.clear();
}

#if defined(FAKE_SUM)
EXPORT unsigned char NumInputs() { return 2; }
EXPORT unsigned char NumOutputs() { return 1; }
EXPORT void Calculate(long double* in, long double* out, long double*) { out[0] = in[0] + in[1]; }
#endif

#if defined(FAKE_HELPED)
EXPORT int FakeUserHelperInputs();
EXPORT unsigned char NumInputs() { return static_cast<unsigned char>(FakeUserHelperInputs()); }
EXPORT unsigned char NumOutputs() { return 1; }
#endif

#if defined(FAKE_MIXED)
EXPORT unsigned char NumInputs() { return 3; }
EXPORT unsigned char _CNumInputsEx(double*) { return 4; }
EXPORT unsigned char NumOutputs() { return 3; }
EXPORT void _Calculate(long double*, long double* out, long double*)
{
    for (int i = 0; i < 3; ++i)
        out[i] = i + 1;
}
#endif

#if defined(FAKE_FULL)
namespace {
// The user value 100 (the component's number) at every call.
void NoteNumber(const char* what, double number)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s(%g)", what, number);
    Note(text);
}
void ShortString(unsigned char* target, const std::string& text)
{
    target[0] = static_cast<unsigned char>(text.size());
    std::memcpy(target + 1, text.data(), text.size());
}
} // namespace
EXPORT unsigned char NumInputs() { Note("NumInputs"); return 2; }
EXPORT unsigned char NumOutputs() { Note("NumOutputs"); return 2; }
EXPORT unsigned char NumInputsEx(long double*) { Note("NumInputsEx"); return 2; }
EXPORT unsigned char NumOutputsEx(long double*) { Note("NumOutputsEx"); return 2; }
EXPORT unsigned char CNumInputsEx(double* user) { Note("CNumInputsEx"); return user[5] > 0 ? 3 : 2; }
EXPORT unsigned char CNumOutputsEx(double*) { Note("CNumOutputsEx"); return 2; }
EXPORT void InputName(int channel, unsigned char* name) { ShortString(name, "short" + std::to_string(channel)); }
EXPORT void GetInputName(int channel, char* name) { std::snprintf(name, 256, "In%d-with-a-long-name", channel); }
EXPORT void OutputName(int channel, unsigned char* name) { ShortString(name, "Out" + std::to_string(channel)); }
// Defaults of their own in user values 7 and 8.
EXPORT void InitValues(long double*, long double* user)
{
    Note("InitValues");
    Mark("InitValues");
    user[7] = 70;
}
EXPORT void CInitValues(double*, double* user) { Note("CInitValues"); user[8] = 80; }
EXPORT void SimStart(long double*, long double* out, long double* user) { NoteNumber("SimStart", double(user[100])); out[0] = 7; }
EXPORT void CSimStart(double*, double* out, double* user) { NoteNumber("CSimStart", user[100]); out[0] = 8; }
EXPORT void Calculate(long double* in, long double* out, long double* user)
{
    NoteNumber("Calculate", double(user[100]));
    out[0] = in[0];
    out[1] = in[1];
}
EXPORT void CCalculate(double*, double*, double* user)
{
    NoteNumber("CCalculate", user[100]);
    user[0] += 1;   // counts the steps, through the copies
}
EXPORT void CalculateEx(long double*, long double* out, long double* user, char** texts)
{
    NoteNumber("CalculateEx", double(user[100]));
    out[0] = 42;
    // Text buffer 0 keeps input 0's text; buffer 1 gets a text of its own.
    std::strcpy(texts[1], "from the library");
}
EXPORT void CCalculateEx(double*, double* out, double* user, char**)
{
    NoteNumber("CCalculateEx", user[100]);
    out[0] = 43;
    out[1] = 44;
}
EXPORT void SimStop(long double*, long double*, long double* user) { NoteNumber("SimStop", double(user[100])); }
EXPORT void CSimStop(double*, double*, double* user) { NoteNumber("CSimStop", user[100]); }
EXPORT void Configure(long double* user) { Note("Configure"); user[3] = 33; }
EXPORT void CConfigure(double* user) { Note("CConfigure"); user[5] = 55; }
#endif

#if defined(FAKE_HUGE)
EXPORT unsigned char NumInputs() { return 255; }
EXPORT unsigned char NumOutputs() { return 255; }
EXPORT void GetOutputName(int, char* name)
{
    std::memset(name, 'x', 255);
    name[255] = '\0';
}
EXPORT void CalculateEx(long double* in, long double* out, long double*, char** texts)
{
    out[0] = static_cast<long double>(std::strlen(texts[0]));
    out[100] = in[100];
}
#endif

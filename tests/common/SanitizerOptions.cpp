#include "SanitizerOptions.h"

// Leaks of the system libraries under Qt that LeakSanitizer would report in
// every test and fuzz binary of the sanitized builds: fontconfig keeps its
// configuration for the life of the process, the sound server's client
// library its context where a test plays a sound for real, the browser engine
// (and the device monitor it opens) state it keeps until the process ends.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libpulse.so\n"
           "leak:libQt6WebEngineCore.so\n"
           "leak:libudev.so\n"
           // The accessibility bridge under a real window system: the D-Bus
           // library keeps its connection for the life of the process.
           "leak:libdbus-1.so\n";
}

// Weak: the programs that host the browser engine bring their own
// (WebEngineSanitizerOptions.cpp), which starts with these.
extern "C" __attribute__((weak)) const char* __asan_default_options()
{
    return ZK_ASAN_DEFAULT_OPTIONS;
}

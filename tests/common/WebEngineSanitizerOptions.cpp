#include "SanitizerOptions.h"

// For the programs that host Qt's browser engine, checked with
// AddressSanitizer: when a page goes, the engine deletes one of its objects
// through a type of another size (88 bytes allocated, 24 given to the sized
// delete, under QtWebEngineCore::WebContentsAdapter's destructor), which the
// sized-delete check stops at. The check stays on in every other program.
extern "C" const char* __asan_default_options()
{
    return ZK_ASAN_DEFAULT_OPTIONS ":new_delete_type_mismatch=0";
}

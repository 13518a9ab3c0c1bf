// The maker's library "Wasco.dll" of the WASCO PCI cards: the boards it
// reports by number, each opened to a 16-bit handle, and their registers read
// and written 8, 16 or 32 bits wide. Only the entries the driver calls are
// bound; a library that lacks one of them is not used. Freed when the main
// window is destroyed, in its place of the main window's order.
#pragma once

#include "platform/SysTypes.h"
#include "platform/VendorLibraries.h"

#include <array>

// The board-info record the library fills; it begins with the board's name,
// zero-terminated.
inline constexpr Integer WascoBoardInfoSize = 336;

#define WASCO_EXPORTS(X)                                                  \
    X(wasco_getBoardInfo, Integer, (Integer board, void* info))           \
    X(wasco_openBoard, void, (Word* handle, void* info))                  \
    X(wasco_inportB, Byte, (Word handle, Integer reg))                    \
    X(wasco_inportW, Word, (Word handle, Integer reg))                    \
    X(wasco_inportD, Cardinal, (Word handle, Integer reg))                \
    X(wasco_outportB, void, (Word handle, Integer reg, Byte value))       \
    X(wasco_outportW, void, (Word handle, Integer reg, Word value))       \
    X(wasco_outportD, void, (Word handle, Integer reg, Cardinal value))

ZK_VENDOR_EXPORTS(TWascoExports, "Wasco.dll", WASCO_EXPORTS);
template <> inline constexpr std::size_t ReleasePlace<TWascoExports> = ReleaseWasco;
using TWascoLib = TVendorLibrary<TWascoExports>;

// Binds the library once; false while it is missing (the next call tries again).
bool LoadWascoDll();
inline bool WascoDllLoaded() { return TWascoLib::Loaded(); }

// The handles of the boards opened, by board number (0 is none), shared by
// every WASCO device; 0: not open. A board stays open while the program runs.
inline constexpr Integer WascoBoards = 16;
extern std::array<Word, WascoBoards> WascoBoardHandles;
// The handle of a board; 0 for one not open or outside the table.
Word WascoHandle(Integer board);

// The name of a board the library reports (its info record filled), or
// false; a name that fills the whole record ends at its last byte.
bool WascoBoardInfo(Integer board, std::array<char, WascoBoardInfoSize>& info);

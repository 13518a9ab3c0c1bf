/*
 * Wraps the vendor library's loading and board query, and holds the table of board handles that is
 * zeroed on a globals reset.
 */
#include "drivers/vendors/wasco/DLL_Wasco.h"

#include "engine/Globals.h"

std::array<Word, WascoBoards> WascoBoardHandles{};

namespace {

const bool WascoHandlesReset = AddGlobalsReset([] { WascoBoardHandles.fill(0); });

} // namespace

bool LoadWascoDll()
{
    return TWascoLib::Load();
}

Word WascoHandle(Integer board)
{
    return board >= 0 && board < WascoBoards ? WascoBoardHandles[std::size_t(board)] : 0;
}

bool WascoBoardInfo(Integer board, std::array<char, WascoBoardInfoSize>& info)
{
    info.fill(0);
    const auto result = TWascoLib::Call(&TWascoExports::wasco_getBoardInfo, board, info.data());
    info.back() = 0;
    // An empty result counts as failure, like a code other than 0.
    return result && *result == 0;
}

// What the benchmark boards share.
#pragma once

#include "engine/Platine.h"

// Frees every object of the board at once: removing objects one by one scans
// the list each time, which a board of thousands would feel (taking the last
// object off the list finds it at once).
inline void DropObjects(TPlatine& board)
{
    while (!board.Objects.empty()) {
        TBauteil* object = board.Objects.back();
        board.Objects.Detach(object);
        delete object;
    }
}

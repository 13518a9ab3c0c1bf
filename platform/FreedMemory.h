// What the allocator does with the memory a command frees. A command on a
// large board builds look-up arrays of several megabytes and frees them at
// its end; handed back to the system, the next command's arrays are faulted
// in again page by page, which on a virtual machine costs more than the
// command's own work on them. Call once, at the start of the program.
#pragma once

// Large blocks come from the heap, not from maps of their own, and the heap
// keeps up to 128 MB freed at its top for the next command.
void KeepFreedMemory();

// A closed project's board and panel are freed all at once, mostly between
// blocks still in use, where no free hands them back: the freed pages go
// back to the system now, so that a closed project costs no memory. Cheap
// (a walk over the free blocks) beside a close.
void GiveBackFreedMemory();

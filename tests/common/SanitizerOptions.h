// The AddressSanitizer options every sanitized binary starts with
// (SanitizerOptions.cpp); a program that needs more adds to them.
#pragma once

// The runtime's watch on __tls_get_addr (gcc 12) takes a block of a library's
// dynamic thread-local storage that lies 16 bytes into a page for one with
// the header of a glibc before 2.25 and reads its size from the two words in
// front of it: at the exit the leak check then scans a range of nonsense and
// its tracer crashes. Printing to PDF met it: the PDF's picture loads the
// JPEG library (through Qt's JPEG plugin), whose one thread-local variable
// got such a block in the pen plotter's print. Without the watch the leak check
// stays on: glibc takes those blocks from malloc, and the check follows them
// from the thread's block vector as it follows any heap block.
#define ZK_ASAN_DEFAULT_OPTIONS "intercept_tls_get_addr=0"

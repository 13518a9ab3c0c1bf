// Shared libraries as a stranger may shape them, built from bytes: a built
// library with its section table taken away (the loader never reads it), and
// a file whose dynamic table has no end a reader reaches soon.
#pragma once

#include <QByteArray>

#include <cstddef>

// The library's bytes with no section table: its offset, count and name
// index in the ELF header zero, as a section stripper leaves it.
QByteArray WithoutSections(QByteArray library);

// The library's bytes with its program header count moved to the first
// section header's sh_info and PN_XNUM in the ELF header, as the format
// allows for many headers: a reader takes the count from the section, the
// loader takes the header's 65,535.
QByteArray ProgramHeadersCountedInTheFirstSection(QByteArray library);

// A 64-bit shared object whose one loaded segment is the whole file and whose
// dynamic segment is a table of entries (a string table, then "needed"
// entries naming libUserHelper.so) without an end entry, and as many section
// headers, each a dynamic section over the same table. With a million
// entries and 65,000 sections it is about 20 MB.
QByteArray EndlessDynamicTable(std::size_t entries, std::size_t dynamicSections);

// A user's library as it is loaded: the bytes of its file and of every
// library it needs that the system's loader would take from outside the
// system's library folders, each read once. What the user lets in is judged
// on these bytes (their SHA-256) and these bytes are what is loaded: written
// into a folder of this process's own inside the user's runtime folder, which
// only this user may write along its whole path, laid out as the originals
// lie (so "$ORIGIN/../lib" finds its copy), and loaded from there. A file
// renamed over an original after the question changes nothing, and no place
// where the loader looks can be planted by another account: a library that
// would make the loader look where another account may write is refused,
// naming that place.
#pragma once

#include <QByteArray>

#include <string>
#include <string_view>
#include <vector>

struct TLibraryFile {
    std::string Path;     // where it was read, as a stored name
    QByteArray Bytes;
    QByteArray Digest;    // SHA-256 of the bytes, in hex
    bool Helper = false;  // needed by another file of the list
    // Found where the copy's loader would look again (a fixed folder, not
    // one beside it): loaded by its name, so its copy goes first.
    bool LoadedFirst = false;
    std::vector<std::size_t> Needs;   // the files of the list it needs
};

struct TLibraryFiles {
    std::vector<TLibraryFile> Files;
    // The place that refuses the library (a folder another account may
    // write where the loader would look or on the way there, a library it
    // cannot take from a copy, no private folder for the copies), or a file
    // beyond the bounds of what is read, with the bound; empty when none does.
    std::string Refused;
};

// What the system's loader reads of an ELF file's dynamic segment, found by
// its program headers (the libraries it needs, its search paths, its own
// name); empty for bytes that are no ELF file. The bytes come from whoever
// made the library: a file beyond the bounds of what is read, or whose
// table or texts do not end where the loader would read them, is not read
// further, and Beyond names the bound it passed or what has no end.
struct TElfDynamic {
    std::vector<std::string> Needed;
    std::string RPath, RunPath, SoName;
    bool HasRunPath = false;
    std::string Beyond;
};
TElfDynamic ElfDynamic(QByteArray bytes);

// The files a library path stands for (LibraryFileCandidates of
// platform/VendorLibraries.h, in their order), then every library one of
// them needs (its ELF "needed" entries) found as the system's loader finds it
// (RPATH, LD_LIBRARY_PATH, RUNPATH, with $ORIGIN as it leads from the copy:
// out of the copies' folder it is a fixed place) outside the system's
// library folders and libraries already loaded, and so on; each read once as
// platform/NamedFile.h reads, regular files only. Files that cannot be read
// are left out. The looks for needed libraries are bounded too.
TLibraryFiles ReadLibraryFiles(std::string_view path);

// The first library of files (not a helper) that loads, from copies of the
// bytes read, its helpers with it; nullptr when none loads or the files are
// refused. The same bytes loaded again give the library already loaded, as
// loading a file again does.
void* LoadLibraryFiles(const TLibraryFiles& files);

// The library path (LD_LIBRARY_PATH) without the entries the loader takes
// from the working folder: empty and relative ones (split at ":" and ";" as
// the loader splits it). Opening a project makes its folder the working
// folder, for the relative names users give their files; through such an
// entry every library the loader looks for later would be taken from a
// stranger's project. Entries beginning with $ORIGIN stay (the program's
// folder).
std::string FixedLibraryFolders(std::string_view list);
// At the program's start, before anything is loaded: when the library path
// holds such entries, runs the program anew (argv as it was given) with
// FixedLibraryFolders of it (without the variable when none is left): the
// loader reads the path once, at a process's start, and the programs this
// one starts inherit it.
void RestartWithFixedLibraryFolders(char** argv);

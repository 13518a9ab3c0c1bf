// A user's library as it is loaded: the bytes of its file and of the helper
// libraries it names that lie beside it, each read once. What the user lets
// in is judged on these bytes (their SHA-256) and these bytes are what is
// loaded: written into a folder of this process's own (mode 0700) and loaded
// from there, so a file renamed over the original after the question
// changes nothing, and a helper beside it is let in with it or not loaded.
#pragma once

#include <QByteArray>

#include <string>
#include <string_view>
#include <vector>

struct TLibraryFile {
    std::string Path;     // where it was read, as a stored name
    QByteArray Bytes;
    QByteArray Digest;    // SHA-256 of the bytes, in hex
    bool Helper = false;  // named by another file of the list, found beside it
};

// The files a library path stands for (LibraryFileCandidates of
// platform/VendorLibraries.h, in their order), then every library one of
// them names (an ELF "needed" entry) that lies in the same folder, and so
// on; each read once as platform/NamedFile.h reads, regular files only.
// Files that cannot be read are left out.
std::vector<TLibraryFile> ReadLibraryFiles(std::string_view path);

// The first library of files (not a helper) that loads, from copies of the
// bytes read, its helpers beside it; nullptr when none loads. The same
// bytes loaded again give the library already loaded, as loading a file
// again does.
void* LoadLibraryFiles(const std::vector<TLibraryFile>& files);

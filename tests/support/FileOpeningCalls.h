// The calls that open, create, replace or rename a file, as the compiler
// made them: each object's relocations against the functions that do (the
// system's, the C++ library's, Qt's and the program's own file stream),
// placed on the source line the object's debug lines give the call. However
// a source spells the call (a mode built from flags, an alias, a macro, a
// header's inline function), the object holds it.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

struct TFileOpeningCall {
    QString Source;   // relative to the source tree; the object's path where no line places it
    int Line = 0;     // 0: not placed
    QString Function; // as the object names it (mangled)
};

// Every such call in the objects. A call inside a header's inline function
// is placed in the innermost file of the source tree it passes through.
std::vector<TFileOpeningCall> FileOpeningCalls(const QStringList& objects, const QString& sourceTree);

// The object files listed in a file, one a line (as the build writes them).
QStringList ObjectsListedIn(const QString& listFile);

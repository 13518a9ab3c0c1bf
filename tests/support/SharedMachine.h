// A machine as another account meets it, inside a temporary folder: a shared
// temporary folder every account may write (sticky) and the user's cache
// folder, with TMPDIR and XDG_CACHE_HOME leading there and XDG_RUNTIME_DIR
// unset or at a folder another account made in the shared one. The three
// variables are put back when it goes, whatever the test met.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <optional>
#include <utility>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

class TSharedMachine {
public:
    explicit TSharedMachine(bool runtimeOfAnother)
    {
        for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR", "XDG_CACHE_HOME"})
            kept_.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        valid_ = root_.isValid() && ::chmod(QFile::encodeName(root_.path()).constData(), 0755) == 0 &&
                 QDir(root_.path()).mkpath("tmp") && QDir(root_.path()).mkpath("home/.cache") &&
                 ::chmod(QFile::encodeName(Shared()).constData(), 01777) == 0;
        qputenv("TMPDIR", QFile::encodeName(Shared()));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(Cache()));
        if (runtimeOfAnother)
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(TheirRuntime()));
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }
    ~TSharedMachine()
    {
        for (const auto& [name, value] : kept_)
            value ? qputenv(name, *value) : qunsetenv(name);
    }
    TSharedMachine(const TSharedMachine&) = delete;
    TSharedMachine& operator=(const TSharedMachine&) = delete;

    bool Valid() const { return valid_; }
    QString Shared() const { return root_.filePath("tmp"); }
    QString Cache() const { return root_.filePath("home/.cache"); }
    // The session folder XDG_RUNTIME_DIR names when it is another account's.
    QString TheirRuntime() const { return Shared() + "/theirs"; }
    // The name a runtime folder falls back to in the shared folder (Qt's).
    QString SharedRuntimeName() const
    {
        return Shared() + "/runtime-" + QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
    }

private:
    std::vector<std::pair<const char*, std::optional<QByteArray>>> kept_;
    QTemporaryDir root_;
    bool valid_ = false;
};

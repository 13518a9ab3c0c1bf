// Runs every file of the given corpus folders through one fuzz target's
// entry, so the normal build and CTest keep the corpus (and every fault
// found) passing: fuzz_replay <target> <corpus folder>... The target's
// initialisation runs first, as libFuzzer runs it.
// "fuzz_replay <target> --write-seeds <folder>" instead writes the seeds a
// target generates (its records of older file versions) into the folder.
#include "fuzz/FuzzTargets.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <target> <corpus folder>...\n", argv[0]);
        return 2;
    }
    const ZkFuzzTarget* target = nullptr;
    for (std::size_t i = 0; i < ZkFuzzTargetCount; ++i)
        if (std::strcmp(ZkFuzzTargets[i].name, argv[1]) == 0)
            target = &ZkFuzzTargets[i];
    if (!target) {
        std::fprintf(stderr, "no fuzz target %s\n", argv[1]);
        return 2;
    }
    // The target sees the corpus folders as its arguments, as under libFuzzer.
    argv[1] = argv[0];
    ++argv;
    --argc;
    if (target->initialize)
        target->initialize(&argc, &argv);
    if (argc == 3 && std::strcmp(argv[1], "--write-seeds") == 0) {
        if (!target->writeSeeds) {
            std::fprintf(stderr, "this target generates no seeds\n");
            return 1;
        }
        std::printf("%d seed files written\n", target->writeSeeds(argv[2]));
        return 0;
    }
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        const QDir dir(QString::fromLocal8Bit(argv[i]));
        if (!dir.exists()) {
            std::fprintf(stderr, "no corpus folder %s\n", argv[i]);
            return 1;
        }
        for (const QFileInfo& info : dir.entryInfoList(QDir::Files, QDir::Name)) {
            QFile file(info.filePath());
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(info.filePath()));
                return 1;
            }
            const QByteArray bytes = file.readAll();
            target->testOneInput(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                 static_cast<std::size_t>(bytes.size()));
            ++files;
        }
    }
    std::printf("%d corpus files replayed\n", files);
    return files > 0 ? 0 : 1;
}

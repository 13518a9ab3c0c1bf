// While one lives, no file this process writes grows beyond its first byte:
// a write into a regular file fails (EFBIG) as on a full disk, while the
// file can still be created and opened. The signal of a crossed limit is
// ignored for that time.
#pragma once

#include <csignal>
#include <sys/resource.h>

class TNoFileGrowth {
public:
    TNoFileGrowth()
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit none = old_;
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);
    }
    ~TNoFileGrowth()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldSignal_);
    }
    TNoFileGrowth(const TNoFileGrowth&) = delete;
    TNoFileGrowth& operator=(const TNoFileGrowth&) = delete;

private:
    rlimit old_{};
    void (*oldSignal_)(int) = SIG_DFL;
};

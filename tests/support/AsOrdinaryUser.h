// While one lives, a process running as root acts as the user "nobody", so
// file permissions hold as for an ordinary user (root may write any file);
// an ordinary user stays itself. The folders the test uses must be open to
// that user.
#pragma once

#include <sys/types.h>
#include <unistd.h>

class TAsOrdinaryUser {
public:
    TAsOrdinaryUser()
    {
        if (::geteuid() == 0)
            switched_ = ::setegid(Nobody) == 0 && ::seteuid(Nobody) == 0;
    }
    ~TAsOrdinaryUser()
    {
        if (switched_) {
            (void)::seteuid(0);
            (void)::setegid(0);
        }
    }
    TAsOrdinaryUser(const TAsOrdinaryUser&) = delete;
    TAsOrdinaryUser& operator=(const TAsOrdinaryUser&) = delete;

private:
    static constexpr uid_t Nobody = 65534;
    bool switched_ = false;
};

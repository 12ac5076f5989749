// Tests of files and folders the user may not read or write also run as
// root, whom the system lets read and write everything: while a
// PermissionsBind lives, the calling thread gives up the capabilities that
// let it pass over a file's permissions, so a mode such as 0200 or 0500
// holds for it as for any user. It takes them back at its end. For another
// user it changes nothing. Only the calling thread is bound.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace test_support {

class PermissionsBind {
public:
    PermissionsBind() {
        if (!get(before_)) return;
        __user_cap_data_struct bound[2] = {before_[0], before_[1]};
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            bound[cap / 32].effective &= ~(1u << (cap % 32));
        changed_ = set(bound);
    }
    ~PermissionsBind() {
        if (changed_) set(before_);
    }
    PermissionsBind(const PermissionsBind&) = delete;
    PermissionsBind& operator=(const PermissionsBind&) = delete;

private:
    static bool get(__user_cap_data_struct* data) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capget, &header, data) == 0;
    }
    static bool set(__user_cap_data_struct* data) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capset, &header, data) == 0;
    }

    __user_cap_data_struct before_[2]{};
    bool changed_ = false;
};

}  // namespace test_support

/*
 * Applies the render helper's restrictions. enter sets the address-space, CPU and core limits,
 * then on Linux tries a private user and network namespace and a seccomp filter, and reports each
 * outcome in State. grantCpuSeconds later moves the CPU soft limit forward for each document,
 * never past the hard limit that enter set.
 */
#include "pdf_render/sandbox.h"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#if defined(__linux__)
#include <linux/audit.h>
#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#endif

namespace sandbox {
namespace {

bool setLimit(int resource, rlim_t soft, rlim_t hard) {
    const rlimit limit{soft, hard};
    return setrlimit(resource, &limit) == 0;
}

#if defined(__linux__)
// Namespaces are often refused (containers, hardened kernels); the socket filter stands alone then.
bool enterNetworkNamespace() {
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
        return false;
    // The new user namespace grants every capability inside it; none is needed.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    // Empty capability sets drop every capability the new user namespace gave.
    syscall(SYS_capset, &header, data);
    return true;
}

#if defined(__x86_64__)
constexpr std::uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t kArch = AUDIT_ARCH_AARCH64;
#else
// On other architectures no filter is built, and installSocketFilter reports false.
constexpr std::uint32_t kArch = 0;
#endif

#ifndef SECCOMP_RET_KILL_PROCESS
#define SECCOMP_RET_KILL_PROCESS SECCOMP_RET_KILL
#endif

bool installSocketFilter() {
    if (kArch == 0)
        return false;
    // Trace: a call from a foreign architecture kills the process. On x86_64, an x32 number (at or
    // above 0x40000000) jumps two ahead to the EACCES return. socket() jumps one ahead to the same
    // return, and every other call is allowed.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
        // Calls through another architecture's table could reach socket() under another number.
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
#if defined(__x86_64__)
        // The x32 numbers share this architecture tag.
        BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 0x40000000u, 2, 0),
#else
        BPF_JUMP(BPF_JMP | BPF_JA, 0, 0, 0),
#endif
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_socket, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EACCES & SECCOMP_RET_DATA)),
    };
    const sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    // PR_SET_NO_NEW_PRIVS must be set before an unprivileged process may install a filter.
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}
#endif

} // namespace

State enter(const Limits& limits) {
    State state;
#if defined(__linux__)
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() == 1)
        _exit(1); // the editor went away before the signal was set
#endif
    const rlim_t cpu = rlim_t(limits.cpuSecondsTotal);
    // Each hard limit is set here, and grantCpuSeconds only moves the CPU soft limit below it. &&
    // stops at the first failure, so the limits after it stay unset.
    state.limits = setLimit(RLIMIT_AS, rlim_t(limits.addressSpaceBytes), rlim_t(limits.addressSpaceBytes)) &&
                   setLimit(RLIMIT_CPU, cpu, cpu) && setLimit(RLIMIT_CORE, 0, 0);
#if defined(__linux__)
    state.networkNamespace = enterNetworkNamespace();
    state.socketFilter = installSocketFilter();
#endif
    return state;
}

bool grantCpuSeconds(int seconds) {
    rlimit limit{};
    rusage usage{};
    if (getrlimit(RLIMIT_CPU, &limit) != 0 || getrusage(RUSAGE_SELF, &usage) != 0)
        return false;
    // Microseconds are ignored and one second is added, which rounds the used time up. Example:
    // 100 s used plus 30 granted gives a soft limit of 131. With a hard limit of 600, 575 s used
    // gives 606, and the call returns false.
    const rlim_t used = rlim_t(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + 1);
    const rlim_t soft = used + rlim_t(seconds);
    if (limit.rlim_max != RLIM_INFINITY && soft > limit.rlim_max)
        return false;
    return setLimit(RLIMIT_CPU, soft, limit.rlim_max);
}

} // namespace sandbox

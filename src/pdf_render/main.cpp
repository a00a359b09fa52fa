// zarnmap-pdf-render: draws the pages of one attached PDF at a time for the editor, which talks to
// it over stdin and stdout. Attached documents come from anywhere and the PDF library gets no
// security updates, so it runs here, limited, where a crash or a hang costs only this process.
#include "pdf_render/render_server.h"
#include "pdf_render/sandbox.h"

#include <QCoreApplication>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

extern char** environ;

namespace {

// Enough for a large document held twice while it is read, the library's working memory and a
// page picture at the largest size the editor asks for.
constexpr std::int64_t kAddressSpaceBytes = std::int64_t(2) << 30;
constexpr int kCpuSecondsTotal = 600;
// The most an unprivileged process may ask for by default.
constexpr int kPipeBytes = 1 << 20;

bool hasArgument(int argc, char** argv, const char* name) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return true;
    return false;
}

const char* socketOutcome(int family) {
    const int fd = ::socket(family, SOCK_STREAM, 0);
    if (fd < 0)
        return "refused";
    ::close(fd);
    return "open";
}

// What the sandbox holds, one "name=value" per line, for the tests.
int printSandbox(const sandbox::State& state) {
    rlimit addressSpace{}, cpu{}, core{};
    getrlimit(RLIMIT_AS, &addressSpace);
    getrlimit(RLIMIT_CPU, &cpu);
    getrlimit(RLIMIT_CORE, &core);
    std::printf("limits=%d\nnetwork-namespace=%d\nsocket-filter=%d\n", int(state.limits),
                int(state.networkNamespace), int(state.socketFilter));
    std::printf("inet-socket=%s\ninet6-socket=%s\nunix-socket=%s\n", socketOutcome(AF_INET),
                socketOutcome(AF_INET6), socketOutcome(AF_UNIX));
    std::printf("address-space=%lld\ncpu=%lld\ncore=%lld\n", (long long)addressSpace.rlim_max,
                (long long)cpu.rlim_max, (long long)core.rlim_max);
    for (char** variable = environ; *variable; ++variable) {
        const char* equals = std::strchr(*variable, '=');
        std::printf("environment=%.*s\n", int(equals ? equals - *variable : std::strlen(*variable)),
                    *variable);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // One page after another needs the same memory again: kept rather than handed back to the
    // system after each page and faulted in afresh for the next.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
    const sandbox::State state =
        sandbox::enter({.addressSpaceBytes = kAddressSpaceBytes, .cpuSecondsTotal = kCpuSecondsTotal});
    if (hasArgument(argc, argv, "--check-sandbox"))
        return printSandbox(state);
    // Without its limits or with the network in reach, better no preview than an open renderer.
    if (!state.limits || !(state.networkNamespace || state.socketFilter))
        return 4;
    // A closed pipe is an error from write(), not a signal.
    std::signal(SIGPIPE, SIG_IGN);
    // A page picture then crosses in one or two writes instead of a dozen turns of both processes.
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO})
        fcntl(fd, F_SETPIPE_SZ, kPipeBytes);
    QCoreApplication app(argc, argv);
    // Only the editor's tests start the helper with this; it lets a document ask for a crash or a hang.
    RenderServer server(STDIN_FILENO, STDOUT_FILENO, hasArgument(argc, argv, "--simulate-faults"));
    return server.run();
}

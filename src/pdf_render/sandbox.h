#pragma once

#include <cstdint>

// What the render helper gives up before it reads a byte of a document: memory and CPU beyond its
// limits, the network, core dumps (they would hold the document) and its parent (it dies with it).
namespace sandbox {

struct Limits {
    std::int64_t addressSpaceBytes = 0;
    // CPU seconds for the whole life of the process; each document gets its own share below this.
    int cpuSecondsTotal = 0;
};

struct State {
    bool limits = false;
    // A network namespace of its own: no interface but a loopback that is down.
    bool networkNamespace = false;
    // A seccomp filter that refuses to create sockets of any kind.
    bool socketFilter = false;
};

// Must run first in main, while the process has a single thread.
State enter(const Limits& limits);

// Lets the next document use `seconds` more CPU time; false when the process has too little left
// under its total, and should be replaced by a fresh one.
bool grantCpuSeconds(int seconds);

} // namespace sandbox

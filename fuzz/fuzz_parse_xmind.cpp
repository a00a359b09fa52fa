// The reader of XMind archives; see interchange_fuzz_check.h.
#include "interchange_fuzz_check.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    return initializeInterchangeFuzzing(argc, argv);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    checkInterchangeImport(data, size, "fuzz.xmind");
    return 0;
}

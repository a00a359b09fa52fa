/*
 * Hands the command-line arguments to runZarnMap and returns its exit status.
 */
#include "app/app.h"

int main(int argc, char** argv) {
    return runZarnMap(argc, argv);
}

/*
 * Hands each fuzz input to a newly created form reader through the shared fuzz driver.
 */
#include "formlibs/frame/FormReader.h"
#include "tests/support/FuzzDriver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzFormReader(CreateFormReader(), data, size);
}

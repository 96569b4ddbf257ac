// SPDX-License-Identifier: MIT
#include "engine/LookFiles.h"
#include "fuzz/FuzzInput.h"

// A person's look file as `looks add` and `render --lut` read it: .cube text,
// a Hald image or a lookup image, then sampled.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace brimlux;
    auto table = engine::readLook(fuzz::bytesOf(data, size), "fuzz-look");
    if (!table.ok()) return 0;
    auto cube = imaging::CubeData::fromData(table->dimension, table->data);
    if (!cube.ok()) __builtin_trap();  // every table read is one the renderer takes
    for (float v : {0.f, 0.37f, 1.f}) (void)cube.value()->sample(v, 1.f - v, v * 0.5f);
    return 0;
}

// SPDX-License-Identifier: MIT
// Decodes one photo the way the editor's full-size request does and prints its
// size: timed as a whole process beside a format's own command-line decoder
// (for camera raw files, LibRaw's dcraw_emu with the same settings).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/imaging/codec/ImageFile.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: brimlux-decode-once PHOTO [SCALE]\n");
        return 2;
    }
    brimlux::imaging::DecodeOptions options;
    if (argc == 3) options.scaleDenominator = std::atoi(argv[2]);
    auto decoded = brimlux::imaging::decodeImageFile(argv[1], options);
    if (!decoded) {
        std::fprintf(stderr, "%s\n", decoded.error().c_str());
        return 1;
    }
    std::printf("%d x %d\n", decoded->bitmap->width(), decoded->bitmap->height());
    return 0;
}

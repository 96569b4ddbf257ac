// SPDX-License-Identifier: MIT
// brimlux-assetgen: makes the shipped lookup images and dust textures from
// their recipes, reports on them, and shows them on a photo.
#include <cstdio>
#include <string>

#include "tools/assetgen/Commands.h"

namespace {

// Printed through fputs or as a %s argument, so the text is not read as a format string. The
// command names here are matched by hand with the comparisons in main.
constexpr const char* kUsage =
    "usage: brimlux-assetgen COMMAND [--option value ...]\n"
    "  luts    --looks assets/looks --out assets/luts [--only L1,L2]   lookup images from recipes\n"
    "  dust    --out assets/dust [--only D1]                           dust textures\n"
    "  report  --luts assets/luts | --looks assets/looks [--closest 12] [--skin L7] [--photos DIR]\n"
    "          per-look statistics, closest pairs (grid and wallpaper photographs), one look's\n"
    "          answers to the skin tones\n"
    "  classic --looks assets/classic --out assets                     classic strips, colorLUT-2, dust\n"
    "  preview --photo IN.jpg --out sheet.png [--luts DIR] [--looks DIR] [--tile 300] [--columns 6]\n"
    "  chart   --out chart.png                                         skin tones, grey ramp, hue sweeps\n";

}  // namespace

// Exit status is 2 for a usage error or a caught exception; otherwise it is whatever the chosen
// command returns.
int main(int argc, char** argv) {
    using namespace brimlux::assetgen;
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string command = argv[1];
    CommandOptions options;
    for (int i = 2; i < argc; ++i) {
        const std::string key = argv[i];
        // rfind with position 0 can match only at the start, so this is a prefix test. A last
        // option with no value is refused here too, which keeps argv[++i] below in range.
        if (key.rfind("--", 0) != 0 || i + 1 >= argc) {
            std::fprintf(stderr, "brimlux-assetgen: expected '--option value', got '%s'\n%s", key.c_str(), kUsage);
            return 2;
        }
        // "--tile 300" is stored as "tile" with "300". The extra increment steps over the value,
        // which is taken unchecked even if it starts with dashes.
        options[key.substr(2)] = argv[++i];
    }
    try {
        if (command == "luts") return runLutsCommand(options);
        if (command == "dust") return runDustCommand(options);
        if (command == "report") return runReportCommand(options);
        if (command == "preview") return runPreviewCommand(options);
        if (command == "chart") return runChartCommand(options);
        if (command == "classic") return runClassicCommand(options);
    } catch (const std::exception& e) {  // a malformed number in an option
        std::fprintf(stderr, "brimlux-assetgen: %s\n", e.what());
        return 2;
    }
    // Reached only when no name matched, and after the options have parsed, so a malformed option
    // is reported before an unknown command.
    std::fprintf(stderr, "brimlux-assetgen: unknown command '%s'\n%s", command.c_str(), kUsage);
    return 2;
}

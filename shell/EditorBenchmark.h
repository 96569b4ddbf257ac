// SPDX-License-Identifier: MIT
#pragma once

namespace brimlux {

class MainWindow;

/// Times the editor as a person uses it, on the newest photo of the library:
/// ten openings from the grid (to the photo on screen, then the strip), 200
/// look changes, the strength slider dragged end to end, dust changes,
/// changes to looks prepared and not prepared, an export, and the memory it
/// all leaves behind. Prints the figures and quits.
void runEditorBenchmark(MainWindow& window);

}  // namespace brimlux

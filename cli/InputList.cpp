// SPDX-License-Identifier: MIT
#include "cli/InputList.h"

#include "platform/imaging/codec/AtomicFile.h"

namespace brimlux::cli {

// Loads the list whole, up to 1 GiB, and cuts it at one separator chosen for all of it: a single
// NUL anywhere means newlines are part of the names.
Result<std::vector<std::string>> readInputList(const std::string& path) {
    using R = Result<std::vector<std::string>>;
    auto content = imaging::readWholeFile(path == "-" ? "/dev/stdin" : path, size_t(1) << 30, imaging::Readable::filesAndPipes);
    if (!content) return R::failure(content.error());
    const std::string& text = *content;
    const char separator = text.find('\0') != std::string::npos ? '\0' : '\n';
    std::vector<std::string> names;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        // "a\n\nb" gives a and b: at the second newline end equals start.
        if (end > start) names.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

}  // namespace brimlux::cli

// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cstdio>

#include "cli/ArgumentParser.h"
#include "cli/Commands.h"
#include "engine/FilterType.h"
#include "engine/LookStore.h"
#include "platform/imaging/text/DisplayText.h"

namespace brimlux::cli {

// Prints the table behind `brimlux-cli filters` and joins the filter names into one line for error
// messages. Both walk engine::allFilters(), so names and order agree between them. The command
// settles a wrong command line and --help before it asks the look store for anything, then prints
// the built-in filters and after them the personal looks, in one table with a shared name width.
std::string filterNameList() {
    std::string names;
    for (engine::FilterType f : engine::allFilters()) names += (names.empty() ? "" : " ") + engine::displayName(f);
    return names;
}

int filtersCommand(const std::vector<std::string>& args) {
    ArgumentParser parser({{"help", 'h', false}});
    if (!parser.parse(args) || !parser.positional().empty()) {
        // A stray operand parses without an error, so an empty error text here means that case.
        std::fprintf(stderr, "brimlux-cli filters: %s\nTry 'brimlux-cli filters --help'.\n",
                     parser.error().empty() ? "takes no arguments" : imaging::escapeForTerminal(parser.error()).c_str());
        return kUsageError;
    }
    if (parser.has("help")) {
        std::fputs(
            "Usage: brimlux-cli filters\n\n"
            "Lists the filters in the order the app shows them: position, name,\n"
            "category (in English) and case name (give either name to 'render --filter';\n"
            "a case name that is also a shown name needs 'case:', as in case:L5),\n"
            "then the looks added with 'brimlux-cli looks add' under the category\n"
            "Yours (give their names to 'render --filter' as they are listed).\n",
            stdout);
        return kSuccess;
    }
    // Taken once, so the width is measured on the same looks that are printed below.
    const std::vector<engine::PersonalLook> yours = engine::LookStore::standard().list();
    // The name column fits the longest name, so a person's long names keep the columns straight.
    int width = 5;
    for (const engine::PersonalLook& look : yours) width = std::max(width, int(look.name.size()));
    std::printf("%-4s %-*s %-10s %s\n", "#", width, "NAME", "CATEGORY", "CASE");
    int position = 0;
    for (engine::FilterType f : engine::allFilters())
        std::printf("%-4d %-*s %-10s %s\n", ++position, width, engine::displayName(f).c_str(),
                    engine::categoryName(engine::category(f)), engine::lutImageName(f).c_str());
    // The position counter is not reset: after 20 built-in filters the first look would be number
    // 21.
    for (const engine::PersonalLook& look : yours)
        std::printf("%-4d %-*s %-10s %s\n", ++position, width, look.name.c_str(), "Yours", "-");
    return kSuccess;
}

}  // namespace brimlux::cli

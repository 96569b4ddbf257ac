// SPDX-License-Identifier: MIT
#include <cstdio>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "engine/LookFiles.h"
#include "engine/LookStore.h"
#include "platform/imaging/text/DisplayText.h"

namespace brimlux::cli {
namespace {

// Adds, lists and removes personal looks in the standard LookStore, with the first operand
// choosing the action. Mistakes on the command line end in a usage error before the store is
// changed, while failures from the store or a file are reported on stderr and give exit status 1.
// Names and confirmations go to stdout, so the output of `looks list` holds nothing but names.
constexpr const char* kHelp = R"(Usage: brimlux-cli looks add FILE... [--name NAME]
       brimlux-cli looks list
       brimlux-cli looks remove NAME

Your own looks: copies of .cube files, Hald images and 512 x 512 lookup images
(PNG), kept in the application's data folder. They follow the built-in looks
under "Yours" in the app and in 'brimlux-cli filters', and render with
'brimlux-cli render --filter NAME'.

  add FILE...    checks each file and keeps a copy of it, named after the file
                 without its extension, or NAME (for one FILE); the file itself
                 is only read
  list           the names of your looks, one a line
  remove NAME    removes your look NAME

Options:
  -n, --name NAME   the name of the look added (not one of a built-in look)
  -h, --help        show this help

Exit status: 0 when everything was done; 1 when a file was refused or no look
has the name given (each reported; the other files are still added); 2 for a
wrong command line.
)";

}  // namespace

// Checks what concerns all actions first; each action's branch then checks its own operands and
// returns, so the last line is reached only with an unknown action.
int looksCommand(const std::vector<std::string>& args) {
    ArgumentParser parser({{"name", 'n'}, {"help", 'h', false}});
    auto usage = [](const std::string& message) { return usageError("looks", message); };
    // A value here is the exit status to end with; without one the command goes on.
    if (auto done = parseCommandLine(parser, args, "looks", kHelp)) return *done;
    const auto& words = parser.positional();
    if (words.empty()) return usage("say what to do: add, list or remove");
    const std::string& action = words[0];
    // The check above guarantees a first word, so begin() + 1 is valid. `add a.cube b.cube` leaves
    // the two files as operands.
    const std::vector<std::string> operands(words.begin() + 1, words.end());
    const auto name = parser.value("name");
    if (name && action != "add") return usage("--name is for 'looks add'");
    const engine::LookStore store = engine::LookStore::standard();

    if (action == "list") {
        if (!operands.empty()) return usage("'looks list' takes no arguments");
        for (const engine::PersonalLook& look : store.list()) std::printf("%s\n", look.name.c_str());
        return kSuccess;
    }
    if (action == "remove") {
        if (operands.size() != 1) return usage("'looks remove' takes one NAME");
        if (Status removed = store.remove(operands[0]); !removed) {
            std::fprintf(stderr, "brimlux-cli looks: %s; see 'brimlux-cli looks list'\n",
                         imaging::escapeForTerminal(removed.error()).c_str());
            return kSomeFailed;
        }
        return kSuccess;
    }
    if (action == "add") {
        if (operands.empty()) return usage("'looks add' needs a FILE");
        if (name && operands.size() > 1) return usage("--name names one look; give one FILE with it");
        // One refused file does not stop the rest: with three files and the second refused, two
        // are added and the exit status is 1.
        int failures = 0;
        for (const std::string& file : operands) {
            auto added = engine::addLook(store, file, name);
            if (!added) {
                ++failures;
                std::fprintf(stderr, "brimlux-cli looks: %s\n", imaging::escapeForTerminal(added.error()).c_str());
                continue;
            }
            std::printf("added %s\n", added->name.c_str());
        }
        return failures ? kSomeFailed : kSuccess;
    }
    return usage("unknown action '" + action + "'; use add, list or remove");
}

}  // namespace brimlux::cli

// A command-line front to the host's library module, for tests that need
// several processes on one library. The library home comes from
// VELLICOR_LIBRARY_HOME as in the editor.
//
//   library_tool edit '<request JSON>' [--when-released]
//       Applies one edit and prints "ok" or the failure text (exit status 0 or
//       1). With --when-released it first waits until its standard input
//       closes, so that a test can start several edits at one moment.
//   library_tool hold-lock
//       Takes the library's lock, prints "locked" and holds the lock until its
//       standard input closes.

#include <cstdio>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "library/library_edit.hpp"
#include "library/library_home.hpp"
#include "library/library_lock.hpp"

using namespace vellicor;

namespace {

void wait_for_end_of_input() {
    char buffer[256];
    while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
    }
}

std::optional<std::string> optional_text(const nlohmann::json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end() || found->is_null()) return std::nullopt;
    return found->get<std::string>();
}

int edit(const std::string& body, bool when_released) {
    auto object = nlohmann::json::parse(body);
    LibraryEditRequest request;
    request.action = object.at("action").get<std::string>();
    request.path = object.at("path").get<std::string>();
    request.destination = optional_text(object, "destination");
    request.contents = optional_text(object, "contents");
    request.skip_existing = object.value("skipExisting", false);
    if (when_released) wait_for_end_of_input();
    auto outcome = library_edit(request);
    std::cout << (outcome ? std::string("ok") : outcome.error()) << std::endl;
    return outcome ? 0 : 1;
}

int hold_lock() {
    auto library = open_library_folder();
    if (!library) {
        std::cout << library.error() << std::endl;
        return 1;
    }
    auto lock = lock_library(*library);
    if (!lock) {
        std::cout << lock.error() << std::endl;
        return 1;
    }
    std::cout << "locked" << std::endl;
    wait_for_end_of_input();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string verb = argc > 1 ? argv[1] : "";
    if (verb == "edit" && (argc == 3 || argc == 4)) {
        const bool when_released = argc == 4 && std::string(argv[3]) == "--when-released";
        return edit(argv[2], when_released);
    }
    if (verb == "hold-lock" && argc == 2) return hold_lock();
    std::cerr << "usage: library_tool edit '<request JSON>' [--when-released] | library_tool hold-lock\n";
    return 2;
}

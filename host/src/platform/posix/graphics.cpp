#include "platform/graphics.hpp"

#include <dirent.h>
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace vellicor::platform {

namespace {

// Mesa's reading of a yes/no variable: "1", "true", "yes" and "y" (any case) mean yes.
bool means_yes(const char* value) {
    if (value == nullptr) return false;
    for (const char* yes : {"1", "true", "yes", "y"}) {
        if (strcasecmp(value, yes) == 0) return true;
    }
    return false;
}

// A graphics processor that OpenGL can draw with shows up as /dev/dri/renderD<n>.
bool has_render_node() {
    DIR* folder = opendir("/dev/dri");
    if (folder == nullptr) return false;
    bool found = false;
    while (dirent* entry = readdir(folder)) {
        if (std::string_view(entry->d_name).starts_with("renderD")) {
            found = true;
            break;
        }
    }
    closedir(folder);
    return found;
}

}  // namespace

bool opengl_is_software(const char* always_software, bool render_node) {
    return means_yes(always_software) || !render_node;
}

bool opengl_is_software() { return opengl_is_software(std::getenv("LIBGL_ALWAYS_SOFTWARE"), has_render_node()); }

}  // namespace vellicor::platform

#include "platform/folders.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace vellicor::platform {

std::optional<std::string> environment_variable(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

std::optional<std::string> profile_folder() {
    if (auto home = environment_variable("HOME"); home && !home->empty()) return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return std::nullopt;
    if (!found->pw_dir || found->pw_dir[0] == '\0') return std::nullopt;
    return std::string(found->pw_dir);
}

std::optional<std::string> local_data_folder() {
    if (auto data = environment_variable("XDG_DATA_HOME"); data && !data->empty() && (*data)[0] == '/') return data;
    auto profile = profile_folder();
    if (!profile) return std::nullopt;
    return *profile + "/.local/share";
}

}  // namespace vellicor::platform

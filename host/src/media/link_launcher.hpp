// The seam through which an allowed link leaves the host.
#pragma once

#include <string>

#include "main/result.hpp"

namespace vellicor {

class LinkLauncher {
public:
    virtual ~LinkLauncher() = default;
    // Hands one URL (http, https, mailto or file) to the program that the
    // desktop has chosen for it. Fails with the system's description.
    virtual Status open(const std::string& uri) = 0;
};

}  // namespace vellicor

// Hints to the system about how large buffers are used.
#pragma once

#include <cstddef>

namespace vellicor::platform {

// Asks for huge pages behind a large buffer that is about to be filled, so
// that first use faults once per huge page instead of once per page. Small
// buffers and systems without the feature are left alone.
void advise_huge_pages(void* data, std::size_t size);

}  // namespace vellicor::platform

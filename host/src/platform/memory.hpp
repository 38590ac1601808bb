// Hints to the system about how large buffers are used.
#pragma once

#include <cstddef>

namespace vellicor::platform {

// Asks for huge pages behind a large buffer that is about to be filled, so
// that first use faults once per huge page instead of once per page. Small
// buffers and systems without the feature are left alone.
void advise_huge_pages(void* data, std::size_t size);

// Gives the memory of the pages wholly inside a buffer's range back to the
// system; what they held is not read again (it reads as zeros after). The
// buffer stays allocated and is freed as usual. Answers how far from `data`
// the pages given back reach (0 when none were), where the next range
// given back then starts on a page.
std::size_t release_pages(void* data, std::size_t size);

}  // namespace vellicor::platform

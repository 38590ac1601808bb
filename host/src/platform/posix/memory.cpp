#include "platform/memory.hpp"

#include <sys/mman.h>

#include <unistd.h>

#include <cstdint>

namespace vellicor::platform {

namespace {

// The part of [data, data + size) made of whole units of `unit` bytes (a
// power of two), as [first, last); empty when last <= first.
struct InnerRange {
    std::uintptr_t first;
    std::uintptr_t last;
};

InnerRange inner_range(void* data, std::size_t size, std::uintptr_t unit) {
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    return {(begin + unit - 1) & ~(unit - 1), (begin + size) & ~(unit - 1)};
}

}  // namespace

void advise_huge_pages(void* data, std::size_t size) {
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    if (size < 2 * kHugePage) return;
    const auto [first, last] = inner_range(data, size, kHugePage);
    if (last > first) (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

std::size_t release_pages(void* data, std::size_t size) {
    static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto [first, last] = inner_range(data, size, page);
    if (last <= first || ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED) != 0) return 0;
    return last - reinterpret_cast<std::uintptr_t>(data);
}

}  // namespace vellicor::platform

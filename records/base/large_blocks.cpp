#include "records/base/large_blocks.h"

#include <cstdint>

#include <sys/mman.h>

namespace stampora::records {

void preferHugePages(const void* data, std::size_t bytes)
{
    // Only whole huge pages inside the block can be given; a smaller block
    // has none.
    constexpr std::uintptr_t huge = std::uintptr_t{2} << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + huge - 1) & ~(huge - 1);
    const std::uintptr_t last = (begin + bytes) & ~(huge - 1);
    if (data == nullptr || first >= last)
        return;
    // EINVAL where the kernel has no transparent huge pages: then the
    // block keeps its small pages, which is all this could change.
    ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

} // namespace stampora::records

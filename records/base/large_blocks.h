#pragma once

// The few blocks of tens of MiB that reading a folder and making its
// timesheet fill once each: a file's bytes, the stamps, the events, the
// rows. Filled page by page, every 4 KiB page costs a fault of its own, and
// on a virtual machine a fault can cost ten microseconds; where the kernel
// gives transparent huge pages on request, one fault brings 2 MiB.
#include <cstddef>
#include <vector>

namespace stampora::records {

// Asks the kernel for huge pages behind [data, data + bytes), for the
// pages not yet touched. Only advice: where the kernel has none to give,
// the block works as it is, so nothing is reported.
void preferHugePages(const void* data, std::size_t bytes);

// Reserves room for `count` elements that are about to be filled, on huge
// pages where the kernel gives them.
template <class T>
void reserveLarge(std::vector<T>& values, std::size_t count)
{
    values.reserve(count);
    preferHugePages(values.data(), values.capacity() * sizeof(T));
}

} // namespace stampora::records

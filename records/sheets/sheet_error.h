#pragma once

#include <stdexcept>

namespace stampora::records {

// A workbook that could not be written; what() names the file and says why.
class SheetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace stampora::records

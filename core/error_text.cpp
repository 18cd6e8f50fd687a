/*
 * Turns an errno into its generic-category message text.
 */
#include "core/error_text.h"

#include <system_error>

namespace stampora {

std::string errorText(int error)
{
    return std::error_code(error, std::generic_category()).message();
}

} // namespace stampora

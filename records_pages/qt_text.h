#pragma once

// The library's texts are UTF-8 in std::string and std::string_view; the
// widgets take QString.
#include <QString>

#include <string_view>

inline QString text(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

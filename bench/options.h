#pragma once

// What every benchmark program needs around its measurement: stopping with a
// message, its "--name value" options, and a scratch folder of its own.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include <stdlib.h>

namespace stampora::bench {

// The program's name in its messages; each benchmark sets it first.
inline const char* programName = "stampora_bench";

[[noreturn]] inline void die(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "%s: %s: %s\n", programName, what, detail.c_str());
    std::exit(1);
}

// Reads "--name value" pairs: a name in `numbers` takes a positive number,
// --dir a folder.
inline void readOptions(int argc, char** argv,
                        std::initializer_list<std::pair<std::string_view, int*>> numbers,
                        std::filesystem::path& dir)
{
    for (int i = 1; i < argc; i += 2) {
        const std::string_view name = argv[i];
        if (i + 1 >= argc)
            die("option without a value", std::string(name));
        const char* value = argv[i + 1];
        if (name == "--dir") {
            dir = value;
            continue;
        }
        bool known = false;
        for (const auto& [option, target] : numbers) {
            if (name != option)
                continue;
            *target = std::atoi(value);
            if (*target <= 0)
                die("not a positive number", std::string(name) + " " + value);
            known = true;
        }
        if (!known)
            die("unknown option", std::string(name));
    }
}

// A fresh folder inside `parent`, for the benchmark's files.
inline std::filesystem::path scratchFolder(const std::filesystem::path& parent)
{
    std::string pattern = (parent / "stampora-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        die("cannot make a scratch folder", pattern + ": " + std::strerror(errno));
    return std::filesystem::canonical(pattern);
}

} // namespace stampora::bench

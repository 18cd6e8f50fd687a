#pragma once

// stampora-records run as a user runs it, on a folder of records and an
// output folder of a fresh temporary directory per test; the program's
// working folder is that directory unless a test says otherwise.
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace stampora::testing {

inline const std::string recordsProgram = STAMPORA_RECORDS_PROGRAM;

class RecordsProgramTest : public ::testing::Test {
protected:
    TempDir dir;
    std::filesystem::path records = dir / "records";
    std::filesystem::path out = dir / "out";

    void SetUp() override
    {
        std::filesystem::create_directory(records);
        std::filesystem::create_directory(out);
    }

    ProgramResult run(std::vector<std::string> args, RunOptions options = {}) const
    {
        args.insert(args.begin(), recordsProgram);
        if (options.folder.empty())
            options.folder = dir.path();
        return runProgram(args, options);
    }
};

} // namespace stampora::testing

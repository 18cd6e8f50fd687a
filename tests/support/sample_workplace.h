#pragma once

// A small workplace's month as a clock leaves it, for the window's tests and
// its screenshot: a few employees on weekdays, a night shift, a forgotten
// clock-out and a lone coming back; then, on request, the faults a check
// must find: a torn last line in .dat and a record .bak lacks.
#include "tests/support/record_files.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace stampora::testing {

inline std::string stampAt(int year, int month, int day, int hour, int minute)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d", year, month, day, hour, minute);
    return text;
}

// The lines of one month, in the order a clock writes them.
inline std::vector<std::string> sampleMonth(int year, int month)
{
    struct Employee {
        std::string number;
        int in;   // minute of the day
        int out;
    };
    const std::vector<Employee> staff{{"0007", 8 * 60 + 55, 17 * 60 + 40},
                                      {"12", 9 * 60, 18 * 60 + 30},
                                      {"305", 8 * 60 + 30, 19 * 60 + 45},
                                      {"4120", 13 * 60, 22 * 60 + 30}};
    std::vector<std::string> lines;
    for (int day = 1; day <= 28; ++day) {
        using namespace std::chrono;
        const unsigned weekday =
            std::chrono::weekday(sys_days(std::chrono::year(year) / month / day)).c_encoding();
        if (weekday == 0 || weekday == 6) // Monday to Friday
            continue;
        for (std::size_t e = 0; e < staff.size(); ++e) {
            const Employee& who = staff[e];
            const int in = who.in + static_cast<int>((day * 7 + e * 3) % 9);
            lines.push_back(line(who.number, stampAt(year, month, day, in / 60, in % 60), "出勤"));
            if (who.number != "4120") {
                lines.push_back(line(who.number, stampAt(year, month, day, 12, 0), "外出"));
                lines.push_back(line(who.number, stampAt(year, month, day, 12, 50), "復帰"));
            }
            // 12 forgets to clock out on the 10th.
            if (who.number == "12" && day == 10)
                continue;
            const int out = who.out + static_cast<int>((day * 5 + e) % 11);
            lines.push_back(line(who.number, stampAt(year, month, day, out / 60, out % 60), "退勤"));
        }
    }
    // A coming back with no going out.
    lines.push_back(line("0007", stampAt(year, month, 28, 15, 10), "復帰"));
    return lines;
}

// The month in all three copies; with `faults`, .bak lacks the tenth line
// and .dat ends in a torn piece of a line.
inline void writeSampleMonth(const std::filesystem::path& folder, int year, int month, bool faults)
{
    const std::vector<std::string> lines = sampleMonth(year, month);
    const std::string all = joined(lines);
    if (!faults) {
        writeCopies(folder, {all, all, all});
        return;
    }
    std::vector<std::string> fewer = lines;
    fewer.erase(fewer.begin() + 9);
    const std::string torn = line("305", stampAt(year, month, 28, 20, 0), "退勤").substr(0, 17);
    writeCopies(folder, {all + torn, joined(fewer), all});
}

} // namespace stampora::testing

#pragma once

// The plain reading of a record file: split at every LF, each line read on
// its own by parseRecordLine (the line format's own reader, which
// board_fuzzer checks against the writer), with none of the folder
// reader's shortcuts for copies alike or nearly alike.
#include "records/reading/record_copies.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace stampora::fuzz {

// A record as text, independent of the NumberTable's ids: number, minute
// (0 for an empty record), kind (-1 for an empty record).
using Key = std::tuple<std::string, std::int64_t, int>;

std::string shown(const Key& key);
Key keyOf(const records::Stamp& s, const records::NumberTable& numbers);

struct Reference {
    std::size_t lines = 0;
    std::size_t emptyRecords = 0;
    std::vector<records::BadLine> badLines;
    std::vector<std::pair<Key, std::uint32_t>> stamps; // sorted
};

Reference readPlainly(std::string_view bytes);

// Where each record stands in each copy, by the plain readings.
using Holdings = std::map<Key, std::array<std::vector<std::uint32_t>, 3>>;

Holdings holdingsOf(const std::array<Reference, 3>& refs);

} // namespace stampora::fuzz

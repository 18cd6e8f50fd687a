#pragma once

// The lines of a corrections file after its head, and the 検査値 chain
// followed over them (see the overview in corrections_file.h).
#include "records/corrections/corrections_file.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stampora::records {

// The lines after the head, each with its bytes, its body (without CR LF)
// and why it is not a whole line, if it is not.
struct TrailLine {
    std::string_view text;
    std::string_view body;
    std::optional<CorrectionFault> fault;
};

std::vector<TrailLine> splitTrail(std::string_view bytes);

// Follows the 検査値 chain over the whole lines (see the overview in
// corrections_file.h): which earlier 検査値 each line chains to, if any,
// and, for one that chains to none, whether it chains to a line a few
// lines below it.
class ChainFollower {
public:
    // How far back a line may chain past lines that broke the chain, and
    // how far ahead a moved line's place is looked for.
    static constexpr std::size_t reach = 8;

    struct Link {
        bool verified = false;
        std::optional<std::size_t> outOfPlaceAfter;  // index of the line it chains to
    };

    // Over `lines`, which must outlive it.
    explicit ChainFollower(const std::vector<TrailLine>& lines);

    // The link of line `i`; lines are followed in order, each once.
    Link follow(std::size_t i);

    // What the next line appended chains to.
    std::string tail() const { return last_ ? std::string(stored_[*last_]) : std::string(correctionsHead); }

private:
    void remember(std::size_t i);

    const std::vector<TrailLine>& lines_;
    std::vector<std::string_view> stored_;
    std::vector<bool> used_;
    bool headUsed_ = false;
    std::optional<std::size_t> last_;      // the last line with a 検査値
    std::optional<std::size_t> verified_;  // the last line that verified
    std::vector<std::size_t> recent_;      // the last lines with a 検査値
};


} // namespace stampora::records

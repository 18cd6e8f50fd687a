/*
 * Splits a corrections file's lines after its head and follows the 検査値 chain over them. splitTrail
 * labels each line whole, Torn or NoCrLf. ChainFollower computes each whole line's stored 検査値
 * once. follow is then called for each line in order, and it keeps state across calls: the last
 * line with a 検査値, the last verified line, the recent lines, and which 検査値 have already been
 * chained to.
 */
#include "records/corrections/corrections_chain.h"

#include "records/base/sha256_text.h"

namespace stampora::records {

std::vector<TrailLine> splitTrail(std::string_view bytes)
{
    std::vector<TrailLine> lines;
    for (std::size_t at = 0; at < bytes.size();) {
        // Each piece includes its LF. For example, "a\r\nb\nc" gives "a\r\n" (whole, body "a"),
        // "b\n" (NoCrLf) and "c" (Torn).
        const std::size_t end = bytes.find('\n', at);
        TrailLine& line = lines.emplace_back();
        line.text = bytes.substr(at, end == std::string_view::npos ? std::string_view::npos : end + 1 - at);
        at += line.text.size();
        if (end == std::string_view::npos)
            line.fault = CorrectionFault::Torn;
        else if (!line.text.ends_with("\r\n"))
            line.fault = CorrectionFault::NoCrLf;
        // Only a whole line loses its trailing CR LF; a faulted line's body keeps all of its
        // bytes.
        line.body = line.text.substr(0, line.text.size() - (line.fault ? 0 : 2));
        // A CR without its LF: a line cut after its CR, with what was
        // written after it (an append starts on a line of its own).
        if (!line.fault && line.body.find('\r') != std::string_view::npos)
            line.fault = CorrectionFault::Torn;
    }
    return lines;
}

ChainFollower::ChainFollower(const std::vector<TrailLine>& lines)
    : lines_(lines), stored_(lines.size()), used_(lines.size(), false)
{
    // Faulted lines keep an empty string_view, which follow treats as having no 検査値.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].fault)
            stored_[i] = storedChecksum(lines[i].body);
}

ChainFollower::Link ChainFollower::follow(std::size_t i)
{
    Link link;
    const std::string_view stored = stored_[i];
    // A line without a 検査値 gives an unverified link and changes none of the follower's state.
    if (stored.empty())
        return link;
    // The part of the body before its own 検査値 is what gets hashed together with a candidate
    // earlier 検査値.
    const std::string_view hashed = lines_[i].body.substr(0, lines_[i].body.size() - stored.size());
    const auto chainsTo = [&](std::string_view before) { return sha256Hex(before, hashed) == stored; };
    // The head, then the lines before, nearest first: the previous 検査値,
    // the last verified one, and a few not yet chained to.
    std::optional<std::size_t> found;
    bool head = false;
    if (last_ && chainsTo(stored_[*last_]))
        found = last_;
    else if (verified_ && !used_[*verified_] && chainsTo(stored_[*verified_]))
        found = verified_;
    else if (!headUsed_ && chainsTo(correctionsHead))
        head = true;
    for (std::size_t back = 0; !found && !head && back < recent_.size(); ++back)
        if (const std::size_t j = recent_[recent_.size() - 1 - back]; !used_[j] && chainsTo(stored_[j]))
            found = j;
    // Every line with a 検査値 becomes last_ and joins recent_, whether or not it verifies, so tail()
    // continues from it.
    last_ = i;
    remember(i);
    if (found || head) {
        // Marking the 検査値 as used keeps a second line from chaining to the same one.
        if (found)
            used_[*found] = true;
        else
            headUsed_ = true;
        verified_ = i;
        link.verified = true;
        return link;
    }
    // An unverified line looks at most `reach` lines ahead, i+1 through i+8, and stops at the
    // first line whose 検査値 it chains to.
    for (std::size_t j = i + 1; !link.outOfPlaceAfter && j < lines_.size() && j <= i + reach; ++j)
        if (!stored_[j].empty() && chainsTo(stored_[j]))
            link.outOfPlaceAfter = j;
    return link;
}

void ChainFollower::remember(std::size_t i)
{
    recent_.push_back(i);
    // Keeps only the newest `reach` indices by dropping the oldest.
    if (recent_.size() > reach)
        recent_.erase(recent_.begin());
}

} // namespace stampora::records

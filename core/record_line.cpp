#include "core/record_line.h"

#include "core/cp932.h"

#include <algorithm>
#include <array>

namespace stampora {
namespace {

constexpr std::array<StampKind, 4> allKinds{StampKind::ClockIn, StampKind::GoOut,
                                            StampKind::ComeBack, StampKind::ClockOut};

constexpr std::string_view separator = "\",\"";

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// The three fields' bytes, found from the right; nothing when the line is
// not three quoted fields. Neither the time nor a status word holds a
// quotation mark, so the last two "," are theirs whatever the number holds.
struct Fields {
    std::string_view number;
    std::string_view stampedAt;
    std::string_view status;
};

std::optional<Fields> splitFields(std::string_view body)
{
    if (body.size() < 8 || body.front() != '"' || body.back() != '"')
        return std::nullopt;
    const std::size_t second = body.substr(0, body.size() - 1).rfind(separator);
    if (second == std::string_view::npos)
        return std::nullopt;
    const std::size_t first = body.substr(0, second).rfind(separator);
    if (first == std::string_view::npos || first == 0)
        return std::nullopt;
    return Fields{body.substr(1, first - 1),
                  body.substr(first + separator.size(), second - first - separator.size()),
                  body.substr(second + separator.size(),
                              body.size() - 1 - second - separator.size())};
}

// The kind whose status word, as the files hold it, is `bytes`.
std::optional<StampKind> kindOfStatusBytes(std::string_view bytes)
{
    static const std::array<std::string, 4> encoded = [] {
        std::array<std::string, 4> words;
        for (std::size_t i = 0; i < allKinds.size(); ++i)
            cp932::encode(statusWord(allKinds[i]), words[i]);
        return words;
    }();
    for (std::size_t i = 0; i < encoded.size(); ++i)
        if (encoded[i] == bytes)
            return allKinds[i];
    return std::nullopt;
}

// Why a line that is no record is none, in the order LineFault lists them.
LineFault faultOf(std::string_view body, const std::optional<Fields>& fields)
{
    const std::optional<std::string> text = cp932::decode(body);
    if (!text)
        return LineFault::NotCodePage932;
    if (std::any_of(text->begin(), text->end(),
                    [](char c) { return isControl(static_cast<unsigned char>(c)); }))
        return LineFault::ControlCharacter;
    if (!fields)
        return LineFault::NotThreeFields;
    if (!fields->stampedAt.empty() && !parseStampTime(fields->stampedAt))
        return LineFault::BadStampTime;
    if (!fields->status.empty() && !kindOfStatusBytes(fields->status))
        return LineFault::BadStatus;
    return LineFault::HalfEmpty;
}

} // namespace

std::string_view statusWord(StampKind kind)
{
    switch (kind) {
    case StampKind::ClockIn: return "出勤";
    case StampKind::GoOut: return "外出";
    case StampKind::ComeBack: return "復帰";
    case StampKind::ClockOut: return "退勤";
    }
    return {};
}

std::optional<StampKind> stampKindOf(std::string_view word)
{
    for (const StampKind kind : allKinds)
        if (statusWord(kind) == word)
            return kind;
    return std::nullopt;
}

std::string recordLine(const StampRecord& record)
{
    std::string line;
    line.reserve(record.number.size() + record.stampedAt.size() + record.status.size() + 10);
    const auto field = [&line](std::string_view text) {
        line += '"';
        cp932::encode(text, line);
        line += '"';
    };
    field(record.number);
    line += ',';
    field(record.stampedAt);
    line += ',';
    field(record.status);
    line += "\r\n";
    return line;
}

ParsedLine parseRecordLine(std::string_view bytes)
{
    RecordLineReader reader;
    ParsedLine parsed;
    parsed.fault = reader.read(bytes);
    if (parsed.fault != LineFault::None)
        return parsed;
    parsed.record.number = std::string(reader.number());
    parsed.record.stampedAt = std::string(reader.stampedAtText());
    parsed.kind = reader.kind();
    if (parsed.kind) {
        parsed.record.status = std::string(statusWord(*parsed.kind));
        parsed.stampedAt = reader.stampedAt();
    }
    return parsed;
}

LineFault RecordLineReader::read(std::string_view bytes)
{
    number_ = {};
    stampedAtText_ = {};
    kind_.reset();
    if (!bytes.ends_with("\r\n"))
        return LineFault::NoLineEnd;
    const std::string_view body = bytes.substr(0, bytes.size() - 2);
    const std::optional<Fields> fields = splitFields(body);
    // The time and status are checked as bytes: both are ASCII or fixed
    // code page 932 words, and the separators' bytes never occur inside a
    // two-byte character, so only the number needs decoding.
    std::optional<LocalDateTime> time;
    const bool wellShaped = fields
        && (fields->stampedAt.empty() || (time = readStampTime(fields->stampedAt)))
        && (fields->status.empty() || (kind_ = kindOfStatusBytes(fields->status)))
        && fields->stampedAt.empty() == fields->status.empty();
    if (!wellShaped) {
        kind_.reset();
        return faultOf(body, fields);
    }
    // Below 0x80 code page 932 is ASCII, and most numbers are digits only:
    // those are their own UTF-8.
    const bool ascii = std::all_of(fields->number.begin(), fields->number.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        number_ = fields->number;
    } else {
        std::optional<std::string> number = cp932::decode(fields->number);
        if (!number) {
            kind_.reset();
            return LineFault::NotCodePage932;
        }
        decoded_ = std::move(*number);
        number_ = decoded_;
    }
    if (std::any_of(number_.begin(), number_.end(),
                    [](char c) { return isControl(static_cast<unsigned char>(c)); })) {
        kind_.reset();
        number_ = {};
        return LineFault::ControlCharacter;
    }
    stampedAtText_ = fields->stampedAt;
    if (kind_)
        stampedAt_ = *time;
    return LineFault::None;
}

std::optional<LocalDateTime> RecordLineReader::readStampTime(std::string_view text)
{
    const std::string_view day(lastDay_.data(), lastDay_.size());
    if (lastDate_ && text.size() == 16 && text.starts_with(day)) {
        // Only "HH:MM" is new, and read as parseStampTime reads it.
        const auto digit = [&](std::size_t at) { return text[at] >= '0' && text[at] <= '9'; };
        if (text[13] != ':' || !digit(11) || !digit(12) || !digit(14) || !digit(15))
            return std::nullopt;
        LocalDateTime t = *lastDate_;
        t.hour = (text[11] - '0') * 10 + (text[12] - '0');
        t.minute = (text[14] - '0') * 10 + (text[15] - '0');
        if (t.hour > 23 || t.minute > 59)
            return std::nullopt;
        return t;
    }
    const std::optional<LocalDateTime> t = parseStampTime(text);
    if (t) {
        std::copy_n(text.begin(), lastDay_.size(), lastDay_.begin());
        lastDate_ = t;
    }
    return t;
}

} // namespace stampora

/*
 * Hashes one or two byte strings as a single message with nettle and spells the 32-byte digest as
 * lowercase hex, with a checker for that form.
 */
#include "records/base/sha256_text.h"

#include <algorithm>
#include <cstdint>

#include <nettle/sha2.h>

namespace stampora::records {

std::string sha256Hex(std::string_view first, std::string_view second)
{
    sha256_ctx context;
    sha256_init(&context);
    // Both parts go in turn into one context, so sha256Hex("ab") equals sha256Hex("a", "b").
    for (const std::string_view part : {first, second})
        sha256_update(&context, part.size(), reinterpret_cast<const std::uint8_t*>(part.data()));
    std::uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&context, sizeof digest, digest);

    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(sha256HexLength);
    for (const std::uint8_t byte : digest) {
        // High nibble first: a byte 0xA7 gives "a7".
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

bool isSha256Hex(std::string_view text)
{
    // Uppercase digits fail, so only the form sha256Hex writes passes.
    return text.size() == sha256HexLength
        && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

} // namespace stampora::records

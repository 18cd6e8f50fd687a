#pragma once

// The 社員名簿 file: a CSV file as a spreadsheet saves it, read into a
// StaffList and written back whole in the bytes it was read in.
//
// Reading: UTF-8 with or without a byte order mark, or code page 932 when
// the bytes are not UTF-8 (strictly: no overlong form, surrogate or cut
// sequence); CR LF or LF; fields quoted or not. The first line is the
// header; a line whose fields are all empty (a row a spreadsheet left
// blank) is passed over; a line with fewer fields than the header has the
// rest empty. Lines are the file's own: a line break inside quotation marks
// counts, as an editor shows it. Only a regular file of at most
// staffFileLimit bytes is read (records/base/office_file.h), a line of at
// most staffColumnLimit fields, a field of at most cellCharacterLimit
// characters, none of them holding a control character (TAB, LF and CR
// aside) or DEL.
#include "records/base/office_file.h"
#include "records/staff/staff_list.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace stampora::records {

// 64 MB: a list of a million employees with a dozen columns fits many
// times over, and a wrong file (a disk image, /dev/zero) is refused before
// it fills the memory.
inline constexpr std::uint64_t staffFileLimit = 64ull * 1024 * 1024;
// The columns a spreadsheet has (XFD).
inline constexpr std::size_t staffColumnLimit = 16384;

// The list in `path`. Throws StaffListError, naming the file as `path` is
// spelt and the line, for a file that cannot be read or is not a regular
// file or is too large, bytes that are neither UTF-8 nor code page 932,
// broken quoting, a missing column, more fields than the header, and
// whatever StaffList::problem finds.
StaffList readStaffList(const std::filesystem::path& path);

// The same, with what was read of the file to write it back over.
struct StaffFileReading {
    StaffList list;
    OfficeFileSeen seen;
};
StaffFileReading readStaffFile(const std::filesystem::path& path);

// The same from the file's bytes, `fileName` naming it in the messages.
StaffList parseStaffList(std::string_view bytes, std::string_view fileName);

// The bytes of the whole file, in the list's format: what parseStaffList
// reads back as the same list. Throws StaffListError naming `fileName` and
// the line for a list with a problem, and for text the encoding cannot hold
// (a character code page 932 lacks, bytes that are not UTF-8).
std::string staffListText(const StaffList& list, std::string_view fileName);

// Replaces `path` with the list's bytes through writeBackOfficeFile: only
// over the file as it was `seen` (an OfficeFileSeen{} for a list not kept
// yet) unless `mode` overrules, durably, its owner, group, permissions and
// links kept. Returns what was written, for the next save. Throws
// StaffListError as staffListText does, before anything is written,
// WriteBackConflict when the file changed or is held, and OutputError when
// it cannot be written.
OfficeFileSeen writeStaffList(const std::filesystem::path& path, const StaffList& list,
                              const OfficeFileSeen& seen, WriteBack mode = WriteBack::Checked);

} // namespace stampora::records

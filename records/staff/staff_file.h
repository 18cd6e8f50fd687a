#pragma once

// The 社員名簿 file: a CSV file as a spreadsheet saves it, read into a
// StaffList and written back whole in the bytes it was read in.
//
// Reading: UTF-8 with or without a byte order mark, or code page 932 when
// the bytes are not UTF-8 (strictly: no overlong form, surrogate or cut
// sequence); CR LF or LF; fields quoted or not. The first line is the
// header; a line whose fields are all empty (a row a spreadsheet left
// blank) is passed over; a line with fewer fields than the header has the
// rest empty. Lines are counted as a spreadsheet counts rows: a line break
// inside quotation marks does not start a new one.
#include "records/staff/staff_list.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace stampora::records {

// The list in `path`. Throws StaffListError, naming the file as `path` is
// spelt and the line, for a file that cannot be read, bytes that are
// neither UTF-8 nor code page 932, broken quoting, a missing column, more
// fields than the header, and whatever StaffList::problem finds.
StaffList readStaffList(const std::filesystem::path& path);

// The same from the file's bytes, `fileName` naming it in the messages.
StaffList parseStaffList(std::string_view bytes, std::string_view fileName);

// The bytes of the whole file, in the list's format: what parseStaffList
// reads back as the same list. Throws StaffListError naming `fileName` and
// the line for a list with a problem, and for text the encoding cannot hold
// (a character code page 932 lacks, bytes that are not UTF-8).
std::string staffListText(const StaffList& list, std::string_view fileName);

// Replaces `path` with the list's bytes: written under a temporary name in
// the same folder, put on disk, then renamed, so that `path` is the old list
// or the new one and never half of either. Throws StaffListError as
// staffListText does, before anything is written, and OutputError
// (records/output_file.h) when the file cannot be written.
void writeStaffList(const std::filesystem::path& path, const StaffList& list);

} // namespace stampora::records

#pragma once
// The names of one run: the source name as typed, the bare name the page
// headers show, and the name of the cleaned copy on the host.

#include <string>
#include <string_view>

namespace strata {

/// The source extension that a typed name gets when it has none.
inline constexpr std::string_view kSourceExtension = ".BAS";

/// The typed name (already upper-cased) with ".BAS" appended unless it ends
/// in ".BAS"; names of one to three characters get it as well (A gives A.BAS).
std::string WithDefaultExtension(std::string name);

/// The file name without drive and directories: everything up to and
/// including the first backslash or slash is dropped, again and again, and
/// then everything up to and including the first colon (C:\QB\TEST.BAS and
/// A:TEST.BAS both give TEST.BAS).
std::string BareFileName(std::string name);

/// True when the name ends in ".BAS" in any letter case.
bool EndsInSourceExtension(std::string_view name);

/// The cleaned copy's host path: the source's host path with its last three
/// characters replaced by "NEW", each new letter in the case of the letter
/// it replaces (test.bas gives test.new, TEST.BAS gives TEST.NEW). A path
/// that does not end in ".BAS" in any case gets ".new" appended, ".NEW"
/// when its last character is a capital (x.bi gives x.bi.new).
std::string CleanCopyPath(const std::string& source_path);

}  // namespace strata

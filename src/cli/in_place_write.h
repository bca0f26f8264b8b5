#pragma once
// A source rewritten in place by the formatter.

#include <string>

namespace strata {

class FileSystem;
class PrivateSpool;

/// Puts the spool's bytes in place of the content of the regular file at
/// the path, so that a reader or a power loss finds the old content or the
/// new, never a mix: they are staged in a new file beside it, which
/// FileSystem::Replace moves over it (on the disk before and after the
/// move, with the file's permissions). A symbolic link is written through:
/// the file it leads to gets the content and the link stays a link.
/// Raises the file conditions ("Path/File access error" for what is not a
/// regular file); the file is then as it was.
void ReplaceFileContent(FileSystem& files, const std::string& path, PrivateSpool& content);

}  // namespace strata

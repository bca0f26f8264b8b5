#pragma once
// Whether a cleaned copy is the same program as its source: both are read
// as QuickBASIC statement streams (check/statement_stream.h) and compared
// statement for statement. A copy that differs must not replace the
// earlier one.

#include <functional>
#include <string>
#include <string_view>

#include "check/statement_stream.h"

namespace strata {

struct SameProgramVerdict {
  bool same = true;
  /// When not the same: the first source line whose meaning would change.
  long source_line = 0;
  /// When not the same: what the source says there and what the copy says.
  std::string detail;
};

/// Compares the two texts line source by line source, holding only a few
/// lines of each at a time.
SameProgramVerdict CompareStatementStreams(LineSource source, LineSource copy);
SameProgramVerdict CompareStatementStreams(LineReader source, LineReader copy);

/// The same over two texts in hand, read as the program reads a file: CR
/// LF, a lone CR and a lone LF end a line, Ctrl-Z ends the text, NUL bytes
/// are dropped.
SameProgramVerdict CompareProgramTexts(std::string_view source, std::string_view copy);

/// A reader over a text in hand, cutting its lines as above. The text must
/// outlive the reader.
LineReader TextLineReader(std::string_view text);

/// Reads up to size bytes into buffer; 0 only at the end.
using ByteReader = std::function<std::size_t(char* buffer, std::size_t size)>;

/// A reader over bytes read as they are needed, cutting lines as above:
/// only the line being cut and a chunk of the bytes after it are held.
LineReader ByteLineReader(ByteReader read);

}  // namespace strata

#pragma once
// The formatter's copy of one source: the clean job's copy with the
// source's line ends and blank lines kept, made into a private spool and
// checked to be the same program, as it is written, before anything is let
// out.

#include <memory>
#include <string>

#include "check/same_program.h"
#include "cli/batch.h"
#include "host/private_spool.h"

namespace strata {

/// How the formatting of one source ended.
enum class FormatEnd {
  kFormatted,  // the copy is made and checked
  kRefused,    // the copy would not be the same program
  kTrouble,    // the source could not be read, or the run failed
};

struct FormattedCopy {
  FormatEnd end = FormatEnd::kTrouble;
  /// The checked copy (kFormatted only).
  std::shared_ptr<PrivateSpool> copy;
  /// True when the copy differs from the source byte for byte.
  bool changed = false;
  /// The host path the source was read from (empty for standard input).
  std::string host_path;
  /// The source when it was read from standard input, kept aside.
  std::shared_ptr<PrivateSpool> source_spool;
  /// The messages of this source, each a line of standard error, in order.
  std::string messages;
};

/// What the formatter looks at in a source's bytes before its run, given
/// them a piece at a time.
class SourceShape {
 public:
  void Add(std::string_view bytes);
  /// The line end of the copy: that of most of the source's lines, LF or
  /// CR LF (a lone CR has no say); LF for a text without either. The first
  /// of them decides a tie.
  bool CrLf() const;
  /// The line of a Ctrl-Z with text behind it (anything but more Ctrl-Z,
  /// line ends, blanks, tabs and byte 0), which a run never reads (Ctrl-Z
  /// ends a file), so a copy would lose it; 0 when there is none.
  long LineCutByCtrlZ() const { return cut_line_; }

 private:
  long lines_ended_ = 0;  // by CR LF, LF or a lone CR, before any Ctrl-Z
  long cr_lf_ = 0;
  long lf_ = 0;
  enum class LineEnd { kNone, kCrLf, kLf };
  LineEnd first_ = LineEnd::kNone;  // the first line end of the source
  bool after_cr_ = false;
  bool after_ctrl_z_ = false;
  long ctrl_z_line_ = 0;
  long cut_line_ = 0;
};

/// True when the copy in the spool holds other bytes than the source.
bool CopyDiffers(FileSystem& files, const FormattedCopy& formatted);

/// Formats the source of one FILE argument (comment boxes with
/// `comments`) through the batch's run, as the clean jobs make their copy,
/// and checks the copy to be the same program as it is written (the source
/// read again, by the rules a run reads a file by). Messages are kept in
/// the result, not told.
FormattedCopy FormatSource(Batch& batch, bool comments, const std::string& argument,
                           RunRequest request);

}  // namespace strata

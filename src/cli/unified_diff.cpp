#include "cli/unified_diff.h"

#include <dtl/dtl.hpp>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/private_spool.h"

namespace strata {
namespace {

enum class EditType { kDelete, kCommon, kAdd };

/// One step of the edit script: a line of the old text left out, a line in
/// both, or a line of the new text put in, with its numbers (from 1) in the
/// texts it is in.
struct Edit {
  EditType type;
  std::string line;
  long old_number = 0;
  long new_number = 0;
};

/// Lines of context around a change, and the fewest unchanged lines that
/// part two hunks.
constexpr std::size_t kContext = 3;

/// Gathers the edit script into hunks and writes each when it is complete:
/// up to three unchanged lines before a change and after it, hunks closer
/// than that joined into one, in dtl's unified format (and with its
/// counting, so that the diff reads as it always has).
class HunkWriter {
 public:
  explicit HunkWriter(const DiffWriter& out) : out_(out) {}

  void Push(Edit edit) {
    ahead_.push_back(std::move(edit));
    // A step looks at the two edits after it.
    while (ahead_.size() >= kContext) Step();
  }

  void Finish() {
    ended_ = true;
    while (!ahead_.empty()) Step();
  }

 private:
  /// A line of the hunk as it is written, behind its mark; a last line
  /// without its LF is followed by the marker patch knows.
  static void Put(std::string& to, char mark, const std::string& line) {
    to.push_back(mark);
    to.append(line);
    if (line.empty() || line.back() != '\n') to.append("\n\\ No newline at end of file\n");
  }

  /// The deleted lines of the change so far, then the added ones.
  void JoinChange() {
    change_.append(deletes_);
    change_.append(adds_);
  }

  void Step() {
    const Edit& edit = ahead_.front();
    const bool last = ended_ && ahead_.size() == 1;
    switch (edit.type) {
      case EditType::kAdd:
      case EditType::kDelete:
        middle_ = 0;
        if (edit.type == EditType::kAdd) {
          Put(adds_, '+', edit.line);
          ++d_;
        } else {
          Put(deletes_, '-', edit.line);
          ++b_;
        }
        in_change_ = true;
        if (last) {
          JoinChange();
          after_ = true;
        }
        break;
      case EditType::kCommon:
        ++b_;
        ++d_;
        if (adds_.empty() && deletes_.empty() && change_.empty()) {
          // The context before the next change: its last three lines.
          if (before_.size() < kContext) {
            if (a_ == 0 && c_ == 0) {
              a_ = edit.old_number;
              c_ = edit.new_number;
            }
            before_.push_back(edit.line);
          } else {
            before_.pop_front();
            before_.push_back(edit.line);
            ++a_;
            ++c_;
            --b_;
            --d_;
          }
        }
        if (in_change_ && !after_) {
          ++middle_;
          JoinChange();
          Put(change_, ' ', edit.line);
          SpillWhenLarge();
          if (middle_ >= kContext || last) after_ = true;
          adds_.clear();
          deletes_.clear();
        }
        break;
    }
    if (after_ && !change_.empty()) {
      std::size_t unchanged = 0;
      for (std::size_t i = 0; i < kContext && i < ahead_.size(); ++i) {
        if (ahead_[i].type == EditType::kCommon) ++unchanged;
      }
      if (unchanged < kContext && !last) {
        // Another change follows within the context: the hunk goes on.
        middle_ = 0;
        after_ = false;
      } else {
        WriteHunk();
      }
    }
    ahead_.pop_front();
  }

  /// A long hunk waits in a private spool, not in memory, until its
  /// counts are known.
  void SpillWhenLarge() {
    if (change_.size() < kSpillSize) return;
    if (!spilled_) spilled_ = std::make_unique<PrivateSpool>();
    spilled_->Append(change_);
    change_.clear();
  }

  void WriteHunk() {
    if (a_ == 0) ++a_;
    if (c_ == 0) ++c_;
    std::string text = "@@ -" + std::to_string(a_) + "," + std::to_string(b_) + " +" +
                       std::to_string(c_) + "," + std::to_string(d_) + " @@\n";
    for (const std::string& line : before_) Put(text, ' ', line);
    out_(text);
    if (spilled_) {
      std::string chunk;
      for (std::uint64_t at = 0; at < spilled_->size(); at += chunk.size()) {
        spilled_->ReadAt(at, kSpillSize, chunk);
        out_(chunk);
      }
      spilled_.reset();
    }
    out_(change_);
    in_change_ = after_ = false;
    before_.clear();
    change_.clear();
    adds_.clear();
    deletes_.clear();
    a_ = b_ = c_ = d_ = 0;
    middle_ = 0;
  }

  const DiffWriter& out_;
  std::deque<Edit> ahead_;
  bool ended_ = false;
  std::deque<std::string> before_;
  /// The lines of the hunk after its leading context, and of the change
  /// being gathered, as they are written.
  std::string change_, adds_, deletes_;
  /// The start of a long hunk's lines, when it has one.
  std::unique_ptr<PrivateSpool> spilled_;
  static constexpr std::size_t kSpillSize = 1 << 20;
  /// The hunk's "@@ -a,b +c,d @@".
  long a_ = 0, b_ = 0, c_ = 0, d_ = 0;
  /// Unchanged lines since the last change of the hunk.
  std::size_t middle_ = 0;
  bool in_change_ = false;
  bool after_ = false;
};

/// The lines of one text read ahead of the diff, and the number of the
/// first of them.
class LinesAhead {
 public:
  explicit LinesAhead(LineReader read) : read_(std::move(read)) {}

  /// True when at least n lines are ahead (reading them in as needed).
  bool Has(std::size_t n) {
    while (lines_.size() < n && !ended_) {
      std::string line;
      if (read_(line)) {
        lines_.push_back(std::move(line));
      } else {
        ended_ = true;
      }
    }
    return lines_.size() >= n;
  }
  const std::string& operator[](std::size_t i) const { return lines_[i]; }
  std::size_t size() const { return lines_.size(); }
  long next_number() const { return next_; }
  std::string Take() {
    std::string line = std::move(lines_.front());
    lines_.pop_front();
    ++next_;
    return line;
  }

 private:
  LineReader read_;
  std::deque<std::string> lines_;
  bool ended_ = false;
  long next_ = 1;
};

/// How many lines in a row both texts must share where they are taken to
/// agree again after a change.
constexpr std::size_t kAnchorLines = 10;
/// How far each text is read ahead at a change; a change longer than this
/// is diffed in parts of this length.
constexpr std::size_t kReach = 10000;

/// The edit script of two texts, made as they are read: lines the two share
/// pass straight through; at a change, both texts are read ahead, and dtl
/// diffs the rest whole when both end within reach, or else the stretch to
/// where they agree again on a few lines in a row.
class DiffWalk {
 public:
  DiffWalk(LineReader old_lines, LineReader new_lines, HunkWriter& out)
      : old_(std::move(old_lines)), new_(std::move(new_lines)), out_(out) {}

  void Run() {
    for (;;) {
      const bool more_old = old_.Has(1);
      const bool more_new = new_.Has(1);
      if (!more_old && !more_new) return;
      if (more_old && more_new && old_[0] == new_[0]) {
        Common();
      } else if (!more_old) {
        Add();
      } else if (!more_new) {
        Delete();
      } else {
        DiffStretch();
      }
    }
  }

 private:
  void Common() {
    const long old_number = old_.next_number();
    const long new_number = new_.next_number();
    std::string line = old_.Take();
    new_.Take();
    out_.Push(Edit{EditType::kCommon, std::move(line), old_number, new_number});
  }
  void Add() {
    const long number = new_.next_number();
    out_.Push(Edit{EditType::kAdd, new_.Take(), 0, number});
  }
  void Delete() {
    const long number = old_.next_number();
    out_.Push(Edit{EditType::kDelete, old_.Take(), number, 0});
  }

  /// True when the texts agree on kAnchorLines lines from these places
  /// (or to the end of both).
  bool AgreeFrom(std::size_t at_old, std::size_t at_new) {
    for (std::size_t i = 0; i < kAnchorLines; ++i) {
      const bool has_old = old_.Has(at_old + i + 1);
      const bool has_new = new_.Has(at_new + i + 1);
      if (!has_old || !has_new) return has_old == has_new;
      if (old_[at_old + i] != new_[at_new + i]) return false;
    }
    return true;
  }

  /// The stretch from a difference to where the texts agree again: the
  /// nearest place (fewest lines of both before it) from which they share
  /// kAnchorLines lines, or the ends of both when they do not.
  struct Stretch {
    std::size_t old_lines = 0;
    std::size_t new_lines = 0;
    /// False when no such place lies within reach: then only the part of
    /// the stretch's script up to its last shared line is taken.
    bool agreed = true;
  };

  Stretch FindStretch() {
    // When both texts end within reach, the rest is one stretch: dtl over
    // the rest after the lines both begin with gives what dtl over the
    // whole texts gives, so a diff of texts this long is dtl's own.
    const bool old_ends = !old_.Has(kReach + 1);
    const bool new_ends = !new_.Has(kReach + 1);
    if (old_ends && new_ends) return Stretch{old_.size(), new_.size(), true};
    std::unordered_map<std::string_view, std::vector<std::size_t>> seen_old, seen_new;
    bool found = false;
    Stretch best;
    for (std::size_t depth = 0; depth < kReach; ++depth) {
      const bool more_old = old_.Has(depth + 1);
      const bool more_new = new_.Has(depth + 1);
      if (!more_old && !more_new) return Stretch{old_.size(), new_.size(), true};
      auto consider = [&](std::size_t at_old, std::size_t at_new) {
        if ((at_old == 0 && at_new == 0) || !AgreeFrom(at_old, at_new)) return;
        if (!found || at_old + at_new < best.old_lines + best.new_lines) {
          best = Stretch{at_old, at_new, true};
          found = true;
        }
      };
      // The views stay valid: lines read ahead are not moved.
      if (more_old) {
        const std::string_view line = old_[depth];
        if (auto it = seen_new.find(line); it != seen_new.end()) {
          for (std::size_t at_new : it->second) consider(depth, at_new);
        }
        seen_old[line].push_back(depth);
      }
      if (more_new) {
        const std::string_view line = new_[depth];
        if (auto it = seen_old.find(line); it != seen_old.end()) {
          for (std::size_t at_old : it->second) consider(at_old, depth);
        }
        seen_new[line].push_back(depth);
      }
      if (found) return best;
    }
    return Stretch{std::min(old_.size(), kReach), std::min(new_.size(), kReach), false};
  }

  void DiffStretch() {
    const Stretch stretch = FindStretch();
    if (stretch.old_lines == 0 || stretch.new_lines == 0) {
      for (std::size_t i = 0; i < stretch.old_lines; ++i) Delete();
      for (std::size_t i = 0; i < stretch.new_lines; ++i) Add();
      return;
    }
    // The lines where the texts agree again are diffed with the stretch, so
    // that dtl chooses among equal lines at its end as it would over the
    // whole texts.
    const std::size_t old_lines =
        stretch.agreed ? std::min(old_.size(), stretch.old_lines + kAnchorLines) : stretch.old_lines;
    const std::size_t new_lines =
        stretch.agreed ? std::min(new_.size(), stretch.new_lines + kAnchorLines) : stretch.new_lines;
    std::vector<std::string> from, to;
    for (std::size_t i = 0; i < old_lines; ++i) from.push_back(old_[i]);
    for (std::size_t i = 0; i < new_lines; ++i) to.push_back(new_[i]);
    dtl::Diff<std::string, std::vector<std::string>> diff(from, to);
    diff.compose();
    const auto script = diff.getSes().getSequence();
    std::size_t take = script.size();
    if (!stretch.agreed) {
      // Cut after the last shared line; the rest is diffed again with what
      // follows it.
      std::size_t last_common = script.size();
      for (std::size_t i = script.size(); i-- > 0;) {
        if (script[i].second.type == dtl::SES_COMMON) {
          last_common = i;
          break;
        }
      }
      if (last_common < script.size()) take = last_common + 1;
    }
    for (std::size_t i = 0; i < take; ++i) {
      switch (script[i].second.type) {
        case dtl::SES_COMMON:
          Common();
          break;
        case dtl::SES_DELETE:
          Delete();
          break;
        default:
          Add();
      }
    }
  }

  LinesAhead old_;
  LinesAhead new_;
  HunkWriter& out_;
};

}  // namespace

LineReader DiffLineReader(ByteReader read) {
  struct State {
    ByteReader read;
    std::string buffer;
    std::size_t next = 0;
    bool ended = false;
  };
  auto state = std::make_shared<State>();
  state->read = std::move(read);
  return [state](std::string& line) {
    State& s = *state;
    constexpr std::size_t kChunk = 64 * 1024;
    std::size_t end = s.buffer.find('\n', s.next);
    while (end == std::string::npos && !s.ended) {
      s.buffer.erase(0, s.next);
      s.next = 0;
      const std::size_t had = s.buffer.size();
      s.buffer.resize(had + kChunk);
      const std::size_t n = s.read(s.buffer.data() + had, kChunk);
      s.buffer.resize(had + n);
      if (n == 0) s.ended = true;
      end = s.buffer.find('\n', had);
    }
    if (s.next == s.buffer.size()) return false;
    const std::size_t stop = end == std::string::npos ? s.buffer.size() : end;
    line.assign(s.buffer, s.next, stop - s.next + (end == std::string::npos ? 0 : 1));
    s.next = end == std::string::npos ? s.buffer.size() : end + 1;
    return true;
  };
}

void WriteUnifiedDiff(std::string_view old_label, std::string_view new_label,
                      LineReader old_lines, LineReader new_lines, const DiffWriter& out) {
  std::string head = "--- ";
  head.append(old_label).append("\n+++ ").append(new_label).append("\n");
  out(head);
  HunkWriter hunks(out);
  DiffWalk(std::move(old_lines), std::move(new_lines), hunks).Run();
  hunks.Finish();
}

std::string UnifiedDiff(std::string_view old_label, std::string_view new_label,
                        std::string_view old_text, std::string_view new_text) {
  if (old_text == new_text) return std::string();
  auto reader = [](std::string_view text) {
    return DiffLineReader([text](char* buffer, std::size_t size) mutable {
      const std::size_t n = std::min(size, text.size());
      std::copy_n(text.data(), n, buffer);
      text.remove_prefix(n);
      return n;
    });
  };
  std::string diff;
  WriteUnifiedDiff(old_label, new_label, reader(old_text), reader(new_text),
                   [&diff](std::string_view bytes) { diff.append(bytes); });
  return diff;
}

}  // namespace strata

#include "intake/file_prompt.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "console/text_rules.h"
#include "intake/source_check.h"
#include "intake/source_names.h"
#include "program.h"
#include "ui/widgets.h"
#include "console/condition.h"
#include "traps/missing_file_trap.h"

namespace strata {
namespace {

// The typed name stays inside the prompt box, left of its frame.
constexpr int kLastFieldColumn = 69;

/// The typed name with ".BAS" appended when it does not end in it (in any
/// letter case); a name typed all in small letters gets ".bas", so that
/// test finds test.bas before TEST.BAS.
std::string WithTypedExtension(std::string name) {
  if (WithDefaultExtension(Upper(name)).size() == name.size()) return name;
  const bool small = Upper(name) != name && std::none_of(name.begin(), name.end(), [](char c) {
    return c >= 'A' && c <= 'Z';
  });
  return name + (small ? ".bas" : ".BAS");
}

/// The prompt box and the typed name, spelled as typed, without the blanks
/// around it and with its extension; the empty text when none was typed,
/// nothing after ESC.
std::optional<std::string> PromptForName(Program& program) {
  Console& console = program.console;
  DrawBox(console, 10, 19, 70, 23, kDialogColor, 1);
  console.SetCursor(21, 15);
  std::optional<std::string> typed =
      console.ReadTypedField("Enter Source Filename > ", kLastFieldColumn);
  if (!typed) return std::nullopt;
  std::string name = Trim(*typed);
  if (name.empty()) return name;
  return WithTypedExtension(std::move(name));
}

/// Opens the source and closes it again at once; raises when it cannot be
/// opened. True when it may be a source file, false for one that is not
/// text.
bool CheckSourceOpens(Program& program, const std::string& name) {
  program.console.OpenRead(1, name);
  const bool text = NotTextReason(program.console.files().Unread(1)).empty();
  program.console.CloseFile(1);
  return text;
}

}  // namespace

std::optional<std::string> AskSourceName(Program& program) {
  program.where = Whereabouts{"at the file prompt", 0};
  // The missing-file trap guards the existence check; once it has caught a
  // name, it stays armed over the prompts that follow until a check passes.
  for (bool trap_armed = false;; trap_armed = true) {
    std::optional<std::string> name;
    if (!trap_armed) name = PromptForName(program);
    bool text = true;
    try {
      if (trap_armed) name = PromptForName(program);
      if (name && !name->empty()) text = CheckSourceOpens(program, *name);
    } catch (const Failure&) {
      NoFileMessage(program);
      continue;
    }
    // A file that is not text is refused like a missing one, with its own
    // message.
    if (!text) {
      NoFileMessage(program, kNotTextMessage);
      continue;
    }
    return name;
  }
}

}  // namespace strata

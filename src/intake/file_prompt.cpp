#include "intake/file_prompt.h"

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

/// The prompt box and the typed name; the empty text when none was typed.
std::string PromptForName(Program& program) {
  Console& console = program.console;
  DrawBox(console, 10, 19, 70, 23, kDialogColor, 1);
  console.SetCursor(21, 15);
  std::string name = Upper(console.ReadTypedLine("Enter Source Filename > "));
  if (name.empty()) return name;
  return WithDefaultExtension(std::move(name));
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

std::string AskSourceName(Program& program) {
  program.where = Whereabouts{"at the file prompt", 0};
  // The missing-file trap guards the existence check; once it has caught a
  // name, it stays armed over the prompts that follow until a check passes.
  for (bool trap_armed = false;; trap_armed = true) {
    std::string name;
    if (!trap_armed) name = PromptForName(program);
    bool text = true;
    try {
      if (trap_armed) name = PromptForName(program);
      if (!name.empty()) text = CheckSourceOpens(program, name);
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

#include "intake/file_prompt.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "console/ports.h"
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

/// What the prompt box says of a file that the print job would print into:
/// it would read its own printout.
constexpr std::string_view kPrinterIsSourceMessage = "THAT FILE IS THE INPUT AND THE OUTPUT!!";

/// Opens the source and closes it again at once; raises when it cannot be
/// opened. Empty when it may be the run's source, else why it may not: it
/// is not text, or it is the very file the print job prints into.
std::string_view CheckSourceOpens(Program& program, const std::string& name) {
  Console& console = program.console;
  console.OpenRead(1, name);
  const bool text = NotTextReason(console.files().Unread(1)).empty();
  const std::optional<FileIdentity> source = console.files().Identity(1);
  console.CloseFile(1);
  if (!text) return kNotTextMessage;
  if (program.modes.PrinterFlag == 1 && source && console.PrinterWrites(*source)) {
    return kPrinterIsSourceMessage;
  }
  return {};
}

}  // namespace

std::optional<std::string> AskSourceName(Program& program) {
  program.where = Whereabouts{"at the file prompt", 0};
  // The missing-file trap guards the existence check; once it has caught a
  // name, it stays armed over the prompts that follow until a check passes.
  for (bool trap_armed = false;; trap_armed = true) {
    std::optional<std::string> name;
    if (!trap_armed) name = PromptForName(program);
    std::string_view refusal;
    try {
      if (trap_armed) name = PromptForName(program);
      if (name && !name->empty()) refusal = CheckSourceOpens(program, *name);
    } catch (const Failure&) {
      NoFileMessage(program);
      continue;
    }
    // A file that is not text, or that the print job would print into, is
    // refused like a missing one, with its own message.
    if (!refusal.empty()) {
      NoFileMessage(program, refusal);
      continue;
    }
    return name;
  }
}

}  // namespace strata

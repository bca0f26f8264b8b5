#include "intake/file_prompt.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "console/condition.h"
#include "console/console.h"
#include "console/ports.h"
#include "console/text_rules.h"
#include "intake/source_check.h"
#include "intake/source_names.h"
#include "traps/missing_file_trap.h"
#include "ui/widgets.h"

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
std::optional<std::string> PromptForName(Console& console) {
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
std::string_view CheckSourceOpens(Console& console, const Modes& modes, const std::string& name) {
  console.OpenRead(1, name);
  const bool text = NotTextReason(console.files().Unread(1)).empty();
  const std::optional<FileIdentity> source = console.files().Identity(1);
  console.CloseFile(1);
  if (!text) return kNotTextMessage;
  if (modes.PrinterFlag == 1 && source && console.PrinterWrites(*source)) {
    return kPrinterIsSourceMessage;
  }
  return {};
}

}  // namespace

std::optional<std::string> AskSourceName(Console& console, const Modes& modes, Whereabouts& where) {
  where = Whereabouts{"at the file prompt", 0};
  // The missing-file trap guards the existence check; once it has caught a
  // name, it stays armed over the prompts that follow until a check passes.
  for (bool trap_armed = false;; trap_armed = true) {
    std::optional<std::string> name;
    if (!trap_armed) name = PromptForName(console);
    std::string_view refusal;
    const bool checked = MissingFileTrap(console, [&] {
      if (trap_armed) name = PromptForName(console);
      if (name && !name->empty()) refusal = CheckSourceOpens(console, modes, *name);
    });
    if (!checked) continue;
    // A file that is not text, or that the print job would print into, is
    // refused like a missing one, with its own message.
    if (!refusal.empty()) {
      NoFileMessage(console, refusal);
      continue;
    }
    return name;
  }
}

}  // namespace strata

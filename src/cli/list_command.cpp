// strata list: the screen job's listing on standard output.

#include <unistd.h>

#include "cli/batch.h"
#include "cli/commands.h"
#include "cli/listing_text.h"
#include "console/condition.h"
#include "console/headless_ports.h"

namespace strata {

int ListCommand(const ListOptions& options) {
  const std::optional<DateSetting> date = HeaderDateSetting();
  if (!date) return kExitTrouble;
  NoPrinter printer;
  Batch batch(printer, date->epoch);
  // With "auto", a listing sent to a pipe or file gets no escape sequences. The HTML listing
  // ignores this setting.
  const bool color =
      options.color == "always" || (options.color == "auto" && ::isatty(STDOUT_FILENO) == 1);
  TextListing text(color);
  HtmlListing html;

  int status = kExitDone;
  try {
    if (options.html) WriteStandardOutput(HtmlListing::PageHead());
    for (const std::string& file : options.files) {
      std::optional<RunRequest> request = batch.Request(file);
      if (!request) {
        status = kExitTrouble;
        continue;
      }
      if (options.html) html.BeginFile(file);
      ListingSink* sink = options.html ? static_cast<ListingSink*>(&html) : &text;
      // A failed run does not stop the loop: the lines it delivered are still written, the HTML
      // block is still closed, and the status stays at trouble whatever later files do.
      if (!batch.Run(file, ScreenMode(), std::move(*request), sink)) status = kExitTrouble;
      if (options.html) {
        html.EndFile();
        WriteStandardOutput(html.Take());
      } else {
        WriteStandardOutput(text.Take());
      }
    }
    if (options.html) WriteStandardOutput(HtmlListing::PageEnd());
  } catch (const Failure& failure) {
    // Batch::Run reports its own failures, so what arrives here is mainly output that could not be
    // written; going on to further files would be pointless.
    ReportProblem("standard output", failure.what());
    return kExitTrouble;
  }
  return status;
}

}  // namespace strata

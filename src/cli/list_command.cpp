// strata list: the screen job's listing on standard output.

#include <unistd.h>

#include "cli/batch.h"
#include "cli/commands.h"
#include "cli/listing_text.h"
#include "console/condition.h"
#include "host/headless_ports.h"
#include "host/stream_ports.h"

namespace strata {

int ListCommand(const ListOptions& options) {
  const std::optional<DateSetting> date = HeaderDateSetting();
  if (!date) return kExitTrouble;
  NoPrinter printer;
  Batch batch(printer, date->epoch);
  batch.WritesStandardOutput();
  batch.set_encoding(options.encoding);
  batch.ShowProgress(true);
  const bool color =
      options.color == "always" || (options.color == "auto" && ::isatty(STDOUT_FILENO) == 1);
  // The listing is written as it is made, a block at a time.
  FdOutputFile out(STDOUT_FILENO, false);
  TextListing text(color, out);
  HtmlListing html(out);
  ListingSink* sink = options.html ? static_cast<ListingSink*>(&html) : &text;
  StreamedText& stream = options.html ? static_cast<StreamedText&>(html) : text;

  int status = kExitDone;
  try {
    if (options.html) html.BeginPage();
    for (const std::string& file : options.files) {
      std::optional<RunRequest> request = batch.Request(file);
      if (!request) {
        status = kExitTrouble;
        continue;
      }
      // Each run begins in the listing colour.
      if (options.html) {
        html.BeginFile(file);
      } else {
        text.BeginFile();
      }
      if (!batch.Run(file, ScreenMode(), std::move(*request), sink)) status = kExitTrouble;
      if (options.html) html.EndFile();
      // What a file's run listed is out before the next file is read.
      stream.Finish();
    }
    if (options.html) html.EndPage();
    stream.Finish();
  } catch (const Failure& failure) {
    ReportFailure(kStandardOutputName, failure);
    return kExitTrouble;
  }
  return status;
}

}  // namespace strata

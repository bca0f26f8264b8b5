// A printout staged beside its target replaces the target whole or not at
// all: over the in-memory file system a disk that fills up at any byte
// leaves the earlier printout and no other file.

#include "host/stream_ports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/condition.h"
#include "support/memory_file_system.h"
#include "support/raised_by.h"

namespace strata {
namespace {

using testing::MemoryFileSystem;
using testing::RaisedBy;

const std::string kPage = "\x1b" "EPRINT\x1b" "F 1\r\n\f\r\n";

TEST(StagedPrinterFileTest, ACompletePrintoutReplacesTheTargetAndNothingElseIsLeft) {
  MemoryFileSystem files;
  files.Store("out/lp.prn", "EARLIER");
  {
    StagedPrinterFile printer(files, "out/lp.prn");
    printer.Send(kPage);
    EXPECT_EQ(files.Load("out/lp.prn"), "EARLIER") << "replaced before the commit";
    EXPECT_EQ(files.Names("out").size(), 2u) << "the temporary file is beside the target";
    printer.Send(kPage);
    EXPECT_EQ(RaisedBy([&] { printer.EndJob(); }), std::nullopt);
    printer.Commit();
  }
  EXPECT_EQ(files.Load("out/lp.prn"), kPage + kPage);
  EXPECT_EQ(files.Names("out"), std::vector<std::string>{"lp.prn"});

  // Without a commit the printout goes and the target stays.
  {
    StagedPrinterFile printer(files, "out/lp.prn");
    printer.Send("NEVER");
  }
  EXPECT_EQ(files.Load("out/lp.prn"), kPage + kPage);
  EXPECT_EQ(files.Names("out"), std::vector<std::string>{"lp.prn"});
}

TEST(StagedPrinterFileTest, ADiskThatFillsUpAtAnyByteLeavesTheEarlierPrintout) {
  const std::size_t total = 3 * kPage.size();
  for (Condition failure : {Condition::kDiskFull, Condition::kDeviceIoError}) {
    for (std::size_t room = 0; room < total; ++room) {
      SCOPED_TRACE("room for " + std::to_string(room) + " bytes");
      MemoryFileSystem files;
      files.Store("lp.prn", "EARLIER");
      files.room = room;
      files.fail_with = failure;
      StagedPrinterFile printer(files, "lp.prn");
      // A send never raises: the printout is given up, and the end of the
      // job (and of every later one) says why.
      for (int page = 0; page < 3; ++page) EXPECT_NO_THROW(printer.Send(kPage));
      EXPECT_EQ(RaisedBy([&] { printer.EndJob(); }), failure);
      EXPECT_EQ(RaisedBy([&] { printer.EndJob(); }), failure);
      EXPECT_EQ(RaisedBy([&] { printer.Commit(); }), failure);
      printer.Discard();
      EXPECT_EQ(files.Load("lp.prn"), "EARLIER");
      EXPECT_EQ(files.Names(), std::vector<std::string>{"lp.prn"});
    }
  }
}

}  // namespace
}  // namespace strata

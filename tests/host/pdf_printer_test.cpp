/*
 * Turns printer bytes into PDFs and checks them both as files and as pages read back through PDF
 * tools. A PdfPrinter gathers what it is sent, and at the end of a job with something new writes
 * the whole printout so far to its path. WritePdfFile does this in one call for a given printout,
 * RenderPdf returns the PDF as a string, and MakePdf hands it to a callback piece by piece. The
 * tests that touch the disk share a fixture with a temporary folder, whose listing also shows any
 * staging file left behind.
 */
#include "host/pdf_printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console/condition.h"
#include "console/cp437.h"
#include "host/printer_destination.h"
#include "support/pdf_tools.h"
#include "support/raised_by.h"

namespace strata {
namespace {

namespace fs = std::filesystem;
using testing::PdfFont;
using testing::PdfFonts;
using testing::PdfPageCount;
using testing::PdfPageText;
using testing::PdfWords;
using testing::RaisedBy;

// A file that cannot be opened reads as an empty string, so a check on its start fails rather than
// the read itself.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// A sheet of the listing's kind: a framed header, lead lines, emphasis.
const std::string kSheet =
    "\xC9\xCD\xCD\xCD\xBB\r\n"
    "\xBA TEST.BAS 12-20-1993 PAGE# 1 \xBA\r\n"
    "\xC8\xCD\xCD\xCD\xBC\r\n"
    "\xC9\xCD\xCD\xCD>\x1b"
    "EFOR\x1b"
    "F I = 1 \x1b"
    "ETO\x1b"
    "F 3\r\n"
    "\xBA         \x1b"
    "EPRINT\x1b"
    "F I\r\n"
    "\xC8\xCD\xCD\xCD>\x1b"
    "ENEXT\x1b"
    "F I\r\n"
    "\f\r\n";

// gtest makes a new fixture object for each test, so no test sees the files of another.
class PdfPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "strata-pdf-XXXXXX").string();
    dir = ::mkdtemp(pattern.data());
  }
  void TearDown() override { fs::remove_all(dir); }

  // Sorted because a directory iterator gives entries in no set order. Folders and links are
  // listed too.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir;
};

TEST(PdfNameTest, APdfIsANameEndingInDotPdfInAnyCase) {
  for (const char* name : {"out.pdf", "OUT.PDF", "x.Pdf", "/tmp/a b/listing.pDf", ".pdf"}) {
    EXPECT_TRUE(IsPdfName(name)) << name;
  }
  // The dot is part of the ending, so "pdf" and "outpdf" fail while a bare ".pdf" passes, and
  // nothing may follow it.
  for (const char* name : {"", "pdf", "out.pdf.prn", "outpdf", "out.pd", "out.pdfx", "LPT1.PRN"}) {
    EXPECT_FALSE(IsPdfName(name)) << name;
  }
}

TEST(PdfNameTest, ThePrinterSettingChoosesThePdfPrinterForAPdfPathOnly) {
  auto pdf = ChoosePrinterDestination("listing.PDF");
  // Fatal on purpose: the next line dereferences the same cast.
  ASSERT_NE(dynamic_cast<PdfPrinter*>(pdf.get()), nullptr);
  EXPECT_EQ(dynamic_cast<PdfPrinter*>(pdf.get())->path(), "listing.PDF");
  // A print command is a command, whatever its arguments say.
  for (std::optional<std::string> setting :
       {std::optional<std::string>("|lp -o raw out.pdf"), std::optional<std::string>("out.prn"),
        std::optional<std::string>()}) {
    // The lp command ends in ".pdf" as well, so the ending alone cannot decide; the leading bar
    // has to count first.
    auto other = ChoosePrinterDestination(setting);
    EXPECT_NE(dynamic_cast<PrinterDestination*>(other.get()), nullptr) << setting.value_or("unset");
  }
}

TEST_F(PdfPrinterTest, EachJobLeavesTheWholePrintoutSoFarAsAPdfAndNoOtherFile) {
  const fs::path path = dir / "listing.pdf";
  PdfPrinter printer(path.string());
  printer.EndJob();  // nothing printed yet: no file
  EXPECT_FALSE(fs::exists(path));

  // The cut falls inside the header's date, just after its "12", so the pieces must be joined
  // before they are laid out.
  printer.Send(kSheet.substr(0, 20));
  printer.Send(kSheet.substr(20));
  EXPECT_FALSE(fs::exists(path)) << "written before the job ended";
  printer.EndJob();
  EXPECT_TRUE(ReadFile(path).starts_with("%PDF-"));
  EXPECT_EQ(PdfPageCount(path), 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"listing.pdf"}));

  struct stat before;
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  printer.EndJob();  // nothing new: the file stays as it is
  struct stat same;
  ASSERT_EQ(::stat(path.c_str(), &same), 0);
  // A rewrite by renaming would have given the path another inode, so the same number shows that
  // the empty job did not replace the file.
  EXPECT_EQ(same.st_ino, before.st_ino);

  printer.Send(kSheet + kSheet);
  printer.EndJob();
  // One sheet from the first job and two from this one: the file holds the printout from its
  // start, not just the last job.
  EXPECT_EQ(PdfPageCount(path), 3);
  EXPECT_EQ(Names(), (std::vector<std::string>{"listing.pdf"}));
  struct stat after;
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  // The old file still exists while its replacement is being written, so the two cannot share an
  // inode number.
  EXPECT_NE(after.st_ino, before.st_ino) << "replaced in place rather than renamed over";
}

TEST_F(PdfPrinterTest, TheSheetsAreLetterWithTheTextAndBothFacesEmbeddedAsSubsets) {
  const fs::path path = dir / "sheet.pdf";
  WritePdfFile(path.string(), kSheet);
  const std::string info = testing::CommandOutput("pdfinfo " + testing::ShellQuoted(path));
  // 8.5 by 11 inches at 72 points to the inch.
  EXPECT_NE(info.find("612 x 792 pts (letter)"), std::string::npos) << info;

  std::vector<std::string> names;
  for (const PdfFont& font : PdfFonts(path)) {
    EXPECT_TRUE(font.embedded) << font.name;
    EXPECT_TRUE(font.subset) << font.name;
    names.push_back(font.name);
  }
  EXPECT_NE(std::find(names.begin(), names.end(), "DejaVuSansMono"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "DejaVuSansMono-Bold"), names.end());

  const std::vector<std::string> text = PdfPageText(path, 1);
  ASSERT_GE(text.size(), 6u);
  EXPECT_EQ(text[0], "╔═══╗");
  EXPECT_EQ(text[1], "║ TEST.BAS 12-20-1993 PAGE# 1 ║");
  // The emphasised words come from the other font, yet must read back in one line with the plain
  // text, and the ESC codes must leave no trace.
  EXPECT_EQ(text[3], "╔═══>FOR I = 1 TO 3");
  EXPECT_EQ(text[4], "║         PRINT I");
  EXPECT_EQ(text[5], "╚═══>NEXT I");
}

TEST_F(PdfPrinterTest, EveryGlyphOfCodePage437ReadsBackAsItsOwnCharacterInBothFaces) {
  // The printer's control codes and the blanks (which print nothing) aside,
  // every byte is a glyph: 16 to a line, a blank between them, once plain
  // and once emphasised.
  auto is_glyph = [](int byte) {
    return byte != 0 && byte != 9 && byte != 10 && byte != 12 && byte != 13 && byte != 27 &&
           byte != ' ' && byte != 0xFF;
  };
  std::string bytes;
  std::vector<std::string> expected;
  // The literals are split because E and F are hex digits: written in one piece, "\x1bF" would be
  // read as a single escape that does not fit a char.
  for (const std::string face : {"\x1b" "F", "\x1b" "E"}) {
    for (int row = 0; row < 16; ++row) {
      std::string line;
      bytes += face;
      for (int byte = row * 16; byte < row * 16 + 16; ++byte) {
        // A skipped byte leaves no gap in either string. Row 0 loses 0, 9, 10, 12 and 13 and so
        // prints 11 glyphs; two faces of 16 rows make 32 lines, well within one sheet.
        if (!is_glyph(byte)) continue;
        bytes += static_cast<char>(byte);
        bytes += ' ';
        line += std::string(Cp437ToUtf8(static_cast<uint8_t>(byte))) + ' ';
      }
      bytes += "\r\n";
      // The blank after the last glyph prints nothing, so it must not be expected back.
      if (!line.empty()) line.pop_back();
      expected.push_back(line);
    }
  }
  const fs::path path = dir / "glyphs.pdf";
  WritePdfFile(path.string(), bytes);
  std::vector<std::string> text = PdfPageText(path, 1);
  ASSERT_GE(text.size(), expected.size());
  // Drops lines the reader may give beyond the printed ones; the assertion above makes sure that
  // this never pads a text that is too short.
  text.resize(expected.size());
  EXPECT_EQ(text, expected);
}

TEST_F(PdfPrinterTest, CellsSitAtTenPerInchAndSixLinesPerInchOrCondensedOnAWideSheet) {
  const fs::path path = dir / "grid.pdf";
  // A, 78 blanks and B fill the 80 columns that still fit at 10 per inch.
  std::string bytes = "A" + std::string(78, ' ') + "B\r\n";  // columns 1 and 80
  // 64 empty lines, 2 to 65, which put C on the last line of the sheet. Its line end already moves
  // to the next sheet, so the form feed below adds no blank one and the count stays at 2.
  for (int line = 2; line <= 65; ++line) bytes += "\r\n";
  bytes += "C\r\n";                                      // line 66
  bytes += "\f" + std::string(131, ' ') + "W\r\nX\r\n";  // column 132, then line 2
  WritePdfFile(path.string(), bytes);
  ASSERT_EQ(PdfPageCount(path), 2);

  auto find = [](const std::vector<testing::PdfWord>& words, const std::string& text) {
    auto it =
        std::find_if(words.begin(), words.end(), [&](const auto& w) { return w.text == text; });
    // A fatal assertion cannot be used in a lambda that returns a value, so a missing word is
    // reported here and an empty one returned instead of dereferencing the end.
    EXPECT_NE(it, words.end()) << text;
    return it == words.end() ? testing::PdfWord{} : *it;
  };
  // A quarter inch of margin either side of the 8 inches of 80 columns.
  const auto first = PdfWords(path, 1);
  EXPECT_NEAR(find(first, "A").x_min, 18, 0.5);
  // A column is 72 / 10 = 7.2 points wide, so column 80 starts at 18 + 568.8 = 586.8 and ends at
  // 594, a quarter inch short of the 612 point edge.
  EXPECT_NEAR(find(first, "B").x_min, 18 + 79 * 7.2, 0.5);
  EXPECT_NEAR(find(first, "B").x_max, 594, 0.5);
  // Line 66 ends at the bottom of the 11-inch sheet.
  EXPECT_NEAR(find(first, "C").y_min - find(first, "A").y_min, 65 * 12, 0.5);
  EXPECT_LE(find(first, "C").y_max, 792.5);

  // 132 columns on the same 8 inches: 16.5 characters per inch.
  const auto second = PdfWords(path, 2);
  // At 16.5 per inch a column is about 4.36 points wide: column 132 starts near 589.6 and ends at
  // 594, the same right edge as column 80 on the first sheet.
  EXPECT_NEAR(find(second, "W").x_min, 18 + 131 * 72 / 16.5, 0.5);
  EXPECT_NEAR(find(second, "W").x_max, 594, 0.5);
  // Only the width is condensed; lines stay 12 points apart.
  EXPECT_NEAR(find(second, "X").y_min - find(second, "W").y_min, 12, 0.5);
}

/// A printout of some hundred kilobytes of PDF: 20,000 numbered lines.
std::string LongPrintout() {
  std::string bytes;
  // The largest number, 19999 * 7919 = 158372081, fits an int. At 66 lines a sheet this makes 304
  // sheets.
  for (int line = 0; line < 20000; ++line) bytes += std::to_string(line * 7919) + "\r\n";
  return bytes;
}

TEST(PdfMakingTest, ThePdfIsHandedOnInBoundedPiecesAsItIsDrawnAndATakersFailureEndsIt) {
  const std::string printout = LongPrintout();
  std::vector<std::size_t> pieces;
  std::string pdf;
  MakePdf(printout, [&](std::string_view bytes) {
    pieces.push_back(bytes.size());
    pdf.append(bytes);
  });
  ASSERT_GT(pdf.size(), std::size_t{1} << 17);
  EXPECT_TRUE(pdf.starts_with("%PDF-"));
  // The end mark must start within the last 8 bytes, which leaves room for a line end after it.
  EXPECT_NE(pdf.find("%%EOF", pdf.size() - 8), std::string::npos);
  // Not held whole, nor handed a few bytes at a time.
  EXPECT_GE(pieces.size(), pdf.size() / (64 * 1024));
  // No piece may exceed 64 KiB, and the next check asks for an average of at least 16 KiB, so a
  // few small pieces are allowed but not a stream of them.
  EXPECT_LE(*std::max_element(pieces.begin(), pieces.end()), std::size_t{64 * 1024});
  EXPECT_LE(pieces.size(), pdf.size() / (16 * 1024));

  // What the taker raises comes out as it was raised, at its first piece.
  int taken = 0;
  EXPECT_EQ(RaisedBy([&] {
              MakePdf(printout, [&](std::string_view) {
                ++taken;
                throw Failure(Condition::kDeviceIoError, EIO);
              });
            }),
            Condition::kDeviceIoError);
  // Once the taker has thrown, it must not be called again, not even to finish the file.
  EXPECT_EQ(taken, 1);
}

TEST_F(PdfPrinterTest, AFileThatCannotBeWrittenIsAPrinterConditionAndTheOldFileStays) {
  const fs::path path = dir / "listing.pdf";
  PdfPrinter printer(path.string());
  printer.Send(kSheet);
  printer.EndJob();
  const std::string first = ReadFile(path);

  EXPECT_EQ(RaisedBy([&] { WritePdfFile((dir / "missing" / "x.pdf").string(), kSheet); }),
            Condition::kDeviceUnavailable);
  // Here the folder exists but the target's own name is taken by a directory, which no file can
  // replace.
  fs::create_directory(dir / "folder.pdf");
  EXPECT_EQ(RaisedBy([&] { WritePdfFile((dir / "folder.pdf").string(), kSheet); }),
            Condition::kDeviceUnavailable);
  // /dev/full can be opened but fails each write for lack of space, so this is a fault during
  // writing rather than a device that is unavailable.
  fs::create_symlink("/dev/full", dir / "full.pdf");
  EXPECT_EQ(RaisedBy([&] { WritePdfFile((dir / "full.pdf").string(), kSheet); }),
            Condition::kDeviceFault);
  EXPECT_TRUE(fs::is_symlink(dir / "full.pdf")) << "a device is written through, not replaced";

  // A job that fails leaves the last good file; the next job tries again.
  fs::rename(dir, dir.string() + ".away");
  printer.Send(kSheet);
  EXPECT_EQ(RaisedBy([&] { printer.EndJob(); }), Condition::kDeviceUnavailable);
  fs::rename(dir.string() + ".away", dir);
  EXPECT_EQ(ReadFile(path), first);
  // Nothing was sent since the failure, yet this job writes: the failed job's bytes are still held
  // and count as new. Two sheets show that they were neither lost nor added twice.
  printer.EndJob();
  EXPECT_EQ(PdfPageCount(path), 2);
  EXPECT_EQ(Names(), (std::vector<std::string>{"folder.pdf", "full.pdf", "listing.pdf"}));
}

TEST_F(PdfPrinterTest, AReplacedFileKeepsItsModeAndANewOneFollowsTheUmask) {
  const fs::path kept = dir / "kept.pdf";
  std::ofstream(kept) << "old";
  ASSERT_EQ(::chmod(kept.c_str(), 0640), 0);
  WritePdfFile(kept.string(), kSheet);
  struct stat status;
  ASSERT_EQ(::stat(kept.c_str(), &status), 0);
  // The mask leaves out the file type bits that st_mode also carries.
  EXPECT_EQ(status.st_mode & 07777, 0640u);

  // The umask belongs to the whole process, so it is put back right after the write. Here 0666
  // without 022 gives 0644.
  const mode_t old_mask = ::umask(022);
  const fs::path fresh = dir / "fresh.pdf";
  WritePdfFile(fresh.string(), kSheet);
  ::umask(old_mask);
  ASSERT_EQ(::stat(fresh.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0644u);
}

TEST_F(PdfPrinterTest, SourceDateEpochFixesTheCreationDateSoTheSamePrintoutGivesTheSameFile) {
  ::setenv("SOURCE_DATE_EPOCH", "86400", 1);
  const std::string first = RenderPdf(kSheet);
  // PDF dates count in whole seconds, so waiting more than one makes a date taken from the clock
  // differ between the two renderings.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  const std::string second = RenderPdf(kSheet);
  ::unsetenv("SOURCE_DATE_EPOCH");
  EXPECT_EQ(first, second);
  const fs::path path = dir / "dated.pdf";
  std::ofstream(path, std::ios::binary) << first;
  const std::string info =
      testing::CommandOutput("pdfinfo -isodates " + testing::ShellQuoted(path));
  // 86400 seconds is exactly one day after the start of 1970.
  EXPECT_NE(info.find("1970-01-02T00:00:00Z"), std::string::npos) << info;
}

TEST_F(PdfPrinterTest, APipeIsWrittenStraightThroughAndNeverWaitedOnForEver) {
  const fs::path path = dir / "pipe.pdf";
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  // Nobody reads it: not there, at once.
  EXPECT_EQ(RaisedBy([&] { WritePdfFile(path.string(), kSheet); }), Condition::kDeviceUnavailable);

  // A reader that takes everything.
  int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  // With O_NONBLOCK the reading end opens without waiting for a writer, so a reader is in place
  // before WritePdfFile looks for one. The flag is then cleared so that reads wait for data while
  // a writer is there.
  ASSERT_GE(reader, 0);
  ::fcntl(reader, F_SETFL, 0);
  std::string received;
  // Reading needs its own thread: a pipe holds a limited amount, and a writer with more than that
  // waits until someone reads.
  std::thread whole([&] {
    char buffer[4096];
    // Until the writer has come and gone.
    for (int wait = 0; wait < 10000; ++wait) {
      const ssize_t n = ::read(reader, buffer, sizeof buffer);
      if (n > 0) received.append(buffer, static_cast<std::size_t>(n));
      if (n > 0) continue;
      // A read of 0 bytes means that no writer has the pipe open. With nothing received yet the
      // writer is still to come, so the loop sleeps and retries; after some bytes it has finished.
      // The count bounds the wait if none comes.
      if (!received.empty()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  WritePdfFile(path.string(), kSheet);
  // The thread fills received, so it must have ended before the string is looked at.
  whole.join();
  ::close(reader);
  EXPECT_TRUE(received.starts_with("%PDF-"));
  EXPECT_TRUE(received.find("%%EOF") != std::string::npos);
  // A file renamed over the path would have replaced the pipe.
  EXPECT_TRUE(fs::is_fifo(path));

  // A reader that leaves after the first bytes: a fault, not SIGPIPE
  // (which would end this test program).
  reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ::fcntl(reader, F_SETFL, 0);
  std::thread leaving([&] {
    char buffer[64];
    // The loop ends at the first read that gives bytes, at most 64 of them, and the reading end is
    // then closed while most of the PDF is still unwritten.
    for (int wait = 0; wait < 10000 && ::read(reader, buffer, sizeof buffer) <= 0; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::close(reader);
  });
  // A PDF of more than a pipe holds, so the writer meets the closed end.
  const std::string pages = LongPrintout();
  ASSERT_GT(RenderPdf(pages).size(), std::size_t{1} << 17);
  EXPECT_EQ(RaisedBy([&] { WritePdfFile(path.string(), pages); }), Condition::kDeviceFault);
  leaving.join();
}

}  // namespace
}  // namespace strata

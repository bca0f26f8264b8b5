// The text and HTML listings are written to their output a block at a time
// while the run goes on, and a failing output is told at the end.

#include "cli/listing_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "console/condition.h"
#include "console/cp437.h"
#include "console/ports.h"
#include "listing/keywords.h"
#include "support/raised_by.h"

namespace strata::testing {
namespace {

/// Keeps every write; from the write numbered fail_at on, raises "Disk full".
class RecordingOutput : public OutputFile {
 public:
  void Write(std::string_view bytes) override {
    ++writes;
    if (fail_at > 0 && writes >= fail_at) Fail(Condition::kDiskFull);
    largest = std::max(largest, bytes.size());
    text.append(bytes);
  }
  void Close() override {}

  std::string text;
  int writes = 0;
  int fail_at = 0;
  std::size_t largest = 0;
};

constexpr int kLines = 20000;

/// A line of the listing: a lead line, a keyword and the rest.
void PutLine(ListingSink& sink, int i) {
  sink.PutLine("\xBA    ", "\x1b" "EPRINT\x1b" "F \"<" + std::to_string(i) + ">\"",
               TextEncoding::kCp437);
}

TEST(StreamedListingTest, TextGoesOutInBlocksWhileTheListingGrows) {
  for (bool color : {false, true}) {
    SCOPED_TRACE(color ? "colour" : "plain");
    RecordingOutput out;
    TextListing listing(color, out);
    std::string expected;
    for (int i = 0; i < kLines; ++i) {
      PutLine(listing, i);
      expected += color ? "║    \x1b[1mPRINT\x1b[0m \"<" : "║    PRINT \"<";
      expected += std::to_string(i) + ">\"\n";
      // Never more than a block and the line that filled it is held.
      ASSERT_LE(expected.size() - out.text.size(), StreamedText::kBlockSize + 64) << i;
    }
    EXPECT_GT(out.writes, 1);
    EXPECT_LE(out.largest, StreamedText::kBlockSize + 64);
    listing.Finish();
    EXPECT_EQ(out.text, expected);
  }
}

TEST(StreamedListingTest, HtmlPageIsWholeAfterTheLastFinish) {
  RecordingOutput out;
  HtmlListing listing(out);
  listing.BeginPage();
  listing.BeginFile("a<b>.bas");
  for (int i = 0; i < kLines; ++i) PutLine(listing, i);
  listing.EndFile();
  listing.Finish();
  const std::size_t after_file = out.text.size();
  listing.EndPage();
  listing.Finish();
  EXPECT_GT(out.writes, 2);
  EXPECT_EQ(out.text.rfind("<!DOCTYPE html>\n", 0), 0u);
  EXPECT_NE(out.text.find("<h1>a&lt;b&gt;.bas</h1>\n<pre>"), std::string::npos);
  EXPECT_NE(out.text.find("║    <b>PRINT</b> &quot;&lt;19999&gt;&quot;\n</pre>\n"),
            std::string::npos);
  EXPECT_EQ(out.text.substr(after_file), "</body>\n</html>\n");
}

TEST(StreamedListingTest, AFailedWriteStopsTheOutputAndFinishRaisesIt) {
  RecordingOutput out;
  out.fail_at = 2;
  TextListing listing(false, out);
  // The sink is called inside the run, where a failure must not escape.
  for (int i = 0; i < kLines; ++i) PutLine(listing, i);
  EXPECT_EQ(out.writes, 2) << "nothing is tried after the failure";
  EXPECT_EQ(RaisedBy([&] { listing.Finish(); }), Condition::kDiskFull);
  EXPECT_EQ(out.writes, 2);
}

/// How a listing shows its runs: each byte's form, and the switches to the
/// emphasis and back (none for text without colour).
struct ListingForms {
  const char* what;
  bool html;
  bool color;
  TextEncoding encoding;
  const char* on;
  const char* off;
};

/// A code page 437 byte as the listing shows it, made from its code point:
/// the tab kept, the beep dropped, HTML's four characters escaped.
std::string ShownByte(uint8_t byte, bool html) {
  if (html) {
    switch (byte) {
      case '&':
        return "&amp;";
      case '<':
        return "&lt;";
      case '>':
        return "&gt;";
      case '"':
        return "&quot;";
    }
  }
  if (byte == 9) return "\t";
  if (byte == 7) return "";
  std::string utf8;
  AppendUtf8(Cp437ToUnicode(byte), utf8);
  return utf8;
}

/// A run as the listing shows it: byte by byte in code page 437; a UTF-8
/// text keeps its characters of more than one byte.
std::string ShownRun(std::string_view run, const ListingForms& forms) {
  std::string out;
  if (forms.encoding == TextEncoding::kUtf8) {
    std::string utf8;
    AppendUtf8Shown(run, utf8);
    // Only ASCII bytes and bytes of no character were converted; HTML's
    // four are escaped after.
    for (char c : utf8) {
      out += forms.html && (c == '&' || c == '<' || c == '>' || c == '"')
                 ? ShownByte(static_cast<uint8_t>(c), true)
                 : std::string(1, c);
    }
    return out;
  }
  for (char c : run) out += ShownByte(static_cast<uint8_t>(c), forms.html);
  return out;
}

/// The listing of some lines made run by run from the screen runs, as the
/// screen draws them: each run shown in the colour the runs before it
/// left, the emphasis switched on or off in front of a run that shows
/// something, every line ended in the listing's colour.
std::string MadeRunByRun(const std::vector<std::pair<std::string, std::string>>& lines,
                         const ListingForms& forms) {
  std::string out;
  bool emphasised = false;
  bool bright = false;
  auto put = [&](std::string_view text, bool lead) {
    if (text.empty()) return;
    if (forms.color && emphasised != bright) out += emphasised ? forms.on : forms.off;
    bright = emphasised;
    ListingForms run_forms = forms;
    // The lead line is code page 437 always.
    if (lead) run_forms.encoding = TextEncoding::kCp437;
    out += ShownRun(text, run_forms);
  };
  for (const auto& line : lines) {
    put(line.first, true);
    const std::string_view piece = line.second;
    ForEachScreenRun(piece, [&](const ScreenRun& run) {
      if (run.colour != RunColour::kKeep) emphasised = run.colour == RunColour::kEmphasis;
      if (run.length > 0) put(piece.substr(run.from, run.length), false);
    });
    if (forms.color && bright) out += forms.off;
    bright = false;
    out += '\n';
  }
  return out;
}

TEST(StreamedListingTest, PiecesShowAsTheirScreenRuns) {
  // Pieces of printer codes among text: pairs at the start, at the end and
  // in a row, an ESC alone at the end, an ESC after a pair (shown), codes
  // that change nothing, glyphs and control bytes, short and long stretches.
  std::vector<std::pair<std::string, std::string>> lines = {
      {"", ""},
      {"\xBA    ", "\x1b" "E"},
      {"", "\x1b" "EPRINT\x1b" "F x"},
      {"\xC9\xCD\xCD\xCD>", "\x1b" "E\x1b" "F\x1b" "EIF\x1b" "F"},
      {"", "A\x1b"},
      {"", "\x1b" "E\x1b" "EB"},
      {"", "\x1b" "X\x1b" "F still bright"},
      {"  ", "\x1b\x1b" "E"},
      {"", "tab\there beep\x07 \x01\xB1 plain text longer than eight bytes \x1b" "E"},
      {"\xBA    \xBA    \xBA    \xC8\xCD\xCD\xCD>", std::string(100, 'x') + "\x1b" "F"},
      {"", "Gr\u00FC\u00DFe \u2551 caf\u00E9\x1b" "E\u00E9\x1b" "F\xC3\x1b" "F\xE2\x95"},
  };
  // Units of a lead line alike but for one byte, each after the other.
  for (int place = 0; place < 5; ++place) {
    for (const char other : {'>', '&', '\xCD', '\x07', '\0'}) {
      std::string unit = "\xC9\xCD\xCD\xCD>";
      unit[place] = other;
      lines.emplace_back("\xC9\xCD\xCD\xCD>" + unit + unit.substr(0, place), "x");
    }
  }
  // Every byte alone and in runs, behind a pair and across every place of
  // the sixteen bytes looked at a step.
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
  lines.emplace_back(all, all);
  for (int byte = 0; byte < 256; ++byte) {
    const std::string b(1, static_cast<char>(byte));
    lines.emplace_back(b, b);
    lines.emplace_back("", "\x1b" "E" + b + "\x1b" "F" + b + b + std::string(byte % 20, 'a') + b);
  }
  // A pair, a character of more bytes and an escape at every place of a
  // step and across its end: the bytes looked at are kept for the next stop.
  for (std::size_t place = 0; place < 34; ++place) {
    const std::string a(place, 'a');
    lines.emplace_back(a, a + "\x1b" "E<\x1b" "F&" + std::string(place % 17, 'b') + "\"\x1b" "E");
    lines.emplace_back("", a + "\xE2\x95\x91<" + a + "\xC9\x1b" "F\x1b" "E" + a);
  }
  std::mt19937 random(23);
  const char kBytes[] = {'\x1b', 'E', 'F', 'a', ' ', '\xBA', '\t', '\x07', '<', '"',
                         '&', '\xC3', '\xA9', '\xE2', '\x95', '\x91', '\x7f', '\0'};
  for (int n = 0; n < 3000; ++n) {
    std::string piece(random() % (n % 10 == 0 ? 90 : 40), ' ');
    for (char& c : piece) {
      c = random() % 8 == 0 ? static_cast<char>(random() % 256) : kBytes[random() % sizeof kBytes];
    }
    // Lead lines of the units of the box characters, or of any bytes at
    // all, whole units or not.
    std::string lead(n % 3 == 0 ? 0 : 5 * (random() % 4), ' ');
    for (std::size_t i = 0; i < lead.size(); i += 5) lead[i] = "\xBA\xC9\xCC\xC8"[random() % 4];
    if (n % 7 == 0) {
      lead.assign(random() % 24, ' ');
      for (char& c : lead) c = static_cast<char>(random() % 256);
    }
    lines.emplace_back(lead, piece);
  }
  const ListingForms cases[] = {
      {"text", false, false, TextEncoding::kCp437, "", ""},
      {"text in colour", false, true, TextEncoding::kCp437, "\x1b[1m", "\x1b[0m"},
      {"HTML", true, true, TextEncoding::kCp437, "<b>", "</b>"},
      {"UTF-8 text", false, false, TextEncoding::kUtf8, "", ""},
      {"UTF-8 text in colour", false, true, TextEncoding::kUtf8, "\x1b[1m", "\x1b[0m"},
      {"UTF-8 HTML", true, true, TextEncoding::kUtf8, "<b>", "</b>"},
  };
  for (const ListingForms& forms : cases) {
    RecordingOutput out;
    TextListing text(forms.color, out);
    HtmlListing html(out);
    ListingSink& sink = forms.html ? static_cast<ListingSink&>(html) : text;
    for (const auto& [lead, piece] : lines) {
      // Each text on the heap at its own size, so that a read past its end
      // is seen by the address sanitizer.
      const std::unique_ptr<char[]> lead_bytes(new char[lead.size() + 1]);
      const std::unique_ptr<char[]> piece_bytes(new char[piece.size() + 1]);
      lead.copy(lead_bytes.get(), lead.size());
      piece.copy(piece_bytes.get(), piece.size());
      sink.PutLine(std::string_view(lead_bytes.get(), lead.size()),
                   std::string_view(piece_bytes.get(), piece.size()), forms.encoding);
    }
    text.Finish();
    html.Finish();
    const std::string expected = MadeRunByRun(lines, forms);
    // The first line that differs is told.
    std::size_t line = 0;
    for (std::size_t at = 0; at < expected.size(); at = expected.find('\n', at) + 1, ++line) {
      const std::size_t until = expected.find('\n', at) + 1;
      ASSERT_EQ(out.text.substr(at, until - at), expected.substr(at, until - at))
          << forms.what << ", line " << line;
    }
    EXPECT_EQ(out.text, expected) << forms.what;
  }
}

}  // namespace
}  // namespace strata::testing

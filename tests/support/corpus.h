#pragma once
// The shared QuickBASIC corpus: real programs nobody here wrote, kept
// outside the project. The build names its place (STRATA_CORPUS_DIR); a
// checkout without it still runs every other test, and the corpus tests
// say that they were skipped, unless the build asks for the corpus
// (STRATA_REQUIRE_CORPUS, as the test script and CI do).

#include <string>
#include <string_view>
#include <vector>

namespace strata::testing {

/// The corpus directory the build was configured with.
const std::string& CorpusDir();
/// True when the corpus is there (its MANIFEST.tsv can be read).
bool HaveCorpus();
/// True when the build asks for the corpus: a missing one is a failure.
bool CorpusRequired();
/// What a test says when the corpus is missing.
std::string MissingCorpusMessage();

/// The host path of a file of the corpus, by its path inside it.
std::string CorpusPath(std::string_view file);
/// The text files the manifest lists (binary saves left out), by their
/// paths inside the corpus, in the manifest's order; empty without it.
std::vector<std::string> CorpusTextFiles();
/// Every file of the corpus but its manifest and read-me (binary saves and
/// odd line ends included), by their paths inside it, sorted; empty
/// without it.
std::vector<std::string> CorpusPrograms();

/// The whole content of a host file, read directly (for the corpus).
std::string ReadHostFile(const std::string& path);

}  // namespace strata::testing

/// Ends the test at once when the corpus is missing: skipped with a clear
/// message, or failed when the build asks for the corpus.
#define STRATA_NEEDS_CORPUS()                                    \
  do {                                                           \
    if (!::strata::testing::HaveCorpus()) {                      \
      if (::strata::testing::CorpusRequired()) {                 \
        FAIL() << ::strata::testing::MissingCorpusMessage();     \
      }                                                          \
      GTEST_SKIP() << ::strata::testing::MissingCorpusMessage(); \
    }                                                            \
  } while (false)

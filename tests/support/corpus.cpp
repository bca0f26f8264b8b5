/*
 * Locates the corpus under the directory compiled in as STRATA_CORPUS_DIR, and lists and reads its
 * files. The two listing functions give paths relative to that directory, which CorpusPath turns
 * into host paths for ReadHostFile. Without a corpus both lists are empty.
 */
#include "support/corpus.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace strata::testing {

const std::string& CorpusDir() {
  static const std::string dir = STRATA_CORPUS_DIR;
  return dir;
}

bool HaveCorpus() {
  std::error_code error;
  // With the error_code overload a missing folder answers false instead of throwing.
  return std::filesystem::is_regular_file(CorpusDir() + "/MANIFEST.tsv", error);
}

bool CorpusRequired() { return STRATA_REQUIRE_CORPUS != 0; }

std::string MissingCorpusMessage() {
  return "the QuickBASIC corpus is missing: no " + CorpusDir() +
         "/MANIFEST.tsv (configure with -DSTRATA_CORPUS_DIR=<folder> to point at it" +
         (CorpusRequired() ? "; this build requires it, STRATA_REQUIRE_CORPUS=ON)" : ")");
}

std::string CorpusPath(std::string_view file) {
  std::string path = CorpusDir();
  path.append("/").append(file);
  return path;
}

std::vector<std::string> CorpusTextFiles() {
  std::vector<std::string> files;
  std::ifstream manifest(CorpusPath("MANIFEST.tsv"));
  std::string row;
  std::getline(manifest, row);  // the column names
  while (std::getline(manifest, row)) {
    std::vector<std::string> fields;
    std::stringstream cells(row);
    for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
    // The size test comes first because fields[6] exists only in a row of seven or more cells;
    // shorter rows are passed over.
    if (fields.size() > 6 && fields[6] != "binary") files.push_back(fields[0]);
  }
  return files;
}

std::vector<std::string> CorpusPrograms() {
  std::vector<std::string> programs;
  if (!HaveCorpus()) return programs;
  const std::filesystem::path root = CorpusDir();
  std::error_code error;
  // A directory error ends the walk without an exception, keeping the names found so far.
  for (auto entry = std::filesystem::recursive_directory_iterator(root, error);
       !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
    if (!entry->is_regular_file()) continue;
    const std::string name = entry->path().filename().string();
    if (name == "MANIFEST.tsv" || name == "README.md") continue;
    programs.push_back(entry->path().lexically_relative(root).string());
  }
  // Directory order is unspecified, so sorting keeps the list the same between runs.
  std::sort(programs.begin(), programs.end());
  return programs;
}

std::string ReadHostFile(const std::string& path) {
  // Binary mode keeps CR LF pairs as stored; a file that cannot be opened reads as empty.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace strata::testing

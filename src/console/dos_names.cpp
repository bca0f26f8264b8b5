#include "console/dos_names.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "console/cp437.h"
#include "console/ports.h"

namespace strata {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

/// The name with its bytes above 127 turned from code page 437 into UTF-8,
/// the way the host spells such names: "CAF\x82.BAS" is "CAFé.BAS".
std::string Utf8Spelling(const std::string& name) {
  std::string utf8;
  for (char c : name) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x80) {
      utf8.push_back(c);
    } else {
      utf8.append(Cp437ToUtf8(byte));
    }
  }
  return utf8;
}

/// How many bytes of an entry are spelled exactly as typed (both of the
/// same length): the entry closest to the typed letter case wins.
std::size_t Agreement(std::string_view entry, std::string_view typed) {
  std::size_t same = 0;
  for (std::size_t i = 0; i < entry.size(); ++i) same += entry[i] == typed[i] ? 1 : 0;
  return same;
}

}  // namespace

std::string FindInDirectory(FileSystem& files, const std::string& directory,
                            const std::string& name) {
  if (name == "." || name == "..") return name;
  // The name as typed, and as the host spells letters beyond ASCII.
  std::vector<std::string> spellings = {name};
  if (std::string utf8 = Utf8Spelling(name); utf8 != name) spellings.push_back(std::move(utf8));
  for (const std::string& spelling : spellings) {
    if (files.Kind(JoinHostPath(directory, spelling)) != EntryKind::kMissing) return spelling;
  }
  for (const std::string& spelling : spellings) {
    const std::string* best = nullptr;
    std::size_t best_agreement = 0;
    const std::vector<std::string> entries = files.SameNamesIgnoringCase(directory, spelling);
    for (const std::string& entry : entries) {
      const std::size_t agreement = Agreement(entry, spelling);
      if (best == nullptr || agreement > best_agreement ||
          (agreement == best_agreement && entry < *best)) {
        best = &entry;
        best_agreement = agreement;
      }
    }
    if (best != nullptr) return *best;
  }
  return name;
}

std::string JoinHostPath(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  if (directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

std::string FindHostPath(FileSystem& files, const std::string& dos_name) {
  std::string_view rest = dos_name;
  // A drive letter and colon name no place on the host: "A:TEST.BAS" is
  // TEST.BAS in the working directory.
  if (rest.size() >= 2 && rest[1] == ':' &&
      ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z'))) {
    rest.remove_prefix(2);
  }
  const bool absolute = !rest.empty() && IsSeparator(rest.front());

  std::vector<std::string> components;
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = start;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    if (end > start) components.emplace_back(rest.substr(start, end - start));
    start = end + 1;
  }

  std::string path = absolute ? "/" : "";
  for (const std::string& component : components) {
    path = JoinHostPath(path, FindInDirectory(files, path, component));
  }
  return path;
}

}  // namespace strata

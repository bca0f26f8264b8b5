/*
 * Builds the file system port's shared operations on the calls each implementation supplies (List,
 * Open, Kind, Create), and splits the folder off a host path.
 */
#include "console/ports.h"

#include <random>

#include "console/dos_names.h"

namespace strata {

std::string FolderOf(const std::string& path) {
  const std::string::size_type slash = path.find_last_of('/');
  if (slash == std::string::npos) return std::string();
  // A slash at index 0 is kept: "/a" gives "/", since "" would mean the working directory, while
  // "/a/b" gives "/a".
  return path.substr(0, slash == 0 ? 1 : slash);
}

std::vector<std::string> FileSystem::SameNamesIgnoringCase(const std::string& directory,
                                                           const std::string& name) {
  std::vector<std::string> names = List(directory);
  // Erasing in place keeps the order listed; a directory that cannot be listed leaves the result
  // empty.
  std::erase_if(names, [&name](const std::string& entry) { return !SameNameIgnoringCase(entry, name); });
  return names;
}

std::string FileSystem::ReadAll(const std::string& path) {
  std::unique_ptr<InputFile> input = Open(path);
  std::string content;
  // A short read just goes round again, because Read returns 0 only at the end of the file.
  char buffer[65536];
  while (std::size_t n = input->Read(buffer, sizeof buffer)) content.append(buffer, n);
  return content;
}

FileSystem::Temporary FileSystem::CreateTemporary(const std::string& directory) {
  // A file system without exclusive creation of its own: a random name that
  // is not there yet.
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device random;
  for (;;) {
    std::string name = ".strata-";
    // The size of kLetters counts its closing zero byte, so one less keeps the index within 0 to
    // 61.
    for (int i = 0; i < 8; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    std::string path = directory.empty()            ? name
                       : directory.back() == '/' ? directory + name
                                                  : directory + "/" + name;
    if (Kind(path) != EntryKind::kMissing) continue;
    std::unique_ptr<OutputFile> file = Create(path);
    return Temporary{std::move(path), std::move(file)};
  }
}

}  // namespace strata

/*
 * Identifies a regular file by its device and inode numbers, so that a descriptor and a path, or
 * two hard links, that reach the same file give the same pair.
 */
#include "host/file_identity.h"

#include <sys/stat.h>

namespace strata {

namespace {

std::optional<FileIdentity> IdentityOf(const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

}  // namespace

std::optional<FileIdentity> RegularFileIdentity(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return IdentityOf(st);
}

std::optional<FileIdentity> RegularFileIdentity(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return IdentityOf(st);
}

}  // namespace strata

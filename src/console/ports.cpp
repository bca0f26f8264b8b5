#include "console/ports.h"

namespace strata {

std::string FileSystem::ReadAll(const std::string& path) {
  std::unique_ptr<InputFile> input = Open(path);
  std::string content;
  char buffer[65536];
  while (std::size_t n = input->Read(buffer, sizeof buffer)) content.append(buffer, n);
  return content;
}

}  // namespace strata

#pragma once
// Which regular file of the host a descriptor or a path names, whatever it
// is called: how a command tells that an output would land on its source.

#include <optional>
#include <string>

#include "console/ports.h"

namespace strata {

/// The identity of the regular file open as the descriptor, nothing for
/// anything else (a terminal, a pipe, a device) or a closed one.
std::optional<FileIdentity> RegularFileIdentity(int fd);
/// The identity of the regular file the path names (a link followed),
/// nothing for anything else or a missing one.
std::optional<FileIdentity> RegularFileIdentity(const std::string& path);

}  // namespace strata

#pragma once

#include <string>

namespace k58::sim {

// Makes `path` a symlink to the simulated adapter's slave device. An existing
// symlink is replaced; any other file there is refused and left alone. The
// reason, without the path, when it cannot.
bool MakeSlaveLink(const std::string& path, const std::string& slave, std::string& error);
// Removes `path` only while it still points at `slave`.
void RemoveSlaveLink(const std::string& path, const std::string& slave);

}  // namespace k58::sim

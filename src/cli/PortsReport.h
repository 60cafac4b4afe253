#pragma once

#include <string>

#include "cli/CliTexts.h"
#include "platform/PortNames.h"

namespace k58::cli {

// k58ta ports: COM1 to COM9 with the device each stands for, where that came
// from and whether this user may open it; one line per port under a heading.
std::string PortsTable(const PortTable& table, Language language);

// The same for scripts: an array of nine objects.
std::string PortsJson(const PortTable& table);

}  // namespace k58::cli

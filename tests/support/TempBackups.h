#pragma once

#include <string>
#include <vector>

#include "../startup/TempDir.h"
#include "settings/AutoBackups.h"

namespace k58 {

// Automatic backups in a fresh folder of the test's own, removed afterwards.
struct TempBackups {
  TempDir dir;
  AutoBackups backups{dir.File("state/k58ta/backups")};

  // The backups kept, newest first.
  std::vector<BackupListing> Kept() const {
    std::vector<BackupListing> kept;
    std::string error;
    backups.List(kept, error);
    return kept;
  }
};

}  // namespace k58

#pragma once

#include <QDialog>
#include <string>

#include "image/SettingsImage.h"
#include "settings/BackupFile.h"

class QTreeWidget;

namespace k58 {

// What a restore from a file would change, in the dialogs' words, before
// anything is sent: the settings that differ with the adapter's value and
// the file's, then those only one side has. "復元" goes on, "ｷｬﾝｾﾙ" stops.
class RestoreDiff : public QDialog {
  Q_OBJECT
 public:
  RestoreDiff(const SettingsImage& adapter, const Backup& backup, const std::string& path,
              QWidget* owner);

 private:
  void Fill(const SettingsImage& adapter, const Backup& backup);

  QTreeWidget* list_;
  int differences_ = 0;
};

}  // namespace k58

#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace k58 {

// The file dialogs of the file menu, one facade for the program. A test names
// the file the next dialog returns (an empty name for Cancel); that dialog is
// then not shown, and what it was asked to show is kept for the test.
class FileDialog {
 public:
  struct Request {
    QString caption;
    QString folder;      // where the dialog opens
    QString name;        // the name proposed for a save
    QStringList places;  // folders offered beside the list, first the backups
  };

  static FileDialog& Instance();

  // The file to write, or empty when the user cancelled. The dialog has
  // asked before an existing file is chosen.
  QString SaveFileName(QWidget* parent, const Request& request);
  // An existing file to read, or empty when the user cancelled.
  QString OpenFileName(QWidget* parent, const Request& request);

  void SetNextFileName(const QString& name) { next_ = name; }
  const Request& LastRequest() const { return last_; }

 private:
  FileDialog() = default;
  QString Ask(QWidget* parent, const Request& request, bool save);

  std::optional<QString> next_;
  Request last_;
};

}  // namespace k58

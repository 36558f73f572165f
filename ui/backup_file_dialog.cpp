/*
 * Shows a Qt file dialog for saving a backup, opening one or writing a frame trace, and returns
 * the path picked. If SetNextAnswer armed an answer, that answer is returned instead and no dialog
 * is shown. kSave and kTrace share the save setup and differ only in object name, filter and
 * default suffix.
 */
#include "ui/backup_file_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <utility>

#include "ui/save_dialog.h"

namespace orvu {

std::optional<QString> BackupFileDialog::Run(QWidget* parent, Purpose purpose,
                                             const QString& presetName) {
  // An armed answer is used once: armed_ is cleared and next_ reset to nullopt, so the next Run
  // shows a real dialog. An armed nullopt acts as a cancel.
  if (armed_) {
    armed_ = false;
    return std::exchange(next_, std::nullopt);
  }
  const bool trace = purpose == Purpose::kTrace;
  QFileDialog dialog(parent);
  dialog.setObjectName(trace ? QStringLiteral("TraceFileDlg") : QStringLiteral("BackupFileDlg"));
  dialog.setNameFilter(trace ? QStringLiteral("Ślad komunikacji (*.pcap)")
                             : QStringLiteral("Kopia ustawień kontrolera (*.json)"));
  dialog.setDirectory(QDir::currentPath());
  // kSave and kTrace both take this branch. Only kOpen limits the choice to existing files, and it
  // ignores presetName.
  if (purpose != Purpose::kOpen) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(trace ? QStringLiteral("pcap") : QStringLiteral("json"));
    dialog.selectFile(presetName);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
  }
  FitFileList(dialog);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  // An accepted dialog with nothing selected is treated as a cancel.
  if (chosen.isEmpty()) return std::nullopt;
  return chosen.first();
}

}  // namespace orvu

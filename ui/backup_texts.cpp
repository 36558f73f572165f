/*
 * Builds the Polish texts shown around restoring and comparing backups by filling the file path
 * and controller names into fixed templates with QString::arg.
 */
#include "ui/backup_texts.h"

namespace orvu {

QString RestoreRefusedHeading(const QString& file, const QString& controller) {
  return QStringLiteral("Kopii z pliku „%1” nie można przywrócić do kontrolera %2 - nic nie "
                        "zostanie zapisane:")
      .arg(file, controller);
}

QString RestoreNothingHeading(const QString& file, const QString& controller) {
  // The multi-argument arg fills by number, not by position in the text: %1 gets the file and %2
  // the controller, although %2 comes first here.
  return QStringLiteral("Kontroler %2 ma już przejścia z pliku „%1” - nie ma czego zapisać.")
      .arg(file, controller);
}

QString RestoreChangesHeading(const QString& file, const QString& controller,
                              const QString& fromController) {
  QString heading;
  // A non-empty fromController puts a warning ending in a newline before the heading, so the
  // heading starts its own line. An empty one yields the heading alone.
  if (!fromController.isEmpty())
    heading = QStringLiteral("Plik pochodzi z innego kontrolera: %1. Po zapisaniu własne "
                             "wyjścia, wejścia i czytniki kontrolera %2 zastąpią w przejściach "
                             "te kontrolera %1.\n")
                  .arg(fromController, controller);
  return heading + QStringLiteral("Zmiany w kontrolerze %2 według pliku „%1” (stare -> nowe):")
                       .arg(file, controller);
}

QString RestoreOntoOtherConfirmation(const QString& controller, const QString& fromController) {
  // Here %1 is fromController and %2 the current controller, and each appears twice in the label.
  return QStringLiteral("Przywróć na kontroler %2 kopię kontrolera %1 (%2 zastępuje %1)")
      .arg(fromController, controller);
}

QString RestoreVerifiedText(const QString& controller) {
  return QStringLiteral("Przywrócono i sprawdzono: kontroler %1 ma przejścia z kopii ustawień.")
      .arg(controller);
}

QString ComparisonHeading(const QString& fileSide, const QString& controllerSide, bool equal) {
  const QString sides = QStringLiteral("A: %1\nB: %2").arg(fileSide, controllerSide);
  // When equal is set, the "Bez różnic" line and a blank line come before the A/B sides. Otherwise
  // only the sides are returned.
  return equal ? QStringLiteral("Bez różnic\n\n") + sides : sides;
}

}  // namespace orvu

/*
 * Words every failure the window reports: fixed Polish templates, a table holding a "what
 * happened" and "what to do" pair for each FailureCause, and functions that join these with a path
 * or port and a closing details line of the system's words. Communication and file messages share
 * the table, but each side redirects the other's causes. CommWords sends file causes to the
 * generic kOther pair, and FileWords sends non-file causes to a file-specific pair. AllErrorTexts
 * gathers every template and table line into one list.
 */
#include "ui/error_texts.h"

#include <array>

#include "comm/endpoint.h"

namespace orvu {
namespace {

// Most messages end with this line, after a blank line, with the system's words filled into %1.
const QString kDetails = QStringLiteral("Szczegóły: %1");
const QString kReportNotWritten = QStringLiteral("Nie udało się zapisać raportu w pliku:\n„%1”");
const QString kNoController =
    QStringLiteral("Brak wybranego kontrolera - raport nie został zapisany.\n"
                   "Wybierz kontroler na liście urządzeń i kliknij „Raport” jeszcze raz.");

// The stale-choice texts take no argument and are returned as they stand.
const QString kPairGone =
    QStringLiteral("Wybrana para urządzeń nie jest już dostępna do zastąpienia.");
const QString kControllerChanged = QStringLiteral(
    "Wybrany kontroler zmienił się przed zapisem - konfiguracja nie została zapisana.");

const QString kDeviceGone = QStringLiteral(
    "Urządzenia z tej linii nie ma już na liście - nic nie zostało zrobione.");
const QString kRestoreChanged = QStringLiteral(
    "Kontroler zmienił się od podglądu przywracania - nic nie zostało zapisane.\n"
    "Wybierz „Przywróć z kopii…” jeszcze raz.");

// In each of these three headings, %1 is the file path.
const QString kBackupNotRead = QStringLiteral("Nie udało się odczytać kopii ustawień z pliku:\n„%1”");
const QString kBackupRefused =
    QStringLiteral("Plik nie jest poprawną kopią ustawień kontrolera i nie został użyty:\n„%1”");
const QString kBackupNotWritten = QStringLiteral("Nie udało się zapisać kopii ustawień w pliku:\n„%1”");
// A failed read uses these reasons instead of the table, because the table's file lines speak of
// saving.
const QString kReadMissing = QStringLiteral(
    "Plik albo folder nie istnieje (mógł zostać usunięty, przeniesiony albo odłączony).");
const QString kReadForbidden = QStringLiteral("Brak uprawnień do odczytu tego pliku.");
const QString kReadOther = QStringLiteral("System nie pozwolił odczytać tego pliku.");
const QString kReadAgain = QStringLiteral("Wybierz plik kopii ustawień jeszcze raz.");
const QString kWriteElsewhere = QStringLiteral(
    "Wybierz inny folder albo inną nazwę pliku i zapisz kopię jeszcze raz.");
// Used when the cause is a full disk or a read-only medium, where another folder on the same disk
// would not help.
const QString kWriteElsewhereDisk = QStringLiteral("Zapisz kopię na innym dysku albo zwolnij miejsce.");

const QString kTraceNotStarted =
    QStringLiteral("Nie udało się utworzyć pliku śladu komunikacji:\n„%1”");
const QString kTraceStopped = QStringLiteral(
    "Zapis śladu komunikacji w pliku:\n„%1”\nzostał przerwany. Plik zawiera ślad do tej chwili; "
    "komunikacja z urządzeniami trwa dalej.");
const QString kTraceElsewhere = QStringLiteral(
    "Wybierz „Zapisuj ślad komunikacji…” jeszcze raz i wskaż inny folder, inną nazwę pliku "
    "albo inny dysk.");

// RestoreUnverifiedText appends these directly to the controller's ErrText, with no separator
// added between the two.
const QString kRestoreNotAcknowledged =
    QStringLiteral("Kontroler %1 nie potwierdził zapisu przejść - jego wynik jest nieznany.");
const QString kRestoreHoldsFile = QStringLiteral(
    "Odczytane ponownie przejścia kontrolera %1 są takie jak w pliku. Przywróć kopię jeszcze "
    "raz, aby to potwierdzić.");
const QString kRestoreHoldsOther = QStringLiteral(
    "Odczytane ponownie przejścia kontrolera %1 nie są takie jak w pliku (plik -> kontroler):");
const QString kRestoreUnknown = QStringLiteral(
    "Nie udało się odczytać przejść po zapisie - wynik jest nieznany. Przed zapisem kontroler "
    "%1 miał (plik -> kontroler):");

// %1 is the line number and %2 the line's text. AddressRefusedText picks kBadPort when badPort is
// set.
const QString kNotAnAddress = QStringLiteral(
    "Wiersz %1: „%2” nie jest adresem IPv4 (na przykład 192.168.5.20 albo 192.168.5.20:45389).\n"
    "Lista nie została zapisana.");
const QString kBadPort = QStringLiteral(
    "Wiersz %1: „%2” - po dwukropku potrzebny jest numer portu od 0 do 65535.\n"
    "Lista nie została zapisana.");

// The table is indexed by the enum's value. This count covers the causes only up to kOther, so any
// cause after kOther would index past the end.
constexpr size_t kCauses = static_cast<size_t>(FailureCause::kOther) + 1;

// Indexed by FailureCause.
const std::array<CauseWords, kCauses>& Words() {
  // Entries follow the enum's order, one per cause. Reordering FailureCause without reordering
  // this table would pair causes with the wrong words.
  static const std::array<CauseWords, kCauses> words = {{
      // kPortHeld
      {QStringLiteral("Port UDP %1 jest zajęty przez inny program, najpewniej przez drugą "
                      "kopię orvuQ46 albo przez orvuq46-cli."),
       QStringLiteral("Zamknij tamten program. orvuQ46 połączy się sam, gdy port się zwolni, "
                      "i wtedy wyszuka urządzenia.")},
      // kNoNetwork
      {QStringLiteral("Brak sieci: komputer nie ma żadnego włączonego połączenia sieciowego, "
                      "przez które mógłby szukać urządzeń."),
       QStringLiteral("Podłącz kabel sieciowy albo włącz kartę sieciową lub Wi-Fi, a potem "
                      "kliknij „Przeszukaj sieć”.")},
      // kBroadcastRefused
      {QStringLiteral("System nie pozwolił wysłać zapytania, którym program szuka urządzeń w "
                      "sieci (rozgłoszenia UDP na port %1); zwykle blokuje je zapora sieciowa."),
       QStringLiteral("Zezwól programowi orvuQ46 na ruch UDP na porcie %1 w ustawieniach zapory, "
                      "a potem kliknij „Przeszukaj sieć”.")},
      // kNoPermission
      {QStringLiteral("Brak uprawnień do zapisu w tym folderze albo do tego pliku."),
       QStringLiteral("Zapisz raport w folderze, w którym możesz zapisywać (np. w Dokumentach), "
                      "albo poproś administratora o uprawnienia.")},
      // kDiskFull
      {QStringLiteral("Na dysku zabrakło miejsca."),
       QStringLiteral("Zwolnij miejsce na dysku albo zapisz raport na innym dysku.")},
      // kFolderMissing
      {QStringLiteral("Wybrany folder nie istnieje (mógł zostać usunięty, przeniesiony albo "
                      "odłączony)."),
       QStringLiteral("Wybierz istniejący folder i zapisz raport jeszcze raz.")},
      // kReadOnlyMedium
      {QStringLiteral("Nośnik jest tylko do odczytu (np. płyta CD albo pendrive z blokadą "
                      "zapisu)."),
       QStringLiteral("Zapisz raport na innym dysku.")},
      // kOther
      {QStringLiteral("Wystąpił nieoczekiwany błąd systemu."),
       QStringLiteral("Spróbuj jeszcze raz. Jeśli błąd się powtarza, uruchom program ponownie, "
                      "a szczegóły poniżej przekaż serwisowi.")},
  }};
  return words;
}

// The file counterpart of kOther: it speaks of a file that could not be saved rather than of an
// unexpected system error.
const CauseWords& OtherFileWords() {
  static const CauseWords words{
      QStringLiteral("System nie pozwolił zapisać tego pliku."),
      QStringLiteral("Wybierz inny folder albo inną nazwę pliku i zapisz raport jeszcze raz.")};
  return words;
}

// These are the four causes that come from writing a file. CommWords and FileWords split the table
// on this test.
bool IsFileCause(FailureCause cause) {
  return cause == FailureCause::kNoPermission || cause == FailureCause::kDiskFull ||
         cause == FailureCause::kFolderMissing || cause == FailureCause::kReadOnlyMedium;
}

// The port is filled in only where a template holds %1, so arg is never called on a text without a
// placeholder. Example: kBroadcastRefused with port 5000 fills both lines, while kNoNetwork fills
// neither. File messages pass an empty port, and their templates have no %1.
QString Message(const CauseWords& words, const QString& port, const QString& systemWords) {
  QString happened = words.happened;
  QString whatToDo = words.whatToDo;
  if (happened.contains(QLatin1String("%1"))) happened = happened.arg(port);
  if (whatToDo.contains(QLatin1String("%1"))) whatToDo = whatToDo.arg(port);
  return happened + QLatin1Char('\n') + whatToDo + QStringLiteral("\n\n") + DetailsLine(systemWords);
}

}  // namespace

// Example: kDiskFull met during communication gets the generic kOther pair, while kPortHeld keeps
// its own pair.
const CauseWords& CommWords(FailureCause cause) {
  return Words()[IsFileCause(cause) ? static_cast<size_t>(FailureCause::kOther)
                                    : static_cast<size_t>(cause)];
}

// Example: kDiskFull gets its own disk lines, while kPortHeld or kOther gets the file-specific
// pair from OtherFileWords.
const CauseWords& FileWords(FailureCause cause) {
  return IsFileCause(cause) ? Words()[static_cast<size_t>(cause)] : OtherFileWords();
}

QString DetailsLine(const QString& systemWords) { return kDetails.arg(systemWords); }

// The cause comes from CommFailureCause and the port from PortOf, which is given kUdpPort. The
// exception's what() becomes the details line.
QString CommFailureText(const std::exception& error) {
  return CommFailureText(CommFailureCause(error), PortOf(error, kUdpPort),
                         QString::fromUtf8(error.what()));
}

QString CommFailureText(FailureCause cause, uint16_t port, const QString& systemWords) {
  return Message(CommWords(cause), QString::number(port), systemWords);
}

// A report file's failure: the path heading, a blank line, then the file lines with no port.
QString ReportFailureText(const QString& path, FailureCause cause, const QString& systemWords) {
  return kReportNotWritten.arg(path) + QStringLiteral("\n\n") +
         Message(FileWords(cause), QString(), systemWords);
}

QString NoControllerReportText() { return kNoController; }

QString DeviceGoneText() { return kDeviceGone; }

QString AddressRefusedText(int line, const QString& text, bool badPort) {
  return (badPort ? kBadPort : kNotAnAddress).arg(QString::number(line), text);
}

QString RestoreChangedText() { return kRestoreChanged; }

QString BackupFileFailureText(const QString& path, FileFailure::Step step, FailureCause cause,
                              const QString& systemWords) {
  // kRead uses its own reasons: folder-missing and no-permission each have one, and any other
  // cause gets kReadOther. kRefused shows only the heading and the refusal as details. kWrite
  // breaks out of the switch to the code below.
  switch (step) {
    case FileFailure::Step::kRead: {
      const QString& happened = cause == FailureCause::kFolderMissing ? kReadMissing
                                : cause == FailureCause::kNoPermission ? kReadForbidden
                                                                       : kReadOther;
      return kBackupNotRead.arg(path) + QStringLiteral("\n\n") + happened + QLatin1Char('\n') +
             kReadAgain + QStringLiteral("\n\n") + DetailsLine(systemWords);
    }
    case FileFailure::Step::kRefused:
      return kBackupRefused.arg(path) + QStringLiteral("\n\n") + DetailsLine(systemWords);
    case FileFailure::Step::kWrite:
      break;
  }
  // For a write, the happened line comes from FileWords, so a non-file cause gets the generic file
  // line. Only a full disk or a read-only medium changes the advice.
  const QString& whatToDo = cause == FailureCause::kDiskFull || cause == FailureCause::kReadOnlyMedium
                                ? kWriteElsewhereDisk
                                : kWriteElsewhere;
  return kBackupNotWritten.arg(path) + QStringLiteral("\n\n") + FileWords(cause).happened +
         QLatin1Char('\n') + whatToDo + QStringLiteral("\n\n") + DetailsLine(systemWords);
}

// started picks the "stopped" heading for a trace that already ran. The what-to-do line is always
// kTraceElsewhere, never the table's, which speaks of reports.
QString TraceFailureText(const QString& path, bool started, FailureCause cause, const QString& systemWords) {
  return (started ? kTraceStopped : kTraceNotStarted).arg(path) + QStringLiteral("\n\n") +
         FileWords(cause).happened + QLatin1Char('\n') + kTraceElsewhere + QStringLiteral("\n\n") +
         DetailsLine(systemWords);
}

// Returns paragraphs joined by blank lines: a write-error paragraph only when writeError is given,
// then exactly one paragraph for the read-back result. The held lines are listed under kHoldsOther
// and kFailed, but not under kHoldsFile.
QString RestoreUnverifiedText(const QString& controller, const QString* writeError,
                              RestoreUnverified::ReadBack readBack, const QString* readError,
                              const QStringList& held) {
  QStringList parts;
  if (writeError) parts << *writeError + kRestoreNotAcknowledged.arg(controller);
  switch (readBack) {
    case RestoreUnverified::ReadBack::kHoldsFile: parts << kRestoreHoldsFile.arg(controller); break;
    case RestoreUnverified::ReadBack::kHoldsOther: parts << kRestoreHoldsOther.arg(controller) + QLatin1Char('\n') + held.join(QLatin1Char('\n')); break;
    case RestoreUnverified::ReadBack::kFailed:
      // Without a readError, the unknown-result sentence opens the paragraph on its own.
      parts << (readError ? *readError : QString()) + kRestoreUnknown.arg(controller) + QLatin1Char('\n') +
                   held.join(QLatin1Char('\n'));
      break;
  }
  return parts.join(QStringLiteral("\n\n"));
}

QString PairGoneText() { return kPairGone; }

QString ControllerChangedText() { return kControllerChanged; }

// Returns the fixed templates first, then both lines of each table entry in table order.
std::vector<QString> AllErrorTexts() {
  std::vector<QString> texts = {kDetails, kReportNotWritten, kNoController, kPairGone, kControllerChanged,
                                OtherFileWords().happened, OtherFileWords().whatToDo, kDeviceGone,
                                kRestoreChanged, kBackupNotRead, kBackupRefused, kBackupNotWritten,
                                kReadMissing, kReadForbidden, kReadOther, kReadAgain, kWriteElsewhere,
                                kWriteElsewhereDisk, kRestoreNotAcknowledged, kRestoreHoldsFile,
                                kRestoreHoldsOther, kRestoreUnknown, kNotAnAddress, kBadPort,
                                kTraceNotStarted, kTraceStopped, kTraceElsewhere};
  for (const CauseWords& words : Words()) {
    texts.push_back(words.happened);
    texts.push_back(words.whatToDo);
  }
  return texts;
}

}  // namespace orvu

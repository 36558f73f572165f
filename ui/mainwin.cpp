// The main window's frame: the panels composed and wired to the communication owner, start-up,
// the poll tick, what each outcome shows, and shutdown.
#include "ui/mainwin.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <utility>
#include <variant>

#include "comm/identity.h"
#include "ui/after_first_paint.h"
#include "ui/backup_texts.h"
#include "ui/controls.h"
#include "ui/device_panel.h"
#include "ui/ethernet_panel.h"
#include "ui/error_texts.h"
#include "ui/fonts.h"
#include "ui/lines_dialog.h"
#include "ui/passage_editor.h"
#include "ui/qtext.h"
#include "ui/report_action.h"
#include "ui/router_addresses.h"
#include "ui/save_question.h"
#include "ui/whelp.h"
#include "ui/window_comm.h"

using namespace orvu;

namespace {
// Poll interval in milliseconds; each timeout calls comm_->Tick.
constexpr int kTickMs = 1000;
}  // namespace

TMainWin::TMainWin(EndpointFactory makeEndpoint, CommMode commMode, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("MainWin"));
  // "[*]" is where Qt shows the modified mark that setWindowModified switches.
  setWindowTitle(QStringLiteral("orvuQ46 Tmp 0.0.1[*]"));
  setFont(ArialFont());
  setFixedSize(847, 590);
  // With no primary screen the window is not moved.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame(QPoint(0, 0), size());
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }

  // Emptied so UpdateModified has a baseline before any configuration is read or written.
  Clear(saved_);
  Clear(sent_);
  // Built in tab order: Ethernet, device panel, passages.
  ethernet_ = new EthernetPanel(this);
  devicePanel_ = new DevicePanel(this);
  editor_ = new PassageEditor(this);
  errors_ = new ErrorFrame(this);
  // The worker starts with the router addresses saved earlier as the targets it asks directly.
  comm_ = new WindowComm(std::move(makeEndpoint), commMode, AddressTargets(SavedAddresses()), this);

  // Requests that may discard edits come to the window first (EditsMayGo); search and page go
  // straight to comm_.
  connect(ethernet_, &EthernetPanel::chosen, this, &TMainWin::EthLstBoxClick);
  connect(ethernet_, &EthernetPanel::searchAsked, comm_, &WindowComm::Search);
  connect(ethernet_, &EthernetPanel::pageAsked, comm_, &WindowComm::OpenPage);
  connect(ethernet_, &EthernetPanel::helpAsked, this, [this] { ShowHelp(0); });
  connect(ethernet_, &EthernetPanel::backupAsked, this, &TMainWin::BackupAsked);
  connect(ethernet_, &EthernetPanel::restoreAsked, this, &TMainWin::RestoreAsked);
  connect(ethernet_, &EthernetPanel::compareAsked, this, &TMainWin::CompareAsked);
  connect(ethernet_, &EthernetPanel::addressesAsked, this, &TMainWin::AddressesAsked);
  connect(ethernet_, &EthernetPanel::traceAsked, this, &TMainWin::TraceAsked);
  connect(devicePanel_, &DevicePanel::deleteLostAsked, this, &TMainWin::DelLostBtnClick);
  connect(devicePanel_, &DevicePanel::replaceAsked, this, &TMainWin::ReplaceBtnClick);
  connect(devicePanel_, &DevicePanel::helpAsked, this, [this] { ShowHelp(1); });
  connect(editor_, &PassageEditor::writeAsked, this, &TMainWin::WrCfgBtnClick);
  connect(editor_, &PassageEditor::reportAsked, this, &TMainWin::RapCfgBtnClick);
  connect(editor_, &PassageEditor::helpAsked, this, [this] { ShowHelp(2); });
  connect(editor_, &PassageEditor::edited, this, &TMainWin::UpdateModified);

  connect(comm_, &WindowComm::busyChanged, this, &TMainWin::ShowBusy);
  connect(comm_, &WindowComm::lanChanged, this, &TMainWin::ShowLan);
  connect(comm_, &WindowComm::tickEnded, errors_, &ErrorFrame::TickEnded);
  connect(comm_, &WindowComm::writeEnded, this, &TMainWin::WriteEnded);
  // qOverload picks the Failure overload of Show; the same slot also takes a plain text.
  connect(comm_, &WindowComm::failed, errors_, qOverload<const Failure&>(&ErrorFrame::Show));
  connect(comm_, &WindowComm::restorePreviewed, this, &TMainWin::ShowRestorePreview);
  connect(comm_, &WindowComm::compared, this, &TMainWin::ShowComparison);
  connect(comm_, &WindowComm::restoreVerified, this, [this](const std::string& controller) {
    errors_->ShowNotice(RestoreVerifiedText(QtText(controller)));
  });
  connect(comm_, &WindowComm::pageOpened, this, [](const QString& url) {
    QDesktopServices::openUrl(QUrl(url));
  });

  UDPTimer = new QTimer(this);
  UDPTimer->setObjectName(QStringLiteral("UDPTimer"));
  UDPTimer->setInterval(kTickMs);
  connect(UDPTimer, &QTimer::timeout, this, &TMainWin::UDPTimerTimer);
  UDPTimer->start();

  FormCreate();
  AfterFirstPaint(this, [this] { PrepareValueListPopups(this); });
}

TMainWin::~TMainWin() {
  // The timer stops first, so no tick reaches comm_ while it is being deleted.
  UDPTimer->stop();
  // The worker finishes, closing every held session, while the panels still stand.
  delete comm_;
}

void TMainWin::SetAuxWindows(THelpWin* helpWin, TLokalizDlg* lokalizDlg) {
  HelpWin = helpWin;
  LokalizDlg = lokalizDlg;
}

void TMainWin::SetErrorHook(ErrorHook hook) { ErrorFrame::SetHook(std::move(hook)); }

bool TMainWin::Busy() const { return comm_->AnyPending(); }

void TMainWin::FormCreate() { comm_->StartUp(); }

void TMainWin::UDPTimerTimer() { comm_->Tick(); }

void TMainWin::EthLstBoxClick(int row) {
  // The lambda reruns this click once a write that saves the edits is acknowledged; a cancel puts
  // the mark back on the current device.
  switch (EditsMayGo([this, row] { EthLstBoxClick(row); })) {
    case GoOn::kNow: ChooseController(row); break;
    case GoOn::kAfterWrite: break;  // the line clicked stays marked until then
    case GoOn::kNot: ShowCurrentLine(); break;
  }
}

void TMainWin::ChooseController(int row) {
  // Chosen again: its tick failures are news again.
  const DevSetView& devices = comm_->Devices();
  // A row past the known devices skips the notice but still reaches Choose.
  if (row < devices.count) errors_->ChosenAgain(devices.dev[row].id);
  comm_->Choose(row);
}

void TMainWin::DelLostBtnClick() {
  if (EditsMayGo([this] { DelLostBtnClick(); }) == GoOn::kNow) comm_->DeleteLost();
}

void TMainWin::ReplaceBtnClick(int pair, const std::string& shownText) {
  // After the edits were written, the pair is checked against the list as it is then.
  const auto afterWrite = [this, pair, shownText] {
    if (isWindowModified()) ReplaceBtnClick(pair, shownText);  // edited meanwhile: ask again
    else comm_->Replace(pair, shownText, true);
  };
  // Without a pending write the pair goes at once; only the path after a write passes true as the
  // third argument.
  if (EditsMayGo(afterWrite) == GoOn::kNow) comm_->Replace(pair, shownText);
}

void TMainWin::ShowCurrentLine() {
  const DevSetView& devices = comm_->Devices();
  // Puts the list's mark back on the current device when the user's click does not go through.
  if (devices.Current()) ethernet_->ShowCurrent(devices.sel);
}

void TMainWin::WrCfgBtnClick() {
  // Pending edits are committed first so the config sent includes them.
  editor_->CommitPendingEdits();
  const DevView* controller = comm_->Devices().Current();
  if (!controller) return;
  // Kept so EditsMayGo can tell whether a running write already carries the editor's passages.
  sent_ = editor_->Config();
  comm_->Write(sent_, controller->id);
}

// Returns kNow when nothing is modified or there is no controller, kAfterWrite when a write will
// carry the edits (again then runs from WriteEnded), kNot when the user cancels; the final return
// covers an answer outside the three.
TMainWin::GoOn TMainWin::EditsMayGo(std::function<void()> again) {
  editor_->CommitPendingEdits();
  UpdateModified();
  const DevView* controller = comm_->Devices().Current();
  if (!isWindowModified() || !controller) return GoOn::kNow;
  // Example: the user wrote, then clicked another line before the acknowledgement, without
  // editing; the write in flight already holds these passages, so no question is asked.
  if (comm_->Busy().writing && SamePassages(editor_->Config(), sent_)) {
    afterWrite_ = std::move(again);
    // afterWrite_ is now set, so ShowBusy disables the editor and device panel until WriteEnded.
    ShowBusy();
    return GoOn::kAfterWrite;
  }
  switch (AskToSave(this, QtText(DevName(controller->id)))) {
    case SaveAnswer::kSave:
      afterWrite_ = std::move(again);
      WrCfgBtnClick();
      ShowBusy();
      return GoOn::kAfterWrite;
    case SaveAnswer::kDiscard:
      return GoOn::kNow;
    case SaveAnswer::kCancel:
      return GoOn::kNot;
  }
  return GoOn::kNot;
}

// saved_ is the configuration last read or acknowledged; any difference marks the title.
void TMainWin::UpdateModified() { setWindowModified(!SamePassages(editor_->Config(), saved_)); }

void TMainWin::WriteEnded(const std::optional<CtrlConfig>& acknowledged) {
  // A write that was not acknowledged keeps the edits, and what waited for it does not happen:
  // the error frame says why.
  std::function<void()> then = std::exchange(afterWrite_, nullptr);
  ShowBusy();  // nothing waits any longer: the editor and the panel take edits again
  if (!acknowledged) {
    // Only an action that was waiting moves the list's mark back to the current device.
    if (then) ShowCurrentLine();
    return;
  }
  // The acknowledged config becomes the baseline, which normally clears the modified mark.
  saved_ = *acknowledged;
  UpdateModified();
  if (then) then();
}

void TMainWin::closeEvent(QCloseEvent* event) {
  const GoOn goOn = EditsMayGo([this] { close(); });
  // A write may have been acknowledged already (the worker inline): nothing is left to lose.
  const bool written = goOn == GoOn::kAfterWrite && !afterWrite_ && !isWindowModified();
  // A cancel, or a write still in flight, keeps the window open; the stored close() runs again
  // after the acknowledgement.
  if (goOn == GoOn::kNow || written) event->accept();
  else event->ignore();
}

void TMainWin::RapCfgBtnClick() {
  // Without the dialog given by SetAuxWindows, the report does nothing; report errors are shown as
  // text.
  if (!LokalizDlg) return;
  RunReportAction(this, *LokalizDlg, saveRapDlg_, editor_->Config(), comm_->Devices(),
                  [this](const QString& text) { errors_->Show(text); });
}

void TMainWin::ShowHelp(int page) {
  // Without a help window nothing opens; the panels ask for pages 0, 1 and 2.
  if (!HelpWin) return;
  HelpWin->SetPage(page);
  HelpWin->exec();
}

// The row is turned into an identity at click time; later work finds the device by it, since lines
// may move.
std::optional<uint32_t> TMainWin::DeviceOfLine(int row) const {
  const DevSetView& devices = comm_->Devices();
  if (row < 0 || row >= devices.count) return std::nullopt;
  return devices.dev[row].id;
}

namespace {

// encodeName gives the file system's local encoding of the chosen path.
std::string FilePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

void TMainWin::BackupAsked(int row) {
  const std::optional<uint32_t> id = DeviceOfLine(row);
  if (!id) return;
  const std::optional<QString> path = backupDlg_.Run(
      this, BackupFileDialog::Purpose::kSave, QtText(DevName(*id)) + QStringLiteral(".json"));
  if (path) comm_->Backup(*id, FilePath(*path));
}

void TMainWin::RestoreAsked(int row) {
  const std::optional<uint32_t> id = DeviceOfLine(row);
  // The restored controller becomes the current one, showing what it holds then.
  if (!id || EditsMayGo([this, row] { RestoreAsked(row); }) != GoOn::kNow) return;
  const std::optional<QString> path = backupDlg_.Run(this, BackupFileDialog::Purpose::kOpen);
  if (path) comm_->PreviewRestore(*id, FilePath(*path));
}

void TMainWin::ShowRestorePreview(const RestorePreview& preview) {
  const QString controller = QtText(preview.controller);
  const QString file = QString::fromStdString(preview.path);
  QStringList lines;
  QString heading;
  QString action;
  QString confirmation;
  // Problems win: a refused file gets only the reasons and no button; then no changes; only a list
  // of changes offers "Zapisz".
  if (!preview.problems.empty()) {
    heading = RestoreRefusedHeading(file, controller);
    for (const std::string& line : preview.problems) lines << QString::fromStdString(line);
  } else if (preview.changes.empty()) {
    heading = RestoreNothingHeading(file, controller);
  } else {
    const QString fromController =
        preview.otherController ? QtText(DevName(preview.fileControllerId)) : QString();
    heading = RestoreChangesHeading(file, controller, fromController);
    for (const std::string& line : preview.changes) lines << QString::fromStdString(line);
    action = QStringLiteral("Zapisz");
    // A file of another controller may just be the wrong file, and writing it overwrites a
    // working controller: only once the user confirms which one takes whose place.
    if (preview.otherController) confirmation = RestoreOntoOtherConfirmation(controller, fromController);
  }
  LinesDialog dialog(this, QStringLiteral("Przywróć z kopii"), heading, lines, action, confirmation);
  dialog.setObjectName(QStringLiteral("RestoreDlg"));
  // Only the changes case has an action, so only it can send the restore.
  if (dialog.exec() == QDialog::Accepted && !action.isEmpty()) comm_->Restore(preview);
}

void TMainWin::CompareAsked(int row) {
  const std::optional<uint32_t> id = DeviceOfLine(row);
  if (!id) return;
  const std::optional<QString> path = backupDlg_.Run(this, BackupFileDialog::Purpose::kOpen);
  if (path) comm_->Compare(*id, FilePath(*path));
}

void TMainWin::ShowComparison(const Comparison& comparison) {
  QStringList lines;
  for (const std::string& line : comparison.lines) lines << QString::fromStdString(line);
  LinesDialog dialog(this, QStringLiteral("Porównaj z kopią"),
                     ComparisonHeading(QString::fromStdString(comparison.fileSide),
                                       QString::fromStdString(comparison.controllerSide),
                                       lines.isEmpty()),
                     lines);
  dialog.setObjectName(QStringLiteral("CompareDlg"));
  dialog.exec();
}

void TMainWin::AddressesAsked() {
  AddressesDialog dialog(this, SavedAddresses(), [this](const QString& why) { errors_->Show(why); });
  if (dialog.exec() != QDialog::Accepted) return;
  // The lines are saved before the worker gets them as its new targets.
  SaveAddresses(dialog.Lines());
  comm_->AskDirectly(AddressTargets(dialog.Lines()));
}

void TMainWin::TraceAsked() {
  // A running trace is stopped without a file dialog; otherwise a file is asked for first.
  if (comm_->Tracing()) {
    comm_->Trace(std::nullopt);
    return;
  }
  const std::optional<QString> path =
      backupDlg_.Run(this, BackupFileDialog::Purpose::kTrace, QStringLiteral("orvuq46.pcap"));
  if (path) comm_->Trace(FilePath(*path));
}

OperatingMode TMainWin::CurrentMode() const {
  const DevView* current = comm_->Devices().Current();
  // With no current device the editor is shown in kBlokada mode.
  return current ? ModeOf(current->mode) : OperatingMode::kBlokada;
}

void TMainWin::ShowLan(const LanOutcome& lan) {
  const bool choicePending = comm_->ChoicePending();
  ethernet_->ShowChanges(lan.list, choicePending);
  const DevSetView& devices = comm_->Devices();
  ethernet_->ShowDevices(devices);
  ethernet_->ShowTracing(comm_->Tracing());
  // The list shows the current device, unless the user has already chosen another.
  if (!choicePending && devices.Current()) ethernet_->ShowCurrent(devices.sel);

  const OperatingMode mode = CurrentMode();
  // A replaced model resets the editor and baseline; a reread device part keeps the edits and
  // saved_; otherwise only a requested redraw happens.
  if (const auto* replaced = std::get_if<ConfigReplaced>(&lan.cfg)) {
    editor_->Show(replaced->cfg, mode, replaced->firstPassage);
    // The panel shows the editor's config after Show, not the raw config received.
    devicePanel_->Show(editor_->Config(), devices.Current());
    saved_ = replaced->cfg;
    UpdateModified();
  } else if (const auto* reread = std::get_if<DeviceListReread>(&lan.cfg)) {
    editor_->ShowDevicePart(reread->cfg, mode);
    devicePanel_->Show(editor_->Config(), devices.Current());
  } else if (std::get<ConfigKept>(lan.cfg).redraw) {
    editor_->Show(mode);
  }
  ShowBusy();
  // The error frame learns whether the endpoint is open and whether a search ran.
  errors_->Reached(lan.endpointOpen, lan.searched);
}

void TMainWin::ShowBusy() {
  const CommBusy busy = comm_->Busy();
  // "www" needs a device and no endpoint being opened.
  ethernet_->ShowBusy(busy.searching, comm_->Devices().count > 0 && !busy.opening);
  // While a read that replaces the model is pending, or an action that will start one waits
  // for a write, neither the editor nor the panel takes edits or clicks it would discard.
  const bool replacing = busy.rereading || afterWrite_ != nullptr;
  devicePanel_->setEnabled(!replacing);
  editor_->setEnabled(!replacing);
  editor_->SetWriting(busy.writing);
  // The wait cursor shows only while user-started work is pending, not during ticks alone.
  if (busy.userWork) setCursor(Qt::WaitCursor);
  else unsetCursor();
}

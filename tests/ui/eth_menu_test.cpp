// The Ethernet list's menu: backup, restore and comparison of a controller's configuration
// through real files, and the addresses every search also asks directly.
// First: a member of the backup records is named like one of Qt's keywords.
#include "backup/backup_io.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>

#include "comm/identity.h"
#include "comm/posix_udp.h"
#include "comm/frames.h"
#include "comm/le.h"
#include "sim/udp_server.h"
#include "tests/comm/pcap_read.h"
#include "tests/sim/tool_endpoint.h"
#include "tests/ui/backup_as_taken_from.h"
#include "tests/ui/window_fixture.h"
#include "ui/backup_texts.h"
#include "ui/error_texts.h"
#include "ui/qtext.h"
#include "ui/router_addresses.h"

namespace orvu::test {
namespace {

class EthMenuTest : public WindowTest {
 public:
  void SetUp() override {
    WindowTest::SetUp();
    SaveAddresses({});
  }

  // The demo LAN: K46_01201 (Serwis) on line 0, K46_01202 (Instalacja) on 1, K46_01203
  // (Blokada) on 2.
  TMainWin& StartDemo() {
    AddScenario(lan, DemoScenario());
    TMainWin& w = Start();
    w.show();
    return w;
  }

  // The lines window of that name: its heading and lines noted, then the button clicked.
  void AnswerLines(const char* dialog, const char* button) {
    WhenShown(QString::fromLatin1(dialog), [this, button](QWidget& open) {
      shownHeading = Named<QLabel>(open, "LinesHeading")->text();
      shownLines = Named<QPlainTextEdit>(open, "LinesText")->toPlainText();
      Click(Named<QPushButton>(open, button));
    });
  }

  QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

  static void AsTakenFrom(const QString& path, unsigned serial) { RewriteAsTakenFrom(path.toStdString(), serial); }

  QTemporaryDir dir;
  QString shownHeading, shownLines;
};

TEST_F(EthMenuTest, ItemsInOrderAndOnlyAReadableControllerOffersItsConfiguration) {
  StartDemo();
  ChooseInMenu(0, "none");
  EXPECT_EQ(menuItems, (std::vector<QString>{QStringLiteral("Kopia ustawień…"),
                                             QStringLiteral("Przywróć z kopii…"),
                                             QStringLiteral("Porównaj z kopią…"), QStringLiteral("-"),
                                             QStringLiteral("Adresy kontrolerów za routerem…"),
                                             QStringLiteral("Zapisuj ślad komunikacji…")}));
  ChooseInMenu(2, "none");  // locked in Blokada
  EXPECT_EQ(menuItems, (std::vector<QString>{QStringLiteral("Kopia ustawień… (off)"),
                                             QStringLiteral("Przywróć z kopii… (off)"),
                                             QStringLiteral("Porównaj z kopią… (off)"), QStringLiteral("-"),
                                             QStringLiteral("Adresy kontrolerów za routerem…"),
                                             QStringLiteral("Zapisuj ślad komunikacji…")}));
  // The menu key and Shift+F10 open it on the current line.
  for (auto [key, modifiers] : {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
    menuItems.clear();
    WhenShown(QStringLiteral("EthMenu"), [this](QWidget& open) { Pick(open, "none"); });
    QTest::keyClick(ui->EthLstBox, key, modifiers);
    EXPECT_EQ(menuItems.size(), 6u);
    EXPECT_EQ(menuItems[0], QStringLiteral("Kopia ustawień…"));
  }
  EXPECT_TRUE(errors.empty());
}

// The backup is the CLI's file; the real save dialog proposes "NAME.json".
TEST_F(EthMenuTest, BackupWritesTheControllersFileThroughTheRealDialog) {
  StartDemo();
  QDir::setCurrent(dir.path());
  QString preset;
  WhenShown(QStringLiteral("BackupFileDlg"), [&](QWidget& open) {
    auto& dialog = static_cast<QFileDialog&>(open);
    auto* name = Named<QLineEdit>(dialog, "fileNameEdit");
    preset = name->text();
    name->setText(QStringLiteral("site A"));  // no suffix typed
    QTest::keyClick(name, Qt::Key_Return);
    if (dialog.isVisible()) {
      ADD_FAILURE() << "the save dialog did not take the name";
      dialog.reject();
    }
  });
  ChooseInMenu(1, "BackupAct");
  EXPECT_EQ(preset, QStringLiteral("K46_01202.json"));
  EXPECT_TRUE(errors.empty());
  const Backup file = ReadBackupFile(Path("site A.json").toStdString());
  EXPECT_EQ(DevName(file.controllerId), "K46_01202");
  EXPECT_EQ(file.passages.size(), 1u);
  EXPECT_EQ(Devices().sel, 0);  // the window's own controller stays
}

TEST_F(EthMenuTest, AFileThatCannotBeWrittenOrReadIsToldLikeAReport) {
  StartDemo();
  win->BackupDlg().SetNextAnswer(Path("no such folder/K46_01201.json"));
  ChooseInMenu(0, "BackupAct");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Nie udało się zapisać kopii ustawień w pliku:")))
      << errors[0].toStdString();
  win->BackupDlg().SetNextAnswer(Path("missing.json"));
  ChooseInMenu(0, "CompareAct");
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_TRUE(errors[1].startsWith(QStringLiteral("Nie udało się odczytać kopii ustawień z pliku:")));
  QFile junk(Path("junk.json"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("{}");
  junk.close();
  win->BackupDlg().SetNextAnswer(junk.fileName());
  ChooseInMenu(0, "RestoreAct");
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_TRUE(errors[2].startsWith(QStringLiteral("Plik nie jest poprawną kopią ustawień")));
}

// Compared right after the backup: no difference; after an edit written: the difference, as
// the CLI's diff prints it.
TEST_F(EthMenuTest, CompareListsTheDifferencesOrSaysThereAreNone) {
  StartDemo();
  win->BackupDlg().SetNextAnswer(Path("a.json"));
  ChooseInMenu(0, "BackupAct");
  win->BackupDlg().SetNextAnswer(Path("a.json"));
  AnswerLines("CompareDlg", "LinesCloseBtn");
  ChooseInMenu(0, "CompareAct");
  EXPECT_TRUE(shownHeading.startsWith(QStringLiteral("Bez różnic"))) << shownHeading.toStdString();
  ASSERT_TRUE(Choose(ui->AlarmCb, Ref(0, 1)));
  Click(ui->WrCfgBtn);
  win->BackupDlg().SetNextAnswer(Path("a.json"));
  AnswerLines("CompareDlg", "LinesCloseBtn");
  ChooseInMenu(0, "CompareAct");
  EXPECT_TRUE(shownHeading.startsWith(QStringLiteral("A: ") + Path("a.json")));
  EXPECT_TRUE(shownLines.contains(QStringLiteral("passage 1, alarm")));
  EXPECT_TRUE(shownLines.contains(QStringLiteral(" -> ")));
  EXPECT_TRUE(errors.empty());
}

// A file whose devices the controller does not have: every reason listed, nothing written.
TEST_F(EthMenuTest, ARefusedRestoreListsItsReasonsAndWritesNothing) {
  StartDemo();
  win->BackupDlg().SetNextAnswer(Path("other.json"));
  ChooseInMenu(1, "BackupAct");
  win->BackupDlg().SetNextAnswer(Path("other.json"));
  WhenShown(QStringLiteral("RestoreDlg"), [this](QWidget& open) {
    shownHeading = Named<QLabel>(open, "LinesHeading")->text();
    EXPECT_EQ(open.findChild<QPushButton*>(QStringLiteral("LinesActionBtn")), nullptr);
    Click(Named<QPushButton>(open, "LinesCloseBtn"));
  });
  ChooseInMenu(0, "RestoreAct");
  EXPECT_TRUE(shownHeading.startsWith(QStringLiteral("Kopii z pliku"))) << shownHeading.toStdString();
  EXPECT_EQ(lan.Device(0).WrittenPassages().size(), 0u);
  EXPECT_TRUE(errors.empty());
}

// Restored and read back: the box says it is verified, and the window shows what the controller
// holds now.
TEST_F(EthMenuTest, AVerifiedRestoreIsToldAndShown) {
  StartDemo();
  const int alarm = Cfg().outRefs[0][kSlotAlarm];
  win->BackupDlg().SetNextAnswer(Path("before.json"));
  ChooseInMenu(0, "BackupAct");
  ASSERT_TRUE(Choose(ui->AlarmCb, Ref(0, 1)));
  Click(ui->WrCfgBtn);
  ASSERT_EQ(lan.Device(0).WrittenPassages().size(), 1u);

  win->BackupDlg().SetNextAnswer(Path("before.json"));
  AnswerLines("RestoreDlg", "LinesActionBtn");
  ChooseInMenu(0, "RestoreAct");
  EXPECT_TRUE(shownLines.contains(QStringLiteral("passage 1, alarm")));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], RestoreVerifiedText(QStringLiteral("K46_01201")));
  EXPECT_EQ(lan.Device(0).WrittenPassages().size(), 2u);
  EXPECT_EQ(Cfg().outRefs[0][kSlotAlarm], alarm);
  EXPECT_EQ(ui->AlarmCb->itemData(0).toInt(), alarm == kNone ? kNone : alarm);
  EXPECT_FALSE(win->isWindowModified());
}

// A copy of another controller (the one K46_01201 replaced) is written only once the box naming
// both is ticked: until then "Zapisz" is off and not the default, so neither Enter nor a click
// on it nor closing writes anything.
TEST_F(EthMenuTest, ACopyOfAnotherControllerIsWrittenOnlyOnceTheBoxIsTicked) {
  StartDemo();
  const int alarm = Cfg().outRefs[0][kSlotAlarm];
  win->BackupDlg().SetNextAnswer(Path("old.json"));
  ChooseInMenu(0, "BackupAct");
  AsTakenFrom(Path("old.json"), 1209);
  ASSERT_TRUE(Choose(ui->AlarmCb, Ref(0, 1)));
  Click(ui->WrCfgBtn);
  ASSERT_EQ(lan.Device(0).WrittenPassages().size(), 1u);
  const std::vector<uint8_t> edited = lan.Device(0).Passages();

  win->BackupDlg().SetNextAnswer(Path("old.json"));
  QString confirmation;
  WhenShown(QStringLiteral("RestoreDlg"), [&](QWidget& open) {
    shownHeading = Named<QLabel>(open, "LinesHeading")->text();
    shownLines = Named<QPlainTextEdit>(open, "LinesText")->toPlainText();
    auto* box = Named<QCheckBox>(open, "LinesConfirmBox");
    auto* save = Named<QPushButton>(open, "LinesActionBtn");
    confirmation = box->text();
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(save->isDefault());
    QTest::keyClick(box, Qt::Key_Return);
    Click(save);
    EXPECT_TRUE(open.isVisible());
    // Ticked, then unticked again: off again.
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_TRUE(save->isEnabled());
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_FALSE(save->isEnabled());
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(open.isVisible());
    Click(Named<QPushButton>(open, "LinesCloseBtn"));
  });
  ChooseInMenu(0, "RestoreAct");
  EXPECT_TRUE(shownHeading.startsWith(QStringLiteral("Plik pochodzi z innego kontrolera: K46_01209.")))
      << shownHeading.toStdString();
  EXPECT_TRUE(shownLines.contains(QStringLiteral("passage 1, alarm")));
  EXPECT_EQ(confirmation,
            RestoreOntoOtherConfirmation(QStringLiteral("K46_01201"), QStringLiteral("K46_01209")));
  EXPECT_EQ(lan.Device(0).WrittenPassages().size(), 1u);
  EXPECT_EQ(lan.Device(0).Passages(), edited);
  EXPECT_TRUE(errors.empty());

  win->BackupDlg().SetNextAnswer(Path("old.json"));
  WhenShown(QStringLiteral("RestoreDlg"), [](QWidget& open) {
    QTest::keyClick(Named<QCheckBox>(open, "LinesConfirmBox"), Qt::Key_Space);
    Click(Named<QPushButton>(open, "LinesActionBtn"));
  });
  ChooseInMenu(0, "RestoreAct");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], RestoreVerifiedText(QStringLiteral("K46_01201")));
  EXPECT_EQ(lan.Device(0).WrittenPassages().size(), 2u);
  EXPECT_EQ(Cfg().outRefs[0][kSlotAlarm], alarm);
  EXPECT_FALSE(win->isWindowModified());

  // Nothing left to write, so nothing to confirm.
  win->BackupDlg().SetNextAnswer(Path("old.json"));
  WhenShown(QStringLiteral("RestoreDlg"), [this](QWidget& open) {
    shownHeading = Named<QLabel>(open, "LinesHeading")->text();
    EXPECT_EQ(open.findChild<QCheckBox*>(QStringLiteral("LinesConfirmBox")), nullptr);
    EXPECT_EQ(open.findChild<QPushButton*>(QStringLiteral("LinesActionBtn")), nullptr);
    Click(Named<QPushButton>(open, "LinesCloseBtn"));
  });
  ChooseInMenu(0, "RestoreAct");
  EXPECT_TRUE(shownHeading.startsWith(QStringLiteral("Kontroler K46_01201 ma już"))) << shownHeading.toStdString();
  EXPECT_EQ(lan.Device(0).WrittenPassages().size(), 2u);
}

// The simulated LAN loses every acknowledgement of the write: the outcome is told as unknown,
// with what reading back found.
class AckLosingLan : public EndpointRef {
 public:
  using EndpointRef::EndpointRef;
  size_t Receive(uint8_t* buf, size_t cap, int timeoutMs, std::string* from) override {
    for (;;) {
      const size_t n = EndpointRef::Receive(buf, cap, timeoutMs, from);
      const bool writeAck = n > 10 && std::string(reinterpret_cast<char*>(buf), 4) == "MMDC" &&
                            buf[10] == ('c' | 0x80);
      if (!writeAck) return n;
    }
  }
};

TEST_F(EthMenuTest, ARestoreWhoseAcknowledgementIsLostIsToldAsUnknown) {
  AddScenario(lan, DemoScenario());
  bool losing = false;
  win = std::make_unique<TMainWin>(
      [&]() -> std::unique_ptr<Endpoint> {
        if (losing) return std::make_unique<AckLosingLan>(lan);
        return std::make_unique<EndpointRef>(lan);
      },
      TMainWin::CommMode::kInline);
  ui.emplace(*win);
  ui->UDPTimer->stop();
  win->show();
  win->BackupDlg().SetNextAnswer(Path("before.json"));
  ChooseInMenu(0, "BackupAct");
  ASSERT_TRUE(Choose(ui->AlarmCb, Ref(0, 1)));
  Click(ui->WrCfgBtn);
  // The window's endpoint is made once: a second window on the losing LAN.
  ui.reset();
  win.reset();
  losing = true;
  win = std::make_unique<TMainWin>([&] { return std::make_unique<AckLosingLan>(lan); },
                                   TMainWin::CommMode::kInline);
  ui.emplace(*win);
  ui->UDPTimer->stop();
  win->show();
  win->BackupDlg().SetNextAnswer(Path("before.json"));
  AnswerLines("RestoreDlg", "LinesActionBtn");
  ChooseInMenu(0, "RestoreAct");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].contains(QStringLiteral("nie potwierdził zapisu"))) << errors[0].toStdString();
  EXPECT_TRUE(errors[0].contains(QStringLiteral("są takie jak w pliku")));
  EXPECT_GE(lan.Device(0).WrittenPassages().size(), 2u);
}

// The list is checked line by line, remembered across runs, and OK searches with it: a
// controller that no broadcast reaches is found (real sockets on loopback).
TEST_F(EthMenuTest, AddressesBehindARouterAreCheckedRememberedAndAskedByEverySearch) {
  SimUdpServer server(clock);
  server.AddDevice(SmallInstallation(1209, "127.0.0.2", 2));
  server.Start();
  UdpConfig config = ToolEndpointConfig(server);
  config.broadcastTo = {{"127.0.0.3", server.Port()}};  // where no controller listens
  auto open = [&] {
    ui.reset();
    win.reset();  // closes its sessions first, as a window that was closed
    win = std::make_unique<TMainWin>([config] { return std::make_unique<PosixUdpEndpoint>(config); },
                                     TMainWin::CommMode::kInline);
    ui.emplace(*win);
    ui->UDPTimer->stop();
    win->show();
  };
  open();
  ASSERT_EQ(ui->EthLstBox->count(), 0);

  const QString target = QStringLiteral("127.0.0.2:%1").arg(server.Port());
  // A bad line is refused with its reason, the dialog stays open, nothing is saved.
  WhenShown(QStringLiteral("AddressesDlg"), [&](QWidget& dialog) {
    auto* edit = Named<QPlainTextEdit>(dialog, "AddressesEd");
    edit->setPlainText(QStringLiteral("  %1 \n\n10.1.2.300\n").arg(target));
    Click(Named<QPushButton>(dialog, "AddressesOkBtn"));
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], AddressRefusedText(2, QStringLiteral("10.1.2.300"), false));
    edit->setPlainText(QStringLiteral("  %1 \n").arg(target));
    QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);  // Ctrl+Enter is OK
  });
  ChooseInMenu(0, "AddressesAct");
  EXPECT_EQ(SavedAddresses(), QStringList{target});
  ASSERT_EQ(ui->EthLstBox->count(), 1);
  EXPECT_TRUE(Line(ui->EthLstBox, 0).contains(QStringLiteral("K46_01209")));

  // A new run asks the saved address from its first search on.
  open();
  ASSERT_EQ(ui->EthLstBox->count(), 1);
  EXPECT_EQ(ui->DoorTc->count(), 3);
  WhenShown(QStringLiteral("AddressesDlg"), [&](QWidget& dialog) {
    EXPECT_EQ(Named<QPlainTextEdit>(dialog, "AddressesEd")->toPlainText(), target);
    static_cast<QDialog&>(dialog).reject();
  });
  ChooseInMenu(0, "AddressesAct");
  EXPECT_EQ(errors.size(), 1u) << errors.back().toStdString();
  ui.reset();
  win.reset();
}

// The command character and direction of each frame of a trace: "D" a request, "D'" a reply,
// "?" a discovery request.
std::vector<std::string> Commands(const TraceRead& read) {
  std::vector<std::string> commands;
  for (const TracedPacket& p : read.packets) {
    const std::vector<uint8_t>& f = p.payload;
    if (f.size() < 12) continue;
    const bool secured = f[3] == 'C' && f.size() >= 19;
    if (!secured && GetLe32(&f[4]) == kEveryDevice) {
      commands.push_back("?");
      continue;
    }
    const char cmd = secured ? char(f[10] & 0x7F) : char(f[3]);
    const bool reply = secured ? (f[10] & 0x80) != 0 : f.size() > 12;
    commands.push_back(std::string(1, cmd) + (reply ? "'" : ""));
  }
  return commands;
}

// Chosen, the item asks for a file in the real save dialog (".pcap" appended) and records from
// then on, checked; chosen again it stops. A trace still running when the window closes holds
// the sessions the window closes last.
TEST_F(EthMenuTest, TraceRecordsUntilChosenAgainOrTheWindowCloses) {
  StartDemo();
  QDir::setCurrent(dir.path());
  QString preset;
  WhenShown(QStringLiteral("TraceFileDlg"), [&](QWidget& open) {
    auto& dialog = static_cast<QFileDialog&>(open);
    auto* name = Named<QLineEdit>(dialog, "fileNameEdit");
    preset = name->text();
    name->setText(QStringLiteral("ślad"));
    QTest::keyClick(name, Qt::Key_Return);
    if (dialog.isVisible()) {
      ADD_FAILURE() << "the save dialog did not take the name";
      dialog.reject();
    }
  });
  ChooseInMenu(0, "TraceAct");
  EXPECT_EQ(preset, QStringLiteral("orvuq46.pcap"));
  const std::string path = QFile::encodeName(dir.filePath(QStringLiteral("ślad.pcap"))).toStdString();
  ASSERT_TRUE(std::filesystem::exists(path)) << QDir(dir.path()).entryList().join(QLatin1Char(' ')).toStdString();
  ChooseInMenu(0, "none");
  EXPECT_EQ(menuItems.back(), QStringLiteral("Zapisuj ślad komunikacji… (checked)"));

  ChooseDevice(1);  // K46_01202: its status, session, device list and passages
  ChooseInMenu(0, "TraceAct");  // stops, without a dialog
  ChooseInMenu(0, "none");
  EXPECT_EQ(menuItems.back(), QStringLiteral("Zapisuj ślad komunikacji…"));
  const TraceRead read = ReadTrace(path);
  EXPECT_EQ(read.trailing, 0u);
  EXPECT_EQ(Commands(read), (std::vector<std::string>{"O", "O'", "O", "O'", "K", "K'", "D", "D'", "C", "C'"}));
  ASSERT_FALSE(read.packets.empty());
  const DatagramEnds& first = read.packets[0].ends;
  EXPECT_EQ(first.srcIp, 0u);  // the window's end: every address, the device port
  EXPECT_EQ(first.srcPort, kUdpPort);
  EXPECT_EQ(first.dstIp, ParseIp("192.168.1.22"));
  EXPECT_EQ(first.dstPort, kUdpPort);
  Click(ui->SearchEthBtn);
  EXPECT_EQ(ReadTrace(path).packets.size(), read.packets.size()) << "recorded after it stopped";

  // Started again into another file, it runs until the window closes its sessions.
  win->BackupDlg().SetNextAnswer(Path("last.pcap"));
  ChooseInMenu(0, "TraceAct");
  ui.reset();
  win.reset();
  const std::vector<std::string> last = Commands(ReadTrace(Path("last.pcap").toStdString()));
  ASSERT_GE(last.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(last.end() - 2, last.end()), (std::vector<std::string>{"s", "s'"}));
  EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
}

// A file that cannot be created is told and no trace runs; one that stops taking records (a
// file size limit stands for a full disk) is told once, the item unchecked, and the
// communication goes on.
TEST_F(EthMenuTest, ATraceThatCannotBeWrittenIsToldOnceAndStopsNothingElse) {
  StartDemo();
  win->BackupDlg().SetNextAnswer(Path("no such folder/t.pcap"));
  ChooseInMenu(0, "TraceAct");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], TraceFailureText(Path("no such folder/t.pcap"), false, FailureCause::kFolderMissing,
                                        QStringLiteral("No such file or directory")));
  ChooseInMenu(0, "none");
  EXPECT_EQ(menuItems.back(), QStringLiteral("Zapisuj ślad komunikacji…"));

  const QString path = Path("full.pcap");
  win->BackupDlg().SetNextAnswer(path);
  ChooseInMenu(0, "TraceAct");
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct sigaction ignore {}, previous{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  rlimit limited = saved;
  limited.rlim_cur = 300;
  setrlimit(RLIMIT_FSIZE, &limited);
  ChooseDevice(1);
  win->UDPTimerTimer();
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &previous, nullptr);

  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[1], TraceFailureText(path, true, FailureCause::kOther, QStringLiteral("File too large")));
  ChooseInMenu(0, "none");
  EXPECT_EQ(menuItems.back(), QStringLiteral("Zapisuj ślad komunikacji…"));
  EXPECT_EQ(ui->DoorTc->count(), 1) << "K46_01202 was read all the same";
  const TraceRead read = ReadTrace(path.toStdString());
  EXPECT_GT(read.packets.size(), 2u);
  EXPECT_GT(read.trailing, 0u);
}

}  // namespace
}  // namespace orvu::test

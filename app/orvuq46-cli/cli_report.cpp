// report: the window's "Raport" file for one controller, or for every controller found.
#include "app/orvuq46-cli/cli_commands.h"
#include "app/orvuq46-cli/cli_text.h"
#include "app/orvuq46-cli/every_controller.h"
#include "comm/cp1250.h"
#include "comm/identity.h"
#include "model/report.h"

namespace orvu {
namespace {

// The window converts the location the same way; here the user hears about what is lost.
void WarnIfLocationAltered(const std::string& utf8, std::ostream& err) {
  if (Utf8FromCp1250(Cp1250FromUtf8(utf8)) != utf8)
    err << "orvuq46-cli: warning: the location has characters that Windows-1250 cannot hold; "
           "the report shows '?' for them\n";
}

ControllerFiles ReportFiles(const CliRequest& request, std::ostream& err) {
  WarnIfLocationAltered(request.location, err);
  const ReportDate date = request.date.value_or(Today());
  return ControllerFiles{
      "reports", ".txt", [date](const UdpDev& dev) { return Utf8(FileDateText(date) + " " + DevName(dev.id)); },
      [location = Cp1250FromUtf8(request.location), date](UdpDev& dev, const CtrlConfig& cfg) {
        return ReportText(cfg, DevName(dev.id), location, date);
      }};
}

}  // namespace

int RunReport(const CliRequest& request, CliLan& lan, std::ostream&, std::ostream& err) {
  return WriteForOneController(request, lan, err, ReportFiles(request, err));
}

int RunReportAll(const CliRequest& request, CliLan& lan, std::ostream&, std::ostream& err) {
  return WriteForEveryController(request, lan, err, ReportFiles(request, err));
}

}  // namespace orvu

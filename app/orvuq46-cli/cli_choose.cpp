// Choosing the controller a command names, as the window's click on its list line does.
#include "app/orvuq46-cli/cli_commands.h"
#include "app/orvuq46-cli/cli_text.h"
#include "comm/identity.h"
#include "comm/interfaces.h"

namespace orvu {
namespace {

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

}  // namespace

UdpDev* ChooseAndRead(const CliRequest& request, CliLan& lan, std::ostream& err, int& status) {
  const CliTarget& target = *request.target;
  const std::vector<UdpDev*> found = SearchForTarget(lan.Set(), target);
  if (found.empty()) {
    if (const std::optional<UdpDevSet::Stranger> other = FindStranger(lan.Set(), target)) {
      err << "orvuq46-cli: " << Utf8(DevName(other->id)) << " (" << Ipv4Text(other->ip)
          << ") answered the search, but it is a device of type " << TypeCode(other->id) << " ("
          << Utf8(Trimmed(TypeName(DevClass(other->id)))) << "), not a controller of type " << kControllerType
          << ", the only kind this program reads\n";
      status = kExitUsage;
      return nullptr;
    }
    Put(err, NotFoundText(target));
    status = ErrNumber(ErrCode::kNoAnswer);
    return nullptr;
  }
  if (found.size() > 1) {
    // Identities that differ only in the suffix bits share a name; guessing would read, and
    // report, the wrong controller.
    err << "orvuq46-cli: " << target.text << " names " << found.size() << " devices (";
    for (size_t i = 0; i < found.size(); ++i) err << (i ? ", " : "") << found[i]->IpText();
    err << "); give the IP address instead\n";
    status = kExitUsage;
    return nullptr;
  }
  ReadControllerPatiently(*found[0], lan.Cfg(), NotesTo(err));
  return found[0];
}

}  // namespace orvu

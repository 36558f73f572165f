// The commands that write a controller's file: one controller into the file named by -o, or
// (--all) every controller found, up to --jobs of them read at a time, each into a file of its
// own in one directory; one that fails is reported and the others still get theirs.
#pragma once
#include <functional>
#include <ostream>
#include <string>

#include "app/orvuq46-cli/cli_args.h"
#include "app/orvuq46-cli/cli_lan.h"

namespace orvu {

// What a file command writes of one controller.
struct ControllerFiles {
  std::string noun;       // the files in the closing line of --all: "reports"
  std::string extension;  // ".txt"
  // The file's name in the directory, UTF-8 and without the extension: known from the search,
  // before the controller is read. Twins get their address appended.
  std::function<std::string(const UdpDev& dev)> name;
  // The file's bytes, once the controller has been read into cfg. Both are called from the
  // threads that read controllers side by side.
  std::function<std::string(UdpDev& dev, const CtrlConfig& cfg)> bytes;
};

// Each file is made ready first (model/replacing_file.h), so a path that cannot be written fails
// before its controller is bothered; then the controller is read and the bytes replace the file.
int WriteForOneController(const CliRequest& request, CliLan& lan, std::ostream& err,
                          const ControllerFiles& files);
// Returns 0, the first failure's status, or the stop's (interrupt.h) after a signal.
int WriteForEveryController(const CliRequest& request, CliLan& lan, std::ostream& err,
                            const ControllerFiles& files);

}  // namespace orvu

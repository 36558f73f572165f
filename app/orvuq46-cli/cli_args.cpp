/*
 * Turns the words after the program name into a CliRequest, args[0] being the command, and rejects
 * everything else with a UsageError that carries the command, so the error can point to that
 * command's help. A first pass looks only for --help and skips the values of options that take
 * one. A second pass walks the words with ArgReader, records each option at most once and collects
 * the rest as operands. TakeOperands then assigns the operands by command, and Validate checks the
 * rules that span several options, so the order of options on the line does not matter.
 */
#include "app/orvuq46-cli/cli_args.h"

#include <string_view>

namespace orvu {
namespace {

// The match is exact and case-sensitive: "Show" or "disc" gives kNone, which ParseCliArgs rejects
// as an unknown command.
CliCommand CommandNamed(std::string_view word) {
  if (word == "discover") return CliCommand::kDiscover;
  if (word == "show") return CliCommand::kShow;
  if (word == "report") return CliCommand::kReport;
  if (word == "backup") return CliCommand::kBackup;
  if (word == "restore") return CliCommand::kRestore;
  if (word == "diff") return CliCommand::kDiff;
  return CliCommand::kNone;
}

bool IsHelp(std::string_view word) { return word == "--help" || word == "-h"; }

// Walks the words after the command, one option or operand at a time.
class ArgReader {
 public:
  // Keeps a reference to args, which must outlive the reader; reading starts at index 1 because
  // args[0] is the command.
  ArgReader(const std::vector<std::string>& args, CliCommand command)
      : args_(args), command_(command) {}

  bool Done() const { return next_ >= args_.size(); }
  const std::string& Take() { return args_[next_++]; }

  // The value of an option: "--name VALUE" or "--name=VALUE".
  std::string Value(const std::string& option, const std::string& inlineValue, bool hasInline) {
    // An inline value is returned even when empty ("--dir=" gives ""). The separate form takes the
    // next word whatever it is, so "-o --json" names the file "--json". Callers reject the empty
    // cases themselves.
    if (hasInline) return inlineValue;
    if (Done()) Fail(option + " needs a value");
    return Take();
  }

  // Const so the free helpers can fail through a const reader; the command it records selects the
  // hint RunCli prints.
  [[noreturn]] void Fail(const std::string& message) const { throw UsageError(message, command_); }

 private:
  const std::vector<std::string>& args_;
  CliCommand command_;
  size_t next_ = 1;
};

// A repeat fails even with the same value: "--all --all" or "-o a -o a" is a usage error.
void SetOnce(bool& seen, const std::string& option, const ArgReader& reader) {
  if (seen) reader.Fail(option + " given twice");
  seen = true;
}

// The controller a word names; a usage error for anything else.
CliTarget TargetOf(const std::string& word, const ArgReader& reader) {
  const std::optional<CliTarget> target = ParseTarget(word);
  if (!target) reader.Fail("'" + word + "' is neither a device name such as K46_00125 nor an IPv4 address");
  return *target;
}

// The words that are neither options nor their values: controllers, and files for restore
// and diff.
void TakeOperands(CliRequest& r, const std::vector<std::string>& words, const ArgReader& reader) {
  // Discover takes no operands, restore and diff exactly two, and the rest at most one, so "show A
  // B" fails naming 'B'. Diff's two words stay raw because each is judged file or controller only
  // when it is loaded. A missing controller is left for Validate, since report --all must have
  // none.
  switch (r.command) {
    case CliCommand::kDiscover:
      if (!words.empty()) reader.Fail("discover takes no controller ('" + words[0] + "')");
      return;
    case CliCommand::kRestore:
      if (words.size() != 2) reader.Fail("restore needs a controller and a backup file");
      r.target = TargetOf(words[0], reader);
      r.file = words[1];
      return;
    case CliCommand::kDiff:
      if (words.size() != 2) reader.Fail("diff needs two configurations: backup files or controllers");
      r.compared = words;
      return;
    default:
      if (words.size() > 1) reader.Fail("one controller at a time ('" + words[1] + "' is one too many)");
      if (!words.empty()) r.target = TargetOf(words[0], reader);
      return;
  }
}

// 1 to kMaxJobs in decimal digits only: no sign, no spaces, no leading "+".
std::optional<int> ParseJobs(const std::string& text) {
  // Capping the text at three digits keeps n at most 999, so the sum cannot overflow before the
  // range check. "016" gives 16; "0", "101", "+5" and " 5" are refused.
  if (text.empty() || text.size() > 3) return std::nullopt;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > kMaxJobs) return std::nullopt;
  return n;
}

// report and backup: one controller to a file, or every controller into a directory.
void ValidateFileCommand(const CliRequest& r, const ArgReader& reader, const std::string& name, bool hasJobs) {
  // hasJobs, not r.jobs, tells whether --jobs was typed, because r.jobs holds kDefaultJobs either
  // way. With --all, a controller and -o are refused and --dir is required. Without it, a
  // controller and -o are required and --dir and --jobs are refused.
  if (r.all) {
    if (r.target) reader.Fail(name + " --all takes no controller");
    if (r.dir.empty()) reader.Fail(name + " --all needs --dir DIR");
    if (!r.output.empty()) reader.Fail(name + " --all writes into --dir, not -o");
  } else if (hasJobs) {
    reader.Fail("--jobs belongs to " + name + " --all");
  } else {
    if (!r.target) reader.Fail(name + " needs a controller, or --all");
    if (r.output.empty()) reader.Fail(name + " needs -o FILE");
    if (!r.dir.empty()) reader.Fail("--dir belongs to " + name + " --all");
  }
}

// Runs once every word has been read. The switch checks each command's own needs first, so "report
// --all" without --dir reports the missing --dir. The checks after the switch refuse options typed
// for another command.
void Validate(const CliRequest& r, const ArgReader& reader, bool hasDate, bool hasLocation, bool hasJobs) {
  const bool writesFiles = r.command == CliCommand::kReport || r.command == CliCommand::kBackup;
  switch (r.command) {
    case CliCommand::kDiscover:
      break;
    case CliCommand::kShow:
      if (!r.target) reader.Fail("show needs a controller: a name such as K46_00125 or an IPv4 address");
      break;
    case CliCommand::kReport:
      ValidateFileCommand(r, reader, "report", hasJobs);
      break;
    case CliCommand::kBackup:
      ValidateFileCommand(r, reader, "backup", hasJobs);
      break;
    case CliCommand::kRestore:
    case CliCommand::kDiff:
    // kNone never gets here, because ParseCliArgs throws for an unknown command first; restore's
    // and diff's operands were already checked by TakeOperands.
    case CliCommand::kNone:
      break;
  }
  if (r.command != CliCommand::kReport && (hasDate || hasLocation))
    reader.Fail("--location and --date belong to report");
  if (!writesFiles && (r.all || !r.output.empty() || !r.dir.empty() || hasJobs))
    reader.Fail("--all, -o, --dir and --jobs belong to report and backup");
  if (r.command != CliCommand::kRestore && r.dryRun) reader.Fail("--dry-run belongs to restore");
}

}  // namespace

CliRequest ParseCliArgs(const std::vector<std::string>& args) {
  CliRequest r;
  if (args.empty()) throw UsageError("no command given", CliCommand::kNone);
  if (IsHelp(args[0])) {
    r.help = true;
    return r;
  }
  r.command = CommandNamed(args[0]);
  if (r.command == CliCommand::kNone) throw UsageError("unknown command '" + args[0] + "'", CliCommand::kNone);
  // This pass lets --help win over every other error, so "report --bogus --help" prints report's
  // help. Because the word after a value-taking option is skipped, "--location --help" sets the
  // location to "--help" instead.
  for (size_t i = 1; i < args.size(); ++i) {
    if (IsHelp(args[i])) {
      r.help = true;
      return r;
    }
    // A value that merely looks like --help (a location, say) does not count: stop at values.
    if (args[i] == "-o" || args[i] == "--output" || args[i] == "--dir" ||
        args[i] == "--location" || args[i] == "--date" || args[i] == "--jobs")
      ++i;
  }

  ArgReader reader(args, r.command);
  bool seenJson = false, seenAll = false, seenOutput = false, seenDir = false;
  bool seenLocation = false, seenDate = false, seenDryRun = false, seenInterfaces = false, seenOnto = false;
  bool seenJobs = false;
  std::vector<std::string> operands;
  while (!reader.Done()) {
    const std::string& word = reader.Take();
    const size_t eq = word.find('=');
    // Only a word starting with "--" is split, at its first '=': "--location=a=b" gives the value
    // "a=b", while "-o=x" stays whole and fails as an unknown option.
    const bool hasInline = word.rfind("--", 0) == 0 && eq != std::string::npos;
    const std::string option = hasInline ? word.substr(0, eq) : word;
    const std::string inlineValue = hasInline ? word.substr(eq + 1) : std::string();

    // Flags refuse an inline value, so "--json=1" matches no branch and fails as an unknown
    // option. --json, --onto-other-controller and --interfaces are checked against the command at
    // once; --dry-run and --all wait for Validate.
    if (option == "--json" && !hasInline) {
      if (r.command != CliCommand::kDiscover && r.command != CliCommand::kShow)
        reader.Fail("--json belongs to discover and show");
      SetOnce(seenJson, option, reader);
      r.json = true;
    } else if (option == "--dry-run" && !hasInline) {
      SetOnce(seenDryRun, option, reader);
      r.dryRun = true;
    } else if (option == "--onto-other-controller" && !hasInline) {
      if (r.command != CliCommand::kRestore) reader.Fail("--onto-other-controller belongs to restore");
      SetOnce(seenOnto, option, reader);
      r.ontoOtherController = true;
    } else if (option == "--interfaces" && !hasInline) {
      if (r.command != CliCommand::kDiscover) reader.Fail("--interfaces belongs to discover");
      SetOnce(seenInterfaces, option, reader);
      r.interfaces = true;
    } else if (option == "--all" && !hasInline) {
      SetOnce(seenAll, option, reader);
      r.all = true;
    } else if (option == "-o" || option == "--output") {
      SetOnce(seenOutput, option, reader);
      r.output = reader.Value(option, inlineValue, hasInline);
      if (r.output.empty()) reader.Fail(option + " needs a file name");
    } else if (option == "--dir") {
      SetOnce(seenDir, option, reader);
      r.dir = reader.Value(option, inlineValue, hasInline);
      if (r.dir.empty()) reader.Fail("--dir needs a directory");
    } else if (option == "--jobs") {
      SetOnce(seenJobs, option, reader);
      const std::string text = reader.Value(option, inlineValue, hasInline);
      const std::optional<int> jobs = ParseJobs(text);
      if (!jobs) reader.Fail("--jobs wants a whole number 1-" + std::to_string(kMaxJobs) + ", not '" + text + "'");
      r.jobs = *jobs;
    } else if (option == "--location") {
      SetOnce(seenLocation, option, reader);
      r.location = reader.Value(option, inlineValue, hasInline);
      if (const std::string problem = LocationProblem(r.location); !problem.empty()) reader.Fail(problem);
    } else if (option == "--date") {
      SetOnce(seenDate, option, reader);
      const std::string text = reader.Value(option, inlineValue, hasInline);
      r.date = ParseReportDate(text);
      if (!r.date) reader.Fail("--date wants a calendar date YYYY-MM-DD of the years 1000-9999, not '" + text + "'");
    } else if (!word.empty() && word[0] == '-') {
      reader.Fail("unknown option '" + word + "'");
    } else {
      operands.push_back(word);
    }
  }
  // Operands come first because Validate reads r.target, which TakeOperands sets.
  TakeOperands(r, operands, reader);
  Validate(r, reader, seenDate, seenLocation, seenJobs);
  return r;
}

}  // namespace orvu

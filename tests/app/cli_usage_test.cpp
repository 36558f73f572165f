/*
 * Checks the command line offline: usage errors, help, the --jobs value and the value parsers for
 * targets, dates and locations. Every RunCli call gets an endpoint whose send, broadcast and
 * receive all throw std::logic_error. Each run therefore has to finish before any datagram leaves.
 * Usage errors must give status 10, a stderr text that starts with "orvuq46-cli: " and ends with
 * the help hint of the command named, and an empty stdout. Help must give status 0, the usage text
 * on stdout and an empty stderr.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "app/orvuq46-cli/cli.h"
#include "app/orvuq46-cli/cli_args.h"
#include "app/orvuq46-cli/cli_values.h"

namespace orvu {
namespace {

// Usage errors and help must stop before any datagram: this endpoint fails the test if used.
class UnusedEndpoint : public Endpoint {
 public:
  void Send(const std::string&, uint16_t, const uint8_t*, size_t) override { Used(); }
  void Broadcast(const uint8_t*, size_t) override { Used(); }
  // Used is [[noreturn]], so this size_t override needs no return statement after the call.
  size_t Receive(uint8_t*, size_t, int, std::string*) override { Used(); }
  // Asking for the port sends nothing, so this override answers instead of throwing.
  uint16_t DevicePort() const override { return kUdpPort; }

 private:
  [[noreturn]] static void Used() { throw std::logic_error("the network was used"); }
};

// Status and both streams of one run, kept so each expectation can check them separately.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Fresh streams and a fresh endpoint on every call, so no output from one row leaks into the next.
Outcome RunOffline(const std::vector<std::string>& args) {
  UnusedEndpoint none;
  std::ostringstream out, err;
  const int status = RunCli(args, none, out, err);
  return {status, out.str(), err.str()};
}

// The size check comes first so that text.size() - tail.size() cannot wrap around on a text
// shorter than the tail; an empty tail always matches.
bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(CliUsage, ErrorsGiveStatus10AndTheHelpLine) {
  // 81 characters, one past the 80-character location limit that LocationProblem accepts below.
  const std::string eightyOne(81, 'x');
  const struct {
    std::vector<std::string> args;
    const char* hint;
  } rows[] = {
      {{}, "Try 'orvuq46-cli --help'.\n"},
      {{"list"}, "Try 'orvuq46-cli --help'.\n"},
      {{"discover", "K46_00125"}, "Try 'orvuq46-cli discover --help'.\n"},
      {{"discover", "--verbose"}, "Try 'orvuq46-cli discover --help'.\n"},
      {{"discover", "--json", "--json"}, "Try 'orvuq46-cli discover --help'.\n"},
      {{"discover", "--interfaces", "--interfaces"}, "Try 'orvuq46-cli discover --help'.\n"},
      {{"show", "K46_00125", "--interfaces"}, "Try 'orvuq46-cli show --help'.\n"},
      {{"show"}, "Try 'orvuq46-cli show --help'.\n"},
      {{"show", "K46_65536"}, "Try 'orvuq46-cli show --help'.\n"},       // serial beyond 16 bits
      {{"show", "K4_000125"}, "Try 'orvuq46-cli show --help'.\n"},
      {{"show", "127.0.0.256"}, "Try 'orvuq46-cli show --help'.\n"},
      {{"show", "127.0.0"}, "Try 'orvuq46-cli show --help'.\n"},
      {{"show", "K46_00125", "K46_00126"}, "Try 'orvuq46-cli show --help'.\n"},
      {{"show", "K46_00125", "--location", "x"}, "Try 'orvuq46-cli show --help'.\n"},
      {{"report", "K46_00125"}, "Try 'orvuq46-cli report --help'.\n"},  // no -o
      {{"report", "-o", "f.txt"}, "Try 'orvuq46-cli report --help'.\n"},
      {{"report", "K46_00125", "-o"}, "Try 'orvuq46-cli report --help'.\n"},
      {{"report", "K46_00125", "-o", "f", "--date", "2023-02-29"}, "Try 'orvuq46-cli report --help'.\n"},
      {{"report", "K46_00125", "-o", "f", "--date", "7.5.2024"}, "Try 'orvuq46-cli report --help'.\n"},
      {{"report", "K46_00125", "-o", "f", "--location", eightyOne}, "Try 'orvuq46-cli report --help'.\n"},
      {{"report", "K46_00125", "-o", "f", "--location", "two\nlines"}, "Try 'orvuq46-cli report --help'.\n"},
      {{"report", "K46_00125", "-o", "f", "--json"}, "Try 'orvuq46-cli report --help'.\n"},
      {{"report", "--all"}, "Try 'orvuq46-cli report --help'.\n"},
      {{"report", "--all", "--dir", "d", "K46_00125"}, "Try 'orvuq46-cli report --help'.\n"},
      {{"report", "--all", "--dir", "d", "-o", "f"}, "Try 'orvuq46-cli report --help'.\n"},
      {{"backup", "K46_00125"}, "Try 'orvuq46-cli backup --help'.\n"},  // no -o
      {{"backup", "--all"}, "Try 'orvuq46-cli backup --help'.\n"},
      {{"backup", "K46_00125", "-o", "f", "--location", "x"}, "Try 'orvuq46-cli backup --help'.\n"},
      {{"backup", "K46_00125", "-o", "f", "--json"}, "Try 'orvuq46-cli backup --help'.\n"},
      {{"restore", "K46_00125"}, "Try 'orvuq46-cli restore --help'.\n"},  // no file
      {{"restore", "f.json", "K46_00125"}, "Try 'orvuq46-cli restore --help'.\n"},  // file first
      {{"restore", "K46_00125", "f.json", "x"}, "Try 'orvuq46-cli restore --help'.\n"},
      {{"restore", "K46_00125", "f.json", "-o", "g"}, "Try 'orvuq46-cli restore --help'.\n"},
      {{"restore", "K46_00125", "f.json", "--dry-run", "--dry-run"}, "Try 'orvuq46-cli restore --help'.\n"},
      {{"diff", "a.json"}, "Try 'orvuq46-cli diff --help'.\n"},
      {{"diff", "a.json", "b.json", "K46_00125"}, "Try 'orvuq46-cli diff --help'.\n"},
      {{"diff", "a.json", "b.json", "--all"}, "Try 'orvuq46-cli diff --help'.\n"},
      {{"show", "K46_00125", "--dry-run"}, "Try 'orvuq46-cli show --help'.\n"},
      {{"show", "K46_00125", "--onto-other-controller"}, "Try 'orvuq46-cli show --help'.\n"},
      {{"report", "K46_00125", "-o", "f", "--date", "0001-01-01"}, "Try 'orvuq46-cli report --help'.\n"},
      {{"report", "K46_00125", "-o", "f", "--date=999-01-01"}, "Try 'orvuq46-cli report --help'.\n"},
      // --jobs: a whole number 1-100, only with --all.
      {{"report", "--all", "--dir", "d", "--jobs", "0"}, "Try 'orvuq46-cli report --help'.\n"},
      {{"report", "--all", "--dir", "d", "--jobs", "-1"}, "Try 'orvuq46-cli report --help'.\n"},
      {{"report", "--all", "--dir", "d", "--jobs=+4"}, "Try 'orvuq46-cli report --help'.\n"},
      {{"report", "--all", "--dir", "d", "--jobs", "four"}, "Try 'orvuq46-cli report --help'.\n"},
      {{"report", "--all", "--dir", "d", "--jobs", "4x"}, "Try 'orvuq46-cli report --help'.\n"},
      {{"report", "--all", "--dir", "d", "--jobs", ""}, "Try 'orvuq46-cli report --help'.\n"},
      {{"report", "--all", "--dir", "d", "--jobs", "101"}, "Try 'orvuq46-cli report --help'.\n"},
      {{"report", "--all", "--dir", "d", "--jobs"}, "Try 'orvuq46-cli report --help'.\n"},
      {{"backup", "--all", "--dir", "d", "--jobs", "2", "--jobs", "3"}, "Try 'orvuq46-cli backup --help'.\n"},
      {{"backup", "K46_00125", "-o", "f", "--jobs", "2"}, "Try 'orvuq46-cli backup --help'.\n"},
      {{"show", "K46_00125", "--jobs", "2"}, "Try 'orvuq46-cli show --help'.\n"},
  };
  // The words are joined only to name the failing row in the messages; the trailing space does no
  // harm.
  for (const auto& row : rows) {
    std::string words;
    for (const auto& a : row.args) words += a + " ";
    const Outcome o = RunOffline(row.args);
    EXPECT_EQ(o.status, 10) << words;
    // rfind with position 0 only tries a match at the start, so it serves as a starts-with check.
    EXPECT_TRUE(o.err.rfind("orvuq46-cli: ", 0) == 0 && EndsWith(o.err, row.hint)) << words << "\n" << o.err;
    EXPECT_EQ(o.out, "") << words;
  }
}

// Help wins over arguments that are otherwise missing: "report K46_00125 -h" lacks -o and "diff
// a.json --help" has one file, yet both must print usage and give status 0.
TEST(CliUsage, HelpOnEveryCommand) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"-h"}, {"discover", "--help"}, {"show", "--help"},
        {"report", "--help"}, {"report", "K46_00125", "-h"}, {"backup", "--help"}, {"restore", "--help"},
        {"diff", "a.json", "--help"}}) {
    const Outcome o = RunOffline(args);
    EXPECT_EQ(o.status, 0) << args[0];
    EXPECT_EQ(o.out.rfind("Usage: orvuq46-cli", 0), 0u) << o.out;
    EXPECT_EQ(o.err, "");
  }
  // A value is a value, even when it reads like an option.
  const CliRequest r = ParseCliArgs({"report", "K46_00125", "-o", "f", "--location", "--help"});
  // --location consumes the next word as its value, so "--help" becomes the location text and no
  // help is asked for.
  EXPECT_FALSE(r.help);
  EXPECT_EQ(r.location, "--help");
}

TEST(CliUsage, JobsTakesOneToAHundredAndDefaultsToSixteen) {
  // With --all and no --jobs, the request carries 16.
  EXPECT_EQ(ParseCliArgs({"report", "--all", "--dir", "d"}).jobs, 16);
  EXPECT_EQ(ParseCliArgs({"report", "--all", "--dir", "d", "--jobs", "1"}).jobs, 1);
  // "--jobs=100" works placed before --dir, and 100 is the top of the accepted range.
  EXPECT_EQ(ParseCliArgs({"backup", "--all", "--jobs=100", "--dir", "d"}).jobs, 100);
  // Leading zeros are read as decimal, so "007" gives 7, whereas "+4" in the usage table is
  // refused.
  EXPECT_EQ(ParseCliArgs({"backup", "--all", "--dir", "d", "--jobs", "007"}).jobs, 7);
  // The value of --jobs is never taken for --help.
  EXPECT_THROW(ParseCliArgs({"backup", "--all", "--dir", "d", "--jobs", "--help"}), UsageError);
}

// ParseTarget and ParseReportDate return something that tests false when the text is refused.
// LocationProblem returns an empty string when the location is acceptable.
TEST(CliValues, LimitsOfTargetsDatesAndLocations) {
  EXPECT_TRUE(ParseTarget("K46_65535"));
  EXPECT_TRUE(ParseTarget("?12_00001"));
  // A lower-case letter is accepted and the stored text is upper-cased.
  EXPECT_EQ(ParseTarget("k46_00125")->text, "K46_00125");
  // The address is packed most significant octet first: 192, 168, 1 and 50 become C0, A8, 01 and
  // 32.
  EXPECT_EQ(ParseTarget("192.168.1.50")->ip, 0xC0A80132u);
  EXPECT_FALSE(ParseTarget("X46_00125"));
  EXPECT_FALSE(ParseTarget("1.2.3.4.5"));
  // Each octet takes at most three digits, so "0004" is refused even though its value is 4.
  EXPECT_FALSE(ParseTarget("1.2.3.0004"));
  EXPECT_TRUE(ParseReportDate("2024-02-29"));
  // 1900 is divisible by 100 but not by 400, so it has no 29 February, while 2024 does.
  EXPECT_FALSE(ParseReportDate("1900-02-29"));
  EXPECT_FALSE(ParseReportDate("2024-04-31"));
  EXPECT_FALSE(ParseReportDate("2024-00-10"));
  EXPECT_FALSE(ParseReportDate("0999-12-31"));  // would read "999-12-31"
  EXPECT_TRUE(ParseReportDate("1000-01-01"));
  // Month and day are zero-padded to two digits.
  EXPECT_EQ(FileDateText({2024, 1, 5}), "2024-01-05");
  EXPECT_EQ(LocationProblem(std::string(80, 'x')), "");
  std::string polish;
  for (int i = 0; i < 80; ++i) polish += "ż";  // 160 bytes of UTF-8, 80 characters
  // The limit counts characters, not bytes: 160 bytes of 80 "ż" pass, but 81 characters fail.
  EXPECT_EQ(LocationProblem(polish), "");
  EXPECT_NE(LocationProblem(polish + "a"), "");
}

}  // namespace
}  // namespace orvu

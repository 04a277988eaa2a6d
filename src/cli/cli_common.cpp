/*
 * Turns the argument list into a CliArgs, runs the chosen command and supplies the helpers that
 * commands call while they run. RunCommandLine finds the command in the shared table, lets
 * KnownOptionsOf work out its options from the usage text, sorts the arguments by them and calls
 * the command's run function. Helpers that meet a mistake in the arguments throw UsageError
 * through ThrowUsage, and RunCommandLine turns that into a message and the usage status. The usage
 * text is therefore both what the user reads and what the parser obeys.
 */
#include "cli/cli_common.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "model/preferences.h"
#include "platform/host_failure.h"

#ifndef BRAMBLING_VERSION
// Stands in when the build defines no version; --version then prints "brambling 0".
#define BRAMBLING_VERSION "0"
#endif

namespace brambling::cli {

// UsageError does not derive from std::exception, so a command's own catch of std::exception lets
// it pass on to RunCommandLine.
void ThrowUsage(const std::string& text) { throw UsageError{text}; }

const char* ProgramVersion() { return BRAMBLING_VERSION; }

// The table is a std::map, so the commands come out sorted by name, whatever order they registered
// in.
void PrintCommandList(std::FILE* out) {
  std::fprintf(out, "usage: brambling COMMAND ...\n");
  for (const auto& [name, command] : CliCommands()) std::fprintf(out, "  brambling %s\n", command.usage.c_str());
  std::fprintf(out, "  brambling --version\n\"brambling COMMAND --help\" tells more of one command.\n");
}

// Splits the usage at white space and judges each "--" word by its brackets and the word after it.
// In "[--output DIR] [--yes]", "[--output" has no closing bracket and is followed by "DIR]", so it
// takes a value; "[--yes]" closes itself and is a flag.
KnownOptions KnownOptionsOf(const CliCommand& command) {
  KnownOptions known;
  known.flags = command.flags;
  known.flags.push_back("--help");
  // A usage that shows [--home DIR] adds --home a second time below, which changes nothing, as the
  // list is only asked whether it holds a name.
  known.withValue.push_back("--home");
  std::istringstream words(command.usage);
  std::vector<std::string> tokens;
  for (std::string t; words >> t;) tokens.push_back(t);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    std::string t = tokens[i];
    if (!t.empty() && t.front() == '[') t.erase(0, 1);
    if (t.rfind("--", 0) != 0 || t.size() < 3) continue;
    // Must be read before the brackets are stripped in the next step, since the bracket is what
    // tells "[--yes]" from "[--output DIR]".
    const bool closes = t.back() == ']';
    while (!t.empty() && t.back() == ']') t.pop_back();
    // An option outside brackets, like "--out PROJECT.prj", takes a value too. One that stands
    // last, or before another option or an opening bracket, is a flag.
    const bool valued =
        !closes && i + 1 < tokens.size() && tokens[i + 1].rfind("--", 0) != 0 && tokens[i + 1].front() != '[';
    // Flags named by the command itself win over what the shape of the usage text suggests.
    if (std::find(known.flags.begin(), known.flags.end(), t) != known.flags.end()) continue;
    (valued ? known.withValue : known.flags).push_back(t);
  }
  return known;
}

namespace {

bool Contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Returns the usage status so that a caller can print and leave in one statement.
int UsageFailure(const CliCommand& command, const std::string& text) {
  std::fprintf(stderr, "brambling %s: %s\nusage: brambling %s\n", command.name.c_str(), text.c_str(),
               command.usage.c_str());
  return kExitUsage;
}

}  // namespace

// Returns the exit status. Arguments are handled from left to right and the first mistake ends the
// run, so the command starts only when all its options are known.
int RunCommandLine(int argc, char** argv) {
  if (argc < 2) {
    PrintCommandList(stderr);
    return kExitUsage;
  }
  const std::string name = argv[1];
  // Tested before the table is searched, so a command registered as "help" could not be reached.
  if (name == "--help" || name == "-h" || name == "help") {
    PrintCommandList(stdout);
    return kExitOk;
  }
  if (name == "--version") {
    std::printf("brambling %s\n", ProgramVersion());
    return kExitOk;
  }
  auto it = CliCommands().find(name);
  if (it == CliCommands().end()) {
    std::fprintf(stderr, "brambling: unknown command '%s'\n", name.c_str());
    PrintCommandList(stderr);
    return kExitUsage;
  }
  const CliCommand& command = it->second;
  const KnownOptions known = KnownOptionsOf(command);
  CliArgs args;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    // Only words longer than "--" that begin with it are options; "-", "-x" and a bare "--" are
    // positional.
    if (a.rfind("--", 0) != 0 || a.size() <= 2) {
      args.positional.push_back(a);
      continue;
    }
    // Cut at the first "=", so "--out=a=b" gives the value "a=b". "--out=" gives an empty value,
    // which is not the same as a missing one.
    std::optional<std::string> inlineValue;
    if (const std::size_t eq = a.find('='); eq != std::string::npos) {
      inlineValue = a.substr(eq + 1);
      a.erase(eq);
    }
    // Acts as soon as it is met: an unknown option before --help is still refused, one after it is
    // never looked at.
    if (a == "--help") {
      std::printf("usage: brambling %s\n", command.usage.c_str());
      return kExitOk;
    }
    if (Contains(known.flags, a)) {
      if (inlineValue) return UsageFailure(command, a + " takes no value");
      // Assignment means that an option given twice keeps its last value.
      args.options[a] = "";
    } else if (Contains(known.withValue, a)) {
      if (inlineValue) {
        args.options[a] = *inlineValue;
      } else if (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) {
        // A value that begins with "--" is given as --option=value.
        args.options[a] = argv[++i];
      } else {
        return UsageFailure(command, a + " needs a value");
      }
    } else {
      return UsageFailure(command, "unknown option " + a);
    }
  }
  // Only UsageError is handled here; other exceptions go on to the caller.
  try {
    return command.run(args);
  } catch (const UsageError& e) {
    return UsageFailure(command, e.text);
  }
}

void RequirePositional(const CliArgs& args, std::initializer_list<const char*> names) {
  if (args.positional.size() == names.size()) return;
  std::string wanted;
  for (const char* n : names) wanted += (wanted.empty() ? "" : " ") + std::string(n);
  if (args.positional.size() < names.size()) ThrowUsage(wanted + " is needed");
  // With more arguments than names, the index names.size() is the first surplus one.
  ThrowUsage("one " + wanted + " only; \"" + args.positional[names.size()] + "\" is one too many");
}

int IntegerOption(const CliArgs& args, const std::string& name, int fallback, int lo, int hi) {
  const std::optional<std::string> value = args.Get(name);
  if (!value) return fallback;
  const std::string range = std::to_string(lo) + ".." + std::to_string(hi);
  const std::string& v = *value;
  // A sign is skipped only when something follows it, so "-" alone fails the digit test.
  std::size_t i = v.size() > 1 && (v[0] == '-' || v[0] == '+') ? 1 : 0;
  // At most nine digits keep std::stol within a 32-bit long, as 999999999 fits. Leading zeros
  // count as digits too.
  const bool digits =
      i < v.size() && v.size() - i <= 9 &&
      std::all_of(v.begin() + static_cast<std::ptrdiff_t>(i), v.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!digits) ThrowUsage(name + " takes a whole number " + range + ", not \"" + v + "\"");
  const long n = std::stol(v);
  if (n < lo || n > hi) ThrowUsage(name + " takes a whole number " + range + ", not " + v);
  return static_cast<int>(n);
}

int ChoiceOption(const CliArgs& args, const std::string& name, std::initializer_list<const char*> choices,
                 int fallback) {
  const std::optional<std::string> value = args.Get(name);
  if (!value) return fallback;
  int index = 0;
  std::string list;
  for (const char* c : choices) {
    if (*value == c) return index;
    // Joins the choices for the message: three of them, a, b and c, read "a, b or c".
    list += (index == 0 ? "" : index + 1 == static_cast<int>(choices.size()) ? " or " : ", ") + std::string(c);
    ++index;
  }
  ThrowUsage(name + " takes " + list + ", not \"" + *value + "\"");
}

std::string ProgramDirectoryFor(const CliArgs& args) {
  std::optional<std::string> folder = ResolveProgramDirectoryHost(args.Get("--home"));
  if (!folder) {
    std::fprintf(stderr, "brambling: no program directory can be used%s%s\n", args.Has("--home") ? ": " : "",
                 args.Get("--home").value_or("").c_str());
    return "";
  }
  return *folder;
}

std::optional<HostContext> HostContextFor(const CliArgs& args) {
  std::optional<HostContext> context = HostContext::Create(args.Get("--home"));
  if (!context) {
    std::fprintf(stderr, "brambling: no program directory can be used%s%s\n", args.Has("--home") ? ": " : "",
                 args.Get("--home").value_or("").c_str());
  }
  return context;
}

// An empty absolute path is never handed to the drive map; it ends in the same usage error as a
// path that no drive holds.
std::string DosPathFor(const HostContext& host, const std::string& option, const std::string& hostPath) {
  const std::string absolute = AbsoluteNormalHostPath(hostPath);
  std::optional<std::string> dos = absolute.empty() ? std::nullopt : host.drives.ToDos(absolute);
  if (!dos)
    ThrowUsage(option + " " + hostPath +
               " has no DOS name: it lies on no drive (C: your home folder, Z: /, more in drives.txt), holds a "
               "character code page 932 has no place for, or is longer than 259 bytes");
  return *dos;
}

// The text starts with a line break and may be empty, so callers append it to their message
// without a test.
std::string HostFailureLine() {
  std::optional<HostFailure> failure = TakeHostFailure();
  if (!failure) return {};
  return "\n" + failure->path + ": " + failure->reason;
}

TemporaryFilesCleanup::~TemporaryFilesCleanup() {
  if (!folder_.empty()) RemoveTemporaryFiles(folder_);
}

}  // namespace brambling::cli

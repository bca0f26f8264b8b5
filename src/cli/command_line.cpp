// The command line of the batch commands, parsed with CLI11: one
// subcommand per job, each with its own --help, and --version.

#include <CLI/CLI.hpp>

#include <exception>
#include <memory>
#include <iostream>
#include <string>
#include <vector>

#include "cli/batch.h"
#include "cli/commands.h"

namespace strata {
namespace {

// Turns the arguments of a batch command into a filled options struct and hands it to the matching
// command function, whose return value becomes the exit status. All subcommands are registered
// first, with CLI11 bound to local variables. The first word is then checked by hand, CLI11 parses
// the rest, and words it could not place are reported. Only after that is the shared encoding
// copied into the structs and either help printed or a command run. Usage errors found on the way
// all leave through one function, so they share a format and a status.
constexpr const char* kVersion = "strata 1.37";

/// The help's formatter: a flag that may be given a value (--color) is
/// shown by its name alone, without its value when given bare.
class HelpFormatter : public CLI::Formatter {
 public:
  // CLI11 writes a flag's bare value into its name, so the erase runs from the first brace through
  // its partner. For "--color{always}" the braces stand at 7 and 14, 14 + 1 - 7 = 8 characters go,
  // and "--color" is left.
  std::string make_option_name(const CLI::Option* option, bool is_positional) const override {
    std::string name = CLI::Formatter::make_option_name(option, is_positional);
    const std::string::size_type brace = name.find('{');
    if (brace != std::string::npos) name.erase(brace, name.find('}', brace) + 1 - brace);
    return name;
  }
};

/// A usage error: one line naming what was wrong (and the command being
/// parsed), the way to the help, exit status 2.
int UsageError(const CLI::App& app, const std::string& message) {
  std::string line = "strata: ";
  // Called without a filter, get_subcommands gives the commands parsed so far. Before the parse
  // there are none and the line starts "strata: "; once clean has been entered it starts "strata:
  // clean: ".
  for (const CLI::App* command : app.get_subcommands()) line += command->get_name() + ": ";
  std::cerr << line << message << "\nTry 'strata --help'\n";
  return kExitTrouble;
}

/// What is wrong with the first word when it is neither a command nor an
/// option of the program itself; empty when it is one.
std::string FirstWordError(const CLI::App& app, const std::string& first) {
  if (first == "-h" || first == "--help" || first == "--version") return {};
  // Options other than these belong to the commands, so one placed ahead of the command is refused
  // here, as in "strata --html list a.bas".
  if (first.starts_with('-')) return "unknown option '" + first + "'";
  // The empty filter asks for every registered command, parsed or not; without it the list would
  // be empty at this point, as nothing is parsed yet.
  for (const CLI::App* command : app.get_subcommands({})) {
    if (command->get_name() == first) return {};
  }
  return "unknown command '" + first + "'";
}

}  // namespace

// CLI11 keeps references to the locals declared below and writes through them during the parse, so
// they must stay alive and in place until app.parse has returned.
int RunBatchCommand(int argc, char** argv) {
  CLI::App app("Strata lays out QuickBASIC programs as structured listings: lead lines that\n"
               "show the nesting of every block, one statement per line, single-line IFs in\n"
               "block form, keywords emphasised and an index of labels, SUBs and FUNCTIONs.\n"
               "Without arguments it starts its menu program on the terminal.",
               "strata");
  app.set_version_flag("--version", kVersion, "Show the version and exit");
  app.footer(
      "A FILE that exists is read as named; any other is found as the menu finds it (DOS\n"
      "names, letter case, .BAS appended); - is standard input, named STDIN.BAS.\n"
      "Exit status: 0 done, 1 --check or format --diff found a file to change, or clean\n"
      "refused a copy as not the same program, 2 bad usage or a file that could not be\n"
      "read or written, 3 format refused a copy as not the same program (or one that would\n"
      "lose text). SOURCE_DATE_EPOCH sets the date in page headers; STRATA_PRINTER the\n"
      "printer of print without -o.\n"
      "Run strata help COMMAND (or strata COMMAND --help) for the options of a command.");
  // Subcommands copy the formatter when they are added, so it has to be set before the first
  // add_subcommand.
  app.formatter(std::make_shared<HelpFormatter>());
  // Exactly one command is taken. Once it is found, later words that match a command name are
  // plain arguments, which lets "strata help list" pass "list" on as the topic.
  app.require_subcommand(1);
  // A command does not pass what it does not know up to the program, so "strata list --version
  // a.bas" is an unknown option of list.
  app.fallthrough(false);

  // One word for the --encoding of whichever command is given.
  std::string encoding = "auto";
  auto add_encoding = [&encoding](CLI::App* command) {
    command
        ->add_option("--encoding", encoding,
                     "The sources' character set: auto (the default: UTF-8 for a file that is "
                     "valid UTF-8 with a byte above 127, else code page 437), cp437, utf-8")
        ->check(CLI::IsMember({"auto", "cp437", "utf-8"}).description(""))
        ->type_name("ENC");
  };

  ListOptions list;
  CLI::App* list_command =
      app.add_subcommand("list", "Show the structured listing of the screen job on standard output");
  add_encoding(list_command);
  // --color alone is always; a WHEN is given only as --color=WHEN, so that
  // the word after it stays a FILE.
  list_command
      ->add_flag("--color{always}", list.color,
                 "Emphasise keywords in bold: --color=auto (the default: only on a terminal), "
                 "--color or --color=always, --color=never")
      ->check(CLI::IsMember({"auto", "always", "never"}).description(""))
      ->type_name("[=WHEN]");
  // The colour choice is still accepted beside this flag, but ListCommand uses it for the text
  // listing only.
  list_command->add_flag("--html", list.html,
                         "Write a standalone HTML page in the screen's colours");
  list_command->add_option("FILE", list.files, "Source files; - is standard input")
      ->required()
      ->type_name("");

  PrintOptions print;
  CLI::App* print_command = app.add_subcommand(
      "print", "Write the print job's printer bytes (ESC/P pages, headers, index)");
  add_encoding(print_command);
  // The target is an optional, so leaving out -o stays distinct from any path given and selects
  // the default printer destination.
  print_command
      ->add_option("-o,--output", print.output,
                   "Where the bytes go: - is standard output, a name ending in .pdf a PDF, any "
                   "other path gets the raw bytes (a file is replaced). Default: STRATA_PRINTER")
      ->type_name("OUT");
  print_command->add_option("FILE", print.files, "Source files; - is standard input")
      ->required()
      ->type_name("");

  CleanOptions clean;
  CLI::App* clean_command = app.add_subcommand(
      "clean", "Write the cleaned copy, by default as NAME.NEW beside each source");
  add_encoding(clean_command);
  clean_command->add_flag("--comments", clean.comments,
                          "Insert a comment box ahead of every block, CASE and label without one");
  CLI::Option* output =
      clean_command
          ->add_option("-o,--output", clean.output,
                       "Write the cleaned copy of the one FILE here (- is standard output)")
          ->type_name("OUT");
  CLI::Option* to_stdout =
      clean_command->add_flag("--stdout", clean.to_stdout, "Write the cleaned copies to standard output");
  CLI::Option* check = clean_command->add_flag(
      "--check", clean.check,
      "Write nothing; list each file that cleaning would change and exit with 1 if there is one");
  CLI::Option* diff = clean_command->add_flag(
      "--diff", clean.diff, "Write nothing; show a unified diff of each source against its cleaned copy");
  // Each call returns the option it was made on, so a chain adds exclusions to its first option.
  // The three chains cover the 3 + 2 + 1 = 6 pairs of these four options, so at most one of them
  // can be given.
  output->excludes(to_stdout)->excludes(check)->excludes(diff);
  to_stdout->excludes(check)->excludes(diff);
  check->excludes(diff);
  clean_command->add_option("FILE", clean.files, "Source files; - is standard input")
      ->required()
      ->type_name("");

  FormatOptions format;
  CLI::App* format_command = app.add_subcommand(
      "format",
      "Tidy programs in place: the cleaned copy with the file's line ends and blank lines kept");
  add_encoding(format_command);
  format_command->add_flag("--comments", format.comments,
                           "Insert a comment box ahead of every block, CASE and label without one");
  CLI::Option* format_check = format_command->add_flag(
      "--check", format.check,
      "Write nothing; list each file that formatting would change and exit with 1 if there is one");
  CLI::Option* format_diff = format_command->add_flag(
      "--diff", format.diff,
      "Write nothing; show a unified diff of each file against its formatted copy");
  // Only --stdout is exclusive here. Unlike in clean, --check and --diff may be combined, and
  // Deliver then writes the name of a changed file followed by its diff.
  format_command
      ->add_flag("--stdout", format.to_stdout, "Write the formatted copies to standard output")
      ->excludes(format_check)
      ->excludes(format_diff);
  format_command
      ->add_option("PATH", format.paths,
                   "Files, folders (walked for *.bas and *.bi) and - (standard input to "
                   "standard output)")
      ->required()
      ->type_name("");

  // Stays empty when help is given no COMMAND, which selects the program's own help below.
  std::string help_topic;
  CLI::App* help_command =
      app.add_subcommand("help", "Show the help of strata, or of one COMMAND");
  help_command->add_option("COMMAND", help_topic, "list, print, clean or format")->type_name("");

  // Must follow the registration of all commands, since the word is looked up among them. "strata
  // lst a.bas" ends here with "unknown command 'lst'".
  if (const std::string error = FirstWordError(app, argc > 1 ? argv[1] : ""); !error.empty()) {
    return UsageError(app, error);
  }
  // A word a command does not know is kept aside, to be named below.
  for (CLI::App* command : app.get_subcommands({})) command->allow_extras();
  try {
    app.parse(argc, argv);
    // CLI11 has no rule tying an option to the number of files, so it is checked by hand. Throwing
    // inside the try sends it through the same handler: with two files the line reads "strata:
    // clean: --output: takes exactly one FILE".
    if (clean_command->parsed() && clean.output && clean.files.size() != 1) {
      throw CLI::ValidationError("--output", "takes exactly one FILE");
    }
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == 0) return app.exit(error);  // --help, --version
    // CLI11's own exit codes are dropped in favour of the one usage status.
    return UsageError(app, error.what());
  }
  // Only the first leftover word is named. "strata help list x" reports "unexpected argument 'x'",
  // because help takes a single topic, while the FILE and PATH lists take any number of plain
  // words.
  for (const CLI::App* command : app.get_subcommands()) {
    const std::vector<std::string> extras = command->remaining();
    if (extras.empty()) continue;
    const std::string& word = extras.front();
    return UsageError(app, (word.starts_with('-') ? "unknown option '" : "unexpected argument '") +
                               word + "'");
  }

  // The dereference relies on the membership check above: the string is "auto" or one of the
  // accepted words, so a word added there must also be known to EncodingChoiceNamed.
  const EncodingChoice encoding_choice = *EncodingChoiceNamed(encoding);
  // Setting all four is simpler than asking which command was given; just one of the structs is
  // used afterwards.
  list.encoding = print.encoding = clean.encoding = format.encoding = encoding_choice;

  // Has to come before the dispatch, whose last line takes whatever remains to be clean.
  if (help_command->parsed()) {
    if (help_topic.empty()) {
      // The program's own help (app.help() would give the help command's).
      std::cout << app.get_formatter()->make_help(&app, app.get_name(), CLI::AppFormatMode::Normal);
      return kExitDone;
    }
    for (const CLI::App* command : app.get_subcommands({})) {
      // The help command itself is no topic, so "strata help help" falls through to the unknown
      // command error.
      if (command->get_name() == help_topic && command != help_command) {
        // Passing the program's name puts it ahead of the command's in the usage line, as in
        // "strata list".
        std::cout << command->help(app.get_name());
        return kExitDone;
      }
    }
    return UsageError(app, "unknown command '" + help_topic + "'");
  }

  try {
    if (list_command->parsed()) return ListCommand(list);
    if (print_command->parsed()) return PrintCommand(print);
    if (format_command->parsed()) return FormatCommand(format);
    // No test is needed: exactly one command was parsed, and help, list, print and format have
    // already returned. A new command needs its own line above this one.
    return CleanCommand(clean);
  } catch (const std::exception& error) {
    ReportProblem("internal error", error.what());
    return kExitTrouble;
  }
}

}  // namespace strata

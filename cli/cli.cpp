/*
 * Turns the argument vector into one outcome: the notification service, the version or help text,
 * a command's exit status, or a filled BKGuiStart that asks for the window. Global options are
 * taken out first, then the word in front selects a row of kCommands, which also supplies the help
 * text. A command gets the remaining words in BKCliArgs and calls BKTakeOption and BKTakeFlag,
 * which delete what they recognise from that same vector. BKRejectUnknownOptions has to run after
 * them, since it takes a leftover dash word for an error; the words that remain are the positional
 * arguments.
 */
#include "cli/cli.h"

#include <algorithm>
#include <cstdio>

#include "cli/survey_notify.h"

namespace {

// One row of the command table. The name is compared whole and with letter case counting; usage
// and help are just printed. The function receives the arguments without the command name, and its
// return value becomes the exit status.
struct Command {
  const char* m_szName;
  const char* m_szUsage;
  const char* m_szHelp;
  int (*m_pRun)(BKCliArgs&);
};

// Row order is the order of the help text. The help strings carry their own six-space indent after
// a line break, because PrintHelp indents just the first line of each.
const Command kCommands[] = {
    {"folders", "folders [--json]", "list every folder of the collection", BKCmdFolders},
    {"items", "items [FOLDER] [--json]",
     "list the items of a folder (default BookMark), tab-separated: title, target,\n"
     "      last update, URL, comment, status",
     BKCmdItems},
    {"add", "add URL [--title T] [--into FOLDER] [--comment C] [--force]",
     "add an item (default title: the URL's host and path; --force replaces an\n"
     "      item of the same title)",
     BKCmdAdd},
    {"remove", "remove ITEM...", "delete items", BKCmdRemove},
    {"mark", "mark ITEM...", "make items survey targets", BKCmdMark},
    {"unmark", "unmark ITEM...", "take items out of the survey", BKCmdUnmark},
    {"mkdir", "mkdir FOLDER", "make a folder (its parent must exist)", BKCmdMkdir},
    {"changed", "changed [FOLDER] [--since TIME] [--json]",
     "list what the last survey found updated (items since deleted, moved or\n"
     "      given another URL left out): folder, title, time, URL; --since TIME\n"
     "      lists every item updated at or after TIME (2026-12-15 09:30:00) instead",
     BKCmdChanged},
    {"diff", "diff ITEM [--json]",
     "show the lines taken out of and put into an item's page between the last\n"
     "      two texts a survey kept (CompareText, KeepText), as a unified diff",
     BKCmdDiff},
    {"export-bookmarks", "export-bookmarks FILE [FOLDER]",
     "write a folder (default BookMark) as a bookmark file that browsers import",
     BKCmdExportBookmarks},
    {"import-browser",
     "import-browser firefox|chromium [--profile DIR] [--into FOLDER] [--name NAME]",
     "import the bookmarks of a browser's profile (default: the one it uses;\n"
     "      chromium stands for Chromium, Chrome, Edge, Brave and Vivaldi)",
     BKCmdImportBrowser},
    {"import-bookmarks", "import-bookmarks FILE [--into FOLDER] [--name NAME] [--resume]",
     "import a browser bookmark file (Netscape format); --resume finishes an import\n"
     "      that was cut short, in its existing folder",
     BKCmdImportBookmarks},
    {"survey", "survey [FOLDER] [--jobs N] [--notify] [--modern]",
     "ask every target bookmark's server for its last change (all, or FOLDER and\n"
     "      below); --jobs asks N servers at once (default: Connections in the\n"
     "      settings, 8); --notify: a desktop notification when pages changed;\n"
     "      --modern surveys as 'config Modern true' does, for this run only",
     BKCmdSurvey},
    {"config", "config [KEY [VALUE]]",
     "show the survey settings, or one of them, or set one (Modern switches on\n"
     "      Https, Redirects, GetFallback, ChangeWithoutDate, CompareText and RetryAfter)",
     BKCmdConfig},
};

// The long literals are printf format strings themselves, so a percent sign added to them must be
// doubled. The table's texts are passed through %s and need no such care.
void PrintHelp() {
  std::printf(
      "Veldrin keeps web bookmarks as a folder tree of .url files and finds out when\n"
      "each bookmarked page last changed.\n\n"
      "Usage: veldrin [--home DIR]                 open the window\n"
      "       veldrin [--home DIR] COMMAND [ARGS]  run a command in the terminal\n\n"
      "Commands:\n");
  for (const Command& c : kCommands) std::printf("  %s\n      %s\n", c.m_szUsage, c.m_szHelp);
  std::printf(
      "\nFOLDER is a folder inside the collection: News and BookMark/News both name\n"
      "BookMark\\News; '..' and absolute paths are refused. ITEM is FOLDER/TITLE\n"
      "(a bare TITLE is in BookMark). With --json, folders, items, changed, diff and\n"
      "survey print one JSON document instead (its fields: man veldrin).\n"
      "\nOptions (anywhere on the line):\n"
      "  --home DIR   use DIR as the program directory: its Data folder holds the\n"
      "               collection, DIR/Veldrin.conf its settings (also VELDRIN_HOME)\n"
      "  --help       show this text\n"
      "  --version    show the version\n"
      "\nExit status: 0 done (a survey also when servers answered with errors: they are\n"
      "stored in the items), 1 failed (a survey also when an item could not be written,\n"
      "an import when a folder or link could not be written), 2 wrong usage, 130 a\n"
      "survey or an import cancelled: Ctrl+C, SIGTERM and SIGHUP stop a survey after\n"
      "the item in hand, an import after the block of the file in hand (what it wrote\n"
      "stays; import-bookmarks --resume finishes it).\n"
      "After its counts a survey lists each bookmark updated since the last survey:\n"
      "folder, title and new time, separated by tabs.\n");
}

}  // namespace

// Takes the first occurrence and leaves a second one in args, where BKRejectUnknownOptions then
// reports it. The value is written only when the result is taken, so a caller can preload its
// default: with into = "BookMark" and no --into on the line, it stays "BookMark".
BKOption BKTakeOption(std::vector<std::string>& args, const std::string& name, std::string& value) {
  for (size_t i = 0; i < args.size(); ++i) {
    // Words after "--" are not searched, and the marker itself stays in args.
    if (args[i] == "--") return BKOption::absent;
    if (args[i] == name) {
      // The name is the last word, so no value can follow. It is removed all the same, and the
      // caller turns missingValue into its own usage message.
      if (i + 1 >= args.size()) {
        args.erase(args.begin() + i);
        return BKOption::missingValue;
      }
      // The next word is the value even when it starts with a dash. It is copied before both words
      // are erased: {"--into", "News", "x"} gives "News" and leaves {"x"}.
      value = args[i + 1];
      args.erase(args.begin() + i, args.begin() + i + 2);
      return BKOption::taken;
    }
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // For "--into=News" the name has 6 characters and the value starts at 7. "--into=" counts as
    // taken with an empty value, so a command that needs text must check for that itself.
    if (args[i].rfind(name + "=", 0) == 0) {
      value = args[i].substr(name.size() + 1);
      args.erase(args.begin() + i);
      return BKOption::taken;
    }
  }
  return BKOption::absent;
}

// Matches the whole word, so "--json=1" is not taken, and removes one occurrence. Without a "--"
// the search end is args.end(), which makes the one comparison below cover both ways of not
// finding the flag.
bool BKTakeFlag(std::vector<std::string>& args, const std::string& name) {
  const auto end = std::find(args.begin(), args.end(), "--");
  const auto found = std::find(args.begin(), end, name);
  if (found == end) return false;
  args.erase(found);
  return true;
}

// The order of the steps decides which request wins: a --home without a value, then --version,
// then --help, then the window, then a command. The caller must look at gui->m_bWanted, because
// the status 0 alone does not tell the window from a finished command.
int BKCliMain(int argc, char** argv, BKGuiStart* gui) {
  *gui = BKGuiStart{};
  // How D-Bus starts the program when a survey's notification is clicked.
  if (argc == 2 && std::string(argv[1]) == "--gapplication-service")
    return BKRunNotificationService();
  BKCliArgs args;
  for (int i = 1; i < argc; ++i) args.m_args.emplace_back(argv[i]);

  // Help and version are picked out by whole word before options are paired with values. A title
  // of "--help" therefore has to be written as --title=--help.
  bool help = false, version = false;
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.m_args.size(); ++i) {
    const std::string& a = args.m_args[i];
    if (a == "--help" || a == "-h")
      help = true;
    else if (a == "--version")
      version = true;
    else
      rest.push_back(a);
  }
  // Replaced after the loop, since the loop holds references into the old vector.
  args.m_args = rest;
  // Comes before the version and help answers, so "veldrin --help --home" ends with 2 instead of
  // printing the help.
  if (BKTakeOption(args.m_args, "--home", args.m_strHome) == BKOption::missingValue) {
    std::fprintf(stderr, "veldrin: --home needs a directory\n");
    return 2;
  }
  if (version) {
    std::printf("Veldrin Version 1.0\n");
    return 0;
  }
  if (help) {
    PrintHelp();
    return 0;
  }
  // With --home already out, "veldrin --home DIR" leaves nothing here and opens the window for
  // DIR.
  if (args.m_args.empty()) {
    gui->m_bWanted = true;
    gui->m_strHome = args.m_strHome;
    return 0;
  }
  // The command must be the first word left: "veldrin --json items" looks for a command named
  // "--json" and ends with 2.
  std::string name = args.m_args.front();
  for (const Command& c : kCommands) {
    if (name != c.m_szName) continue;
    // The commands count their positional arguments, so the name must be gone before they run.
    args.m_args.erase(args.m_args.begin());
    return c.m_pRun(args);
  }
  std::fprintf(stderr, "veldrin: unknown command '%s' (see veldrin --help)\n", name.c_str());
  return 2;
}

// Reports the first offender and stops. The length test lets a lone "-" through as an ordinary
// argument and keeps a[0] from being examined on an empty word.
bool BKRejectUnknownOptions(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    if (a.size() > 1 && a[0] == '-') {
      std::fprintf(stderr, "veldrin: unknown option '%s' (see veldrin --help)\n", a.c_str());
      return false;
    }
  }
  return true;
}

#pragma once
// The terminal front end: `veldrin COMMAND ...` runs the core without a window.

#include <string>
#include <vector>

// Arguments of one command after the global options (--home, --help, --version)
// have been taken out.
struct BKCliArgs {
  std::vector<std::string> m_args;  // positional arguments and command options, in order
  // --home DIR, empty when not given (BKStartUp then looks at VELDRIN_HOME).
  // A command that opens the collection starts with BKStartUp(m_strHome);
  // messages need no handler there: without one they go to standard error.
  std::string m_strHome;
};

// What main needs to start the window instead of a command.
struct BKGuiStart {
  bool m_bWanted = false;
  std::string m_strHome;  // as BKCliArgs::m_strHome
};

// Reads the command line for both front ends: --home is taken here only.
// Returns the exit status; fills *gui (and returns 0) when no command was
// given, so that main starts the window.
int BKCliMain(int argc, char** argv, BKGuiStart* gui);

enum class BKOption { absent, taken, missingValue };
// Takes "--name VALUE" or "--name=VALUE" (name with its dashes) out of args.
BKOption BKTakeOption(std::vector<std::string>& args, const std::string& name, std::string& value);

// Takes a flag without a value ("--force") out of args; true when it was there.
bool BKTakeFlag(std::vector<std::string>& args, const std::string& name);

// After a command has taken its own options: false (message on standard error)
// when anything that looks like an option is left. The command then exits 2.
bool BKRejectUnknownOptions(const std::vector<std::string>& args);

// Commands, each in a file of its own; exit status 0 done, 1 failed, 2 usage.
int BKCmdFolders(BKCliArgs& args);
int BKCmdItems(BKCliArgs& args);
int BKCmdImportBookmarks(BKCliArgs& args);
int BKCmdSurvey(BKCliArgs& args);
int BKCmdConfig(BKCliArgs& args);
int BKCmdAdd(BKCliArgs& args);
int BKCmdRemove(BKCliArgs& args);
int BKCmdMark(BKCliArgs& args);
int BKCmdUnmark(BKCliArgs& args);
int BKCmdMkdir(BKCliArgs& args);
int BKCmdChanged(BKCliArgs& args);
int BKCmdDiff(BKCliArgs& args);
int BKCmdExportBookmarks(BKCliArgs& args);
int BKCmdImportBrowser(BKCliArgs& args);

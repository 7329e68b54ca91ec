#pragma once
// The terminal front end: `veldrin COMMAND ...` runs the core without a window.

#include <string>
#include <vector>

// Arguments of one command after the global options (--home, --help, --version)
// have been taken out.
struct BKCliArgs {
  std::vector<std::string> m_args;  // positional arguments and command options, in order
  std::string m_strHome;            // --home DIR, empty when not given
};

// Runs the command line. Returns the exit status; sets *wantsGui (and returns 0)
// when no command was given, so that main starts the window.
int BKCliMain(int argc, char** argv, bool* wantsGui);

// Fills g_paths, creates the data directories, loads LastSearch. False when the
// program cannot go on (message shown on standard error).
bool BKCliStartUp(const BKCliArgs& args);

enum class BKOption { absent, taken, missingValue };
// Takes "--name VALUE" or "--name=VALUE" (name with its dashes) out of args.
BKOption BKTakeOption(std::vector<std::string>& args, const std::string& name, std::string& value);

// After a command has taken its own options: false (message on standard error)
// when anything that looks like an option is left. The command then exits 2.
bool BKRejectUnknownOptions(const std::vector<std::string>& args);

// Commands, each in a file of its own; exit status 0 done, 1 failed, 2 usage.
int BKCmdFolders(BKCliArgs& args);
int BKCmdItems(BKCliArgs& args);
int BKCmdImportBookmarks(BKCliArgs& args);
int BKCmdSurvey(BKCliArgs& args);

#pragma once
// FOLDER arguments of the terminal commands.

#include <string>

// "BookMark/A/B" or "BookMark\A\B" (a trailing separator allowed) → "BookMark\A\B".
std::string BKFolderArg(const std::string& arg);

#pragma once
// Starts the window front end (wxWidgets); returns the process exit status.
#include <string>

// home: --home as given, empty when not (VELDRIN_HOME then applies).
int BKRunGui(int argc, char** argv, const std::string& home);

#pragma once
// The program's remaining process-wide state, each for a reason. The core
// (store/, survey/, import/) reads none of it: front ends hand it what it needs.

#include "app/app_state.h"
#include "app/paths.h"

// Built once at start-up from --home / VELDRIN_HOME and read-only afterwards.
// The front ends make their document and survey context from it; the settings
// file (app/settings) finds its key file here, because the settings seam is a
// pair of free functions that every caller reaches without a context.
extern BKPaths g_paths;

// The window's "a survey ended in this run": the item list draws its pictures
// from it and the tree view sets it from a survey's result. One window per
// process, so one flag; the terminal never reads it.
extern BKAppState g_appState;

/*
 * Defines the single g_appState object, whose flag starts at 0.
 */
#include "app/app_state.h"

#include "app/globals.h"

BKAppState g_appState;

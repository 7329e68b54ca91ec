#include "app/app_state.h"

BKAppState g_appState;

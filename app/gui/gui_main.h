#pragma once
// Starts the window front end (wxWidgets); returns the process exit status.
int BKRunGui(int argc, char** argv);

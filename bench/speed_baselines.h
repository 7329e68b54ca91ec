#pragma once
// The bare work each row of the speed table is compared with, as small
// programs of plain libcurl and POSIX: the speed program runs itself with
// --baseline KIND ARGS so that both sides are whole processes, timed alike.

#include <string>
#include <vector>

// Runs the baseline named by args[0]; the exit status of the process.
//   head-loop LIST       one keep-alive easy handle, a HEAD per line "URL" of
//                        LIST; a line "URL<tab>PATH" also rewrites PATH (temp
//                        file + rename) with the answer's Last-Modified
//   write DIR F L        mkdir + create + write an item file: F folders of L
//   read-folder DIR      readdir + sort + read each item file, a line for each
//   start                nothing: a process start with libcurl and the C++ library
int BKRunBaseline(const std::vector<std::string>& args);

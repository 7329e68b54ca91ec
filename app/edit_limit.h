#pragma once
// A length limit in bytes for an edit field. GTK counts characters, but names
// end up as file names whose limit is in bytes (UTF-8), so the check is ours.

#include <cstddef>
#include <string>

// The text an edit keeps after the user changed `before` into `after`: the
// inserted part is cut at a character boundary so that the whole fits into
// nMaxBytes (a text that was already longer keeps none of the insertion).
// *pInsertEnd gets the byte offset just behind what was kept of the insertion.
std::string BKLimitEdit(const std::string& before, const std::string& after, size_t nMaxBytes,
                        size_t* pInsertEnd = nullptr);

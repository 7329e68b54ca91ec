#pragma once
// The collections and bookmark files the speed program measures on, written
// straight to disk (item files as the program writes them, ASCII only), so
// that the program under test and the baselines start from the same bytes.

#include <string>
#include <vector>

// The bytes of a target item pointing at url.
std::string BKSpeedItemBytes(const std::string& url);

// Writes bytes to path; false (and errno) when it could not.
bool BKSpeedWriteFile(const std::string& path, const std::string& bytes);
// mkdir -p; false when a part could not be made.
bool BKSpeedMakeDirs(const std::string& path);
void BKSpeedRemoveTree(const std::string& path);
// The item files (*.url) in folder and below.
long long BKSpeedCountItems(const std::string& folder);

// A program directory: DIR/Data/BookMark, and DIR/Veldrin.conf holding
// settings (empty: the defaults).
bool BKSpeedMakeHome(const std::string& dir, const std::string& settings = "");

// One item per URL in folder, named item00000.url upwards so that the survey
// meets them in this order. Each path written goes to paths.
bool BKSpeedWriteItems(const std::string& folder, const std::vector<std::string>& urls,
                       std::vector<std::string>* paths = nullptr);

// `count` folders under root: `top` at the first level and the rest spread
// evenly below them, each with `items` items.
bool BKSpeedWriteFolderTree(const std::string& root, int count, int top, int items);

// A browser's bookmark export: `folders` folders of `links` links each, UTF-8
// with Japanese titles. iconBytes > 0 gives each link an ICON data URI of about
// that size, as browsers export favicons. Returns the file's size, 0 on failure.
long long BKSpeedWriteExport(const std::string& path, int folders, int links, int iconBytes);

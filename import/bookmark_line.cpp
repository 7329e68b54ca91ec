// How one line of a bookmark file is read: its kind, and the pieces of a
// heading or link. Tags and attribute names are matched in any letter case.
// Every token is ASCII and the text is UTF-8, so byte searches never match
// inside a multibyte character.

#include <optional>
#include <string>
#include <string_view>

#include "import/html_references.h"
#include "import/netscape_importer.h"
#include "store/ascii_case.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

size_t SkipBlanks(std::string_view line, size_t pos) {
  while (pos < line.size() && IsBlank(line[pos])) ++pos;
  return pos;
}

// True when the tag named name ("<HR", "</DL") starts at pos: a name followed
// by the end of the tag, a blank or the end of the line ("<HTML>" is no "<H").
bool IsTagAt(std::string_view line, size_t pos, std::string_view name) {
  if (!BKStartsWithNoCase(line.substr(pos), name)) return false;
  const size_t after = pos + name.size();
  return after == line.size() || line[after] == '>' || line[after] == '/' || IsBlank(line[after]);
}

bool IsHeadingAt(std::string_view line, size_t pos) {
  if (line.size() - pos < 3 || line[pos] != '<' || BKLowerAscii(line[pos + 1]) != 'h') return false;
  const char level = line[pos + 2];
  return level >= '1' && level <= '6' && IsTagAt(line, pos, line.substr(pos, 3));
}

// Reads the attributes of a tag from pos up to its closing ">", whose
// following position it returns (npos when the line ends first: a quoted value
// without its closing quote runs to the end of the line). The value of the
// first attribute named wanted goes to value.
size_t ReadAttributes(std::string_view line, size_t pos, std::string_view wanted,
                      std::optional<std::string_view>& value) {
  for (;;) {
    pos = SkipBlanks(line, pos);
    if (pos >= line.size()) return std::string_view::npos;
    if (line[pos] == '>') return pos + 1;
    const size_t nameStart = pos;
    while (pos < line.size() && !IsBlank(line[pos]) && line[pos] != '=' && line[pos] != '>') ++pos;
    const std::string_view name = line.substr(nameStart, pos - nameStart);
    pos = SkipBlanks(line, pos);
    if (pos >= line.size() || line[pos] != '=') continue;
    pos = SkipBlanks(line, pos + 1);
    std::string_view text;
    if (pos < line.size() && (line[pos] == '"' || line[pos] == '\'')) {
      const size_t close = line.find(line[pos], pos + 1);
      text = line.substr(pos + 1, close == std::string_view::npos ? close : close - pos - 1);
      pos = close == std::string_view::npos ? line.size() : close + 1;
    } else {
      const size_t start = pos;
      while (pos < line.size() && !IsBlank(line[pos]) && line[pos] != '>') ++pos;
      text = line.substr(start, pos - start);
    }
    if (!value && BKEqualsNoCase(name, wanted)) value = text;
  }
}

size_t SkipTag(std::string_view line, size_t pos) {
  std::optional<std::string_view> none;
  return ReadAttributes(line, pos, {}, none);
}

// The text after a tag that ended at pos, up to endTag or the end of the line.
std::string_view TextUpTo(std::string_view line, size_t pos, std::string_view endTag) {
  if (pos == std::string_view::npos) return {};
  return line.substr(pos, BKFindNoCase(line.substr(pos), endTag));
}

}  // namespace

BKNetscapeImporter::LineKind BKNetscapeImporter::ClassifyBookmarkLine(std::string& line) {
  // Positions instead of erasing from the front: a line may be very long and
  // hold many separators.
  size_t pos = 0;
  bool rule = false;
  for (;;) {
    pos = SkipBlanks(line, pos);
    if (BKStartsWithNoCase(std::string_view(line).substr(pos), "<DT>"))
      pos = SkipBlanks(line, pos + 4);
    if (!IsTagAt(line, pos, "<HR")) break;
    // Browsers write a separator and the next entry on one line; the rest
    // is read as a line of its own so that entry is not lost.
    rule = true;
    pos = SkipTag(line, pos + 3);
    if (pos == std::string::npos) pos = line.size();
  }

  LineKind kind = LineKind::Other;
  if (IsTagAt(line, pos, "<DL")) {
    kind = LineKind::ListOpen;
  } else if (IsTagAt(line, pos, "</DL")) {
    kind = LineKind::ListClose;
  } else if (IsTagAt(line, pos, "<DD")) {
    kind = LineKind::Description;
  } else if (IsHeadingAt(line, pos)) {
    kind = LineKind::Heading;
  } else if (IsTagAt(line, pos, "<A") ||
             BKStartsWithNoCase(std::string_view(line).substr(pos), "HREF=")) {
    kind = LineKind::Link;
  } else if (rule) {
    kind = LineKind::Rule;
  }
  line.erase(0, pos);
  return kind;
}

std::string BKNetscapeImporter::ReadHeadingTitle(std::string_view line) {
  // A heading without its end tag runs to the end of the line; one whose tag
  // does not end has no title.
  return BKDecodeHtmlReferences(TextUpTo(line, SkipTag(line, 3), "</H"));
}

std::string BKNetscapeImporter::ReadDescription(std::string_view line) {
  const size_t end = SkipTag(line, 3);
  return end == std::string_view::npos ? "" : BKDecodeHtmlReferences(line.substr(end));
}

bool BKNetscapeImporter::ReadLink(std::string_view line, std::string& url, std::string& title) {
  // Old files may hold the bare link token without its anchor tag.
  std::optional<std::string_view> target;
  const size_t end = ReadAttributes(line, line.substr(0, 1) == "<" ? 2 : 0, "HREF", target);
  if (!target) return false;
  url = BKDecodeHtmlReferences(*target);
  title = BKDecodeHtmlReferences(TextUpTo(line, end, "</A>"));
  return true;
}

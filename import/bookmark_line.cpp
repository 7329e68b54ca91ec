// How one line of a bookmark file is read: its kind, and the pieces of a link
// line. Every token is ASCII and the text is UTF-8, so byte searches never
// match inside a multibyte character.

#include <string>
#include <string_view>

#include "import/netscape_importer.h"
#include "store/ascii_case.h"
#include "store/doc.h"

namespace {

bool StartsWith(std::string_view line, size_t pos, std::string_view token) {
  return line.size() - pos >= token.size() && line.compare(pos, token.size(), token) == 0;
}

}  // namespace

size_t BKNetscapeImporter::TrimLeadingSpaces(std::string_view line, size_t pos) {
  // Only blanks: a line indented with a tab is not a bookmark line.
  while (pos < line.size() && line[pos] == ' ') ++pos;
  return pos;
}

size_t BKNetscapeImporter::StripItemPrefix(std::string_view line, size_t pos) {
  static constexpr std::string_view kPrefix = "<DT>";
  return BKStartsWithNoCase(line.substr(pos), kPrefix) ? pos + kPrefix.size() : pos;
}

BKNetscapeImporter::LineKind BKNetscapeImporter::ClassifyBookmarkLine(std::string& line) {
  // Positions instead of erasing from the front: a line may be very long and
  // hold many separators.
  size_t pos = 0;
  bool rule = false;
  for (;;) {
    pos = StripItemPrefix(line, TrimLeadingSpaces(line, pos));
    if (StartsWith(line, pos, "<HR>")) {
      // Browsers write a separator and the next entry on one line; the rest
      // is read as a line of its own so that entry is not lost.
      rule = true;
      pos += 4;
      continue;
    }
    break;
  }

  LineKind kind = LineKind::Other;
  size_t cut = pos;
  if (StartsWith(line, pos, "<DL>")) {
    kind = LineKind::ListOpen;
  } else if (StartsWith(line, pos, "</DL>")) {
    kind = LineKind::ListClose;
  } else if (StartsWith(line, pos, "<H")) {
    kind = LineKind::Heading;
  } else if (StartsWith(line, pos, "HREF=\"")) {
    kind = LineKind::Link;
    cut += 6;
  } else if (StartsWith(line, pos, "<A HREF=\"")) {
    kind = LineKind::Link;
    cut += 9;
  } else if (rule) {
    kind = LineKind::Rule;
  }
  line.erase(0, cut);
  return kind;
}

void BKNetscapeImporter::SkipAttribute(std::string& rest, std::string_view name) {
  rest.erase(0, TrimLeadingSpaces(rest, 0));
  size_t at = rest.find(name);
  if (at == std::string::npos) return;
  size_t value = at + name.size();
  size_t quote = rest.find('"', value);
  rest.erase(0, quote == std::string::npos ? value : quote + 1);
}

std::string BKNetscapeImporter::ReadLinkTitle(const std::string& rest) {
  size_t open = rest.find('>');
  if (open == std::string::npos) return {};
  size_t close = rest.find("</A>", open + 1);
  return rest.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}

std::string BKNetscapeImporter::MakeFileName(const std::string& title) {
  std::string name;
  name.reserve(title.size());
  for (char c : title) {
    if (std::string_view(BKInvalidNameChars).find(c) == std::string_view::npos) name += c;
  }
  return name;
}

bool BKNetscapeImporter::IsSingleFolderName(const std::string& title) {
  // An empty title would name the enclosing folder itself; a NUL would cut the
  // path short at the system call.
  return !title.empty() && title != "." && title != ".." &&
         title.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
}

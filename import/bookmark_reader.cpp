#include "import/bookmark_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "store/ascii_case.h"
#include "store/encoding.h"

namespace {

// Blocks of this size are read at a time; a longer line takes what it needs.
constexpr size_t kBlockBytes = 1 << 20;
constexpr size_t kMinReadBytes = 4096;

// True when an entry's tag ("<DT", "<DD", "<DL", "</DL" or a heading "<H1"
// to "<H6") starts at pos, whole.
bool EntryTagAt(std::string_view text, size_t pos) {
  std::string_view rest = text.substr(pos + 1);
  const bool closing = !rest.empty() && rest.front() == '/';
  if (closing) rest.remove_prefix(1);
  if (rest.size() < 2) return false;
  const char first = BKLowerAscii(rest[0]);
  const char second = BKLowerAscii(rest[1]);
  bool known;
  if (closing)
    known = first == 'd' && second == 'l';
  else if (first == 'd')
    known = second == 't' || second == 'd' || second == 'l';
  else
    known = first == 'h' && second >= '1' && second <= '6';
  if (!known) return false;
  if (rest.size() == 2) return true;
  const char after = rest[2];
  return after == '>' || after == ' ' || after == '\t' || after == '/' || after == '\r';
}

// True when text is only "<DT>" (a heading after it is that entry's own).
bool IsEntryStart(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text.size() == 4 && BKStartsWithNoCase(text, "<DT>");
}

}  // namespace

bool BKBookmarkReader::ReadBlock() {
  if (m_bEnd) return false;
  // A small file takes a buffer of its size, not a whole block to clear.
  size_t want = kBlockBytes;
  struct stat st;
  const off_t at = lseek(m_fd, 0, SEEK_CUR);
  if (at >= 0 && fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= at) {
    want = std::clamp(static_cast<size_t>(st.st_size - at) + 1, kMinReadBytes, kBlockBytes);
  }
  const size_t had = m_strRaw.size();
  m_strRaw.resize(had + want);
  for (;;) {
    const ssize_t n = read(m_fd, m_strRaw.data() + had, want);
    if (n < 0 && errno == EINTR) continue;
    m_strRaw.resize(had + (n > 0 ? static_cast<size_t>(n) : 0));
    if (n < 0) m_bFailed = true;
    if (n <= 0) m_bEnd = true;
    return n > 0;
  }
}

bool BKBookmarkReader::Start() {
  // The header decides when it says anything; it ends at the first list.
  for (size_t searched = 0;;) {
    if (BKFindNoCase(std::string_view(m_strRaw).substr(searched), "<dl") != std::string::npos)
      break;
    searched = m_strRaw.size() < 2 ? 0 : m_strRaw.size() - 2;  // "<d" may end a block
    if (!ReadBlock()) break;
  }
  if (m_bFailed) return false;
  size_t bom = 0;
  m_coding = BKBookmarkCodingOf(m_strRaw, &bom);
  m_strRaw.erase(0, bom);
  if (m_coding != BKBookmarkCoding::unknown) return true;

  // Only the whole file can tell: a first pass, whole lines at a time (an LF
  // never falls inside a UTF-8 sequence).
  bool valid = true;
  for (;;) {
    const size_t lf = m_strRaw.rfind('\n');
    const size_t whole = m_bEnd ? m_strRaw.size() : (lf == std::string::npos ? 0 : lf + 1);
    valid = BKIsValidUTF8(std::string_view(m_strRaw).substr(0, whole));
    m_strRaw.erase(0, whole);
    if (!valid || m_bEnd) break;
    ReadBlock();
    if (m_bFailed) return false;
  }
  m_coding = valid ? BKBookmarkCoding::asIs : BKBookmarkCoding::cp932;
  m_strRaw.clear();
  m_bEnd = false;
  if (lseek(m_fd, 0, SEEK_SET) != 0) {
    m_bFailed = true;
    return false;
  }
  return true;
}

bool BKBookmarkReader::NextText() {
  m_strText.clear();
  m_nPos = 0;
  // Whole lines only: an LF is never part of a CP932 or UTF-8 character.
  size_t lf = m_strRaw.rfind('\n');
  while (lf == std::string::npos && ReadBlock()) lf = m_strRaw.rfind('\n');
  if (m_bFailed) return false;
  const size_t whole = lf == std::string::npos ? m_strRaw.size() : lf + 1;
  if (whole == 0) return false;
  m_strText = BKDecodeBookmarkBytes(std::string_view(m_strRaw).substr(0, whole), m_coding);
  m_strRaw.erase(0, whole);
  m_nTaken += whole;
  return true;
}

bool BKBookmarkReader::Next(std::string& line) {
  if (m_nPos >= m_strText.size() && !NextText()) return false;
  const size_t lf = m_strText.find('\n', m_nPos);
  const size_t end = lf == std::string::npos ? m_strText.size() : lf;
  // Some tools write the whole file on one line: an entry's tag inside a line
  // starts a line of its own, as if the file had broken the line there.
  const std::string_view text(m_strText.data(), end);
  // The tag a line starts with, after its indent, stays on it.
  const size_t first = text.find_first_not_of(" \t", m_nPos);
  for (size_t tag = first == std::string_view::npos ? first : text.find('<', first + 1);
       tag != std::string_view::npos; tag = text.find('<', tag + 1)) {
    if (!EntryTagAt(text, tag) || IsEntryStart(text.substr(first, tag - first))) continue;
    line.assign(m_strText, m_nPos, tag - m_nPos);
    m_nPos = tag;
    return true;
  }
  size_t len = end - m_nPos;
  if (lf != std::string::npos && len > 0 && m_strText[end - 1] == '\r') --len;
  line.assign(m_strText, m_nPos, len);
  m_nPos = lf == std::string::npos ? m_strText.size() : lf + 1;
  return true;
}

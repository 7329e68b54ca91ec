#include "import/bookmark_reader.h"

#include <unistd.h>

#include <cerrno>

#include "store/ascii_case.h"
#include "store/encoding.h"

namespace {

// Blocks of this size are read at a time; a longer line takes what it needs.
constexpr size_t kBlockBytes = 1 << 20;

// True when an entry's tag ("<DT", "<DD", "<DL" or "</DL") starts at pos.
bool EntryTagAt(std::string_view text, size_t pos) {
  std::string_view rest = text.substr(pos + 1);
  if (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  if (rest.size() < 2 || BKLowerAscii(rest[0]) != 'd') return false;
  const char second = BKLowerAscii(rest[1]);
  const bool closing = text[pos + 1] == '/';
  if (closing ? second != 'l' : second != 't' && second != 'd' && second != 'l') return false;
  if (rest.size() == 2) return true;
  const char after = rest[2];
  return after == '>' || after == ' ' || after == '\t' || after == '/' || after == '\r';
}

}  // namespace

bool BKBookmarkReader::ReadBlock() {
  if (m_bEnd) return false;
  const size_t had = m_strRaw.size();
  m_strRaw.resize(had + kBlockBytes);
  for (;;) {
    const ssize_t n = read(m_fd, m_strRaw.data() + had, kBlockBytes);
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
  for (size_t tag = text.find('<', m_nPos + 1); tag != std::string_view::npos;
       tag = text.find('<', tag + 1)) {
    if (!EntryTagAt(text, tag)) continue;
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

#include "store/item_file.h"

#include "store/item.h"
#include "store/text_file.h"

namespace {

bool IsKey(BKLineKind kind) {
  return kind == BKL_URL || kind == BKL_LAST_UPDATE || kind == BKL_SEARCH_TAISYO ||
         kind == BKL_COMMENT || kind == BKL_SEARCHED_STATUS || kind == BKL_VALIDATOR_ETAG ||
         kind == BKL_VALIDATOR_HASH || kind == BKL_VALIDATOR_TEXT;
}

// The line of a key with its value, as a new file would hold it.
std::string KeyLine(BKLineKind kind, const std::string& value) {
  BKItemFileText text;
  BKItem::WriteEntry(text, value, kind);
  return BKSanitizeUTF8(text.m_vecLines.at(0));
}

struct KeyChange {
  BKLineKind m_kind;
  std::string m_strLine;  // UTF-8
  bool m_bFound = false;
};

// Keys whose values differ, in the order of a new file. Times compare as the
// text they are stored as, so a stored time the record cannot hold is kept
// while the record's time stays as it was read.
std::vector<KeyChange> ChangedKeys(const BKItem& before, const BKItem& after) {
  std::vector<KeyChange> changes;
  auto add = [&](BKLineKind kind, const std::string& was, const std::string& now) {
    if (was != now) changes.push_back({kind, KeyLine(kind, now)});
  };
  std::string timeBefore, timeAfter;
  FormatStoredTime(before.m_stLastUpdate, timeBefore);
  FormatStoredTime(after.m_stLastUpdate, timeAfter);
  add(BKL_URL, before.m_strURL, after.m_strURL);
  add(BKL_LAST_UPDATE, timeBefore, timeAfter);
  add(BKL_COMMENT, before.m_strComment, after.m_strComment);
  add(BKL_SEARCHED_STATUS, before.m_strSearchedStatus, after.m_strSearchedStatus);
  add(BKL_SEARCH_TAISYO, before.m_bSearchTaisyo ? "1" : "0", after.m_bSearchTaisyo ? "1" : "0");
  add(BKL_VALIDATOR_ETAG, before.m_strValidatorETag, after.m_strValidatorETag);
  add(BKL_VALIDATOR_HASH, before.m_strValidatorHash, after.m_strValidatorHash);
  add(BKL_VALIDATOR_TEXT, before.m_strValidatorText, after.m_strValidatorText);
  return changes;
}

}  // namespace

BKItemFile BKItemFile::Parse(std::string_view bytes) {
  BKItemFile file;
  file.m_encoding = BKDetectFileEncoding(bytes);
  if (bytes.substr(0, BK_UTF8_BOM.size()) == BK_UTF8_BOM) {
    file.m_bBom = true;
    bytes.remove_prefix(BK_UTF8_BOM.size());
  }
  size_t start = 0;
  while (start < bytes.size()) {
    size_t lf = bytes.find('\n', start);
    if (lf == std::string_view::npos) {
      file.m_vecLines.push_back({std::string(bytes.substr(start)), ""});
      break;
    }
    size_t end = lf;
    if (end > start && bytes[end - 1] == '\r') --end;
    file.m_vecLines.push_back({std::string(bytes.substr(start, end - start)),
                               std::string(bytes.substr(end, lf + 1 - end))});
    start = lf + 1;
  }
  return file;
}

std::string BKItemFile::NewFileBytes(const BKItem& item) {
  BKItemFileText file;
  std::string lastUpdate;
  FormatStoredTime(item.m_stLastUpdate, lastUpdate);
  BKItem::WriteHeader(file);
  BKItem::WriteEntry(file, item.m_strURL, BKL_URL);
  BKItem::WriteEntry(file, lastUpdate, BKL_LAST_UPDATE);
  BKItem::WriteEntry(file, item.m_strComment, BKL_COMMENT);
  BKItem::WriteEntry(file, item.m_strSearchedStatus, BKL_SEARCHED_STATUS);
  BKItem::WriteEntry(file, item.m_bSearchTaisyo ? "1" : "0", BKL_SEARCH_TAISYO);
  // Only an item a survey has compared carries them: every other file is the six lines.
  if (!item.m_strValidatorETag.empty()) {
    BKItem::WriteEntry(file, item.m_strValidatorETag, BKL_VALIDATOR_ETAG);
  }
  if (!item.m_strValidatorHash.empty()) {
    BKItem::WriteEntry(file, item.m_strValidatorHash, BKL_VALIDATOR_HASH);
  }
  if (!item.m_strValidatorText.empty()) {
    BKItem::WriteEntry(file, item.m_strValidatorText, BKL_VALIDATOR_TEXT);
  }
  const std::string text = BKSanitizeUTF8(BKJoinLinesCRLF(file.m_vecLines));
  std::string cp932;
  // CP932 bytes that happen to be valid UTF-8 would be read back as UTF-8.
  if (BKEncodeCP932(text, cp932) && BKDetectFileEncoding(cp932) == BKFileEncoding::cp932) {
    return cp932;
  }
  return std::string(BK_UTF8_BOM) + "\r\n" + text;
}

std::string BKItemFile::Bytes() const {
  std::string bytes = m_bBom ? std::string(BK_UTF8_BOM) : std::string();
  for (const BKItemLine& line : m_vecLines) {
    bytes += line.m_strText;
    bytes += line.m_strEnd;
  }
  return bytes;
}

std::string BKItemFile::Decode(const std::string& text) const {
  return m_encoding == BKFileEncoding::utf8 ? BKSanitizeUTF8(text) : BKDecodeCP932(text);
}

std::vector<BKItemFile::Entry> BKItemFile::Classify() const {
  std::vector<Entry> entries;
  entries.reserve(m_vecLines.size());
  for (const BKItemLine& line : m_vecLines) {
    Entry entry{BKL_OTHER, Decode(line.m_strText)};
    entry.m_kind = BKItem::ClassifyLine(entry.m_strValue);
    entries.push_back(std::move(entry));
  }
  return entries;
}

bool BKItemFile::Read(BKItem& item) const {
  bool found = false;
  for (const Entry& entry : Classify()) {
    const std::string& value = entry.m_strValue;
    switch (entry.m_kind) {
      case BKL_SECTION: found = true; break;
      case BKL_URL: item.m_strURL = value; break;
      case BKL_LAST_UPDATE: {
        BKDateTime parsed;
        if (ParseStoredTime(value, parsed)) item.m_stLastUpdate = parsed;
        break;
      }
      case BKL_SEARCH_TAISYO:
        if (value == "0") item.m_bSearchTaisyo = 0;
        break;
      case BKL_COMMENT: item.m_strComment = value; break;
      case BKL_SEARCHED_STATUS: item.m_strSearchedStatus = value; break;
      case BKL_VALIDATOR_ETAG: item.m_strValidatorETag = value; break;
      case BKL_VALIDATOR_HASH: item.m_strValidatorHash = value; break;
      case BKL_VALIDATOR_TEXT: item.m_strValidatorText = value; break;
      case BKL_OTHER: break;
    }
  }
  return found;
}

std::string BKItemFile::LineEnd() const {
  for (const BKItemLine& line : m_vecLines) {
    if (!line.m_strEnd.empty()) return line.m_strEnd;
  }
  return "\r\n";
}

void BKItemFile::SwitchToUtf8() {
  const std::string end = LineEnd();
  for (BKItemLine& line : m_vecLines) line.m_strText = BKRecodeCP932AsUTF8(line.m_strText);
  m_encoding = BKFileEncoding::utf8;
  // The BOM gets a line of its own, so that the section line stays clean for
  // programs that read the file as ANSI.
  m_bBom = true;
  m_vecLines.insert(m_vecLines.begin(), BKItemLine{"", end});
}

std::string BKItemFile::Encode(const std::string& utf8) {
  if (m_encoding == BKFileEncoding::utf8) return utf8;
  std::string cp932;
  if (BKEncodeCP932(utf8, cp932)) return cp932;
  SwitchToUtf8();
  return utf8;
}

size_t BKItemFile::InsertLine(size_t at, std::string text) {
  const std::string end = LineEnd();
  BKItemLine* before = at > 0 ? &m_vecLines[at - 1] : nullptr;
  if (before && before->m_strEnd.empty()) {
    // A CR at the end of the last line stays part of it only before a CR LF.
    const bool endsInCR = !before->m_strText.empty() && before->m_strText.back() == '\r';
    before->m_strEnd = endsInCR ? "\r\n" : end;
  }
  m_vecLines.insert(m_vecLines.begin() + at, BKItemLine{std::move(text), end});
  return at;
}

bool BKItemFile::Update(const BKItem& item) {
  BKItem before;
  const bool hasSection = Read(before);
  std::vector<KeyChange> changes = ChangedKeys(before, item);
  if (changes.empty()) return false;
  // Decided before any line is replaced, so that every line is recoded at most once.
  for (const KeyChange& change : changes) Encode(change.m_strLine);

  std::vector<Entry> entries = Classify();
  for (KeyChange& change : changes) {
    for (size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].m_kind != change.m_kind) continue;
      // Every line of the key, so that no second line can hold the old value.
      m_vecLines[i].m_strText = Encode(change.m_strLine);
      change.m_bFound = true;
    }
  }

  if (!hasSection) {
    // Before the first key, so that the keys belong to it.
    size_t at = 0;
    while (at < entries.size() && !IsKey(entries[at].m_kind)) ++at;
    BKItemFileText header;
    BKItem::WriteHeader(header);
    InsertLine(at, Encode(header.m_vecLines.at(0)));
    entries = Classify();
  }
  size_t section = 0;
  while (entries[section].m_kind != BKL_SECTION) ++section;
  // Missing keys go after the last key of the section, which ends at the next section line.
  size_t at = section + 1;
  for (size_t i = section + 1; i < entries.size(); ++i) {
    if (m_vecLines[i].m_strText.substr(0, 1) == "[") break;
    if (IsKey(entries[i].m_kind)) at = i + 1;
  }
  for (const KeyChange& change : changes) {
    if (!change.m_bFound) at = InsertLine(at, Encode(change.m_strLine)) + 1;
  }

  // CP932 bytes that happen to be valid UTF-8 would be read back as UTF-8.
  if (m_encoding == BKFileEncoding::cp932 &&
      BKDetectFileEncoding(Bytes()) == BKFileEncoding::utf8) {
    SwitchToUtf8();
  }
  return true;
}

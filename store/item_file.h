#pragma once
// An item file as it is on disk: its lines byte for byte, each with its own
// line end, and its encoding. Written back unchanged it gives the same bytes;
// an update rewrites only the lines of the keys whose values changed, so lines
// and sections of other programs (IconFile, [DEFAULT], property-store
// sections) and values this program cannot represent stay as they were.

#include <string>
#include <string_view>
#include <vector>

#include "store/encoding.h"
#include "store/item_line.h"

class BKItem;

struct BKItemLine {
  std::string m_strText;  // bytes as in the file, without the line end
  std::string m_strEnd;   // "\r\n", "\n", or "" for a last line without one
};

class BKItemFile {
 public:
  // Every byte string is some item file; nothing is dropped.
  static BKItemFile Parse(std::string_view bytes);
  // A new item: the six lines with CR LF, in CP932 when it holds every
  // character, else in UTF-8 with the BOM on a line of its own.
  static std::string NewFileBytes(const BKItem& item);

  std::string Bytes() const;
  // Sets the record's fields from the file (not the title, which is the file
  // name); fields without a line keep their values. True when the file has a
  // section line.
  bool Read(BKItem& item) const;
  // Rewrites every line of each key whose value in item differs from the
  // file's; a missing key is inserted after the other keys of the section (and
  // the section line when there is none). Switches a CP932 file to UTF-8 when
  // a new value needs it. True when anything changed.
  bool Update(const BKItem& item);

  BKFileEncoding Encoding() const { return m_encoding; }
  bool HasBom() const { return m_bBom; }

 private:
  struct Entry {
    BKLineKind m_kind;
    std::string m_strValue;  // UTF-8
  };
  std::vector<Entry> Classify() const;
  std::string Decode(const std::string& text) const;
  // Puts a new line's UTF-8 text into the file's encoding, switching to UTF-8
  // when CP932 cannot hold it.
  std::string Encode(const std::string& utf8);
  void SwitchToUtf8();
  std::string LineEnd() const;
  size_t InsertLine(size_t at, std::string text);

  bool m_bBom = false;
  BKFileEncoding m_encoding = BKFileEncoding::cp932;
  std::vector<BKItemLine> m_vecLines;
};

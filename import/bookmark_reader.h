#pragma once
// A bookmark file read line by line in blocks, so that an export of any size
// takes little memory. The encoding is decided as for the whole text
// (BKNetscapeImporter::DecodeBookmarkText): by a BOM or the header's charset,
// else by whether the whole file is valid UTF-8, which then takes a first pass.

#include <cstdint>
#include <string>
#include <string_view>

// How the bytes of a bookmark file become UTF-8.
enum class BKBookmarkCoding {
  unknown,   // only the whole file can tell: valid UTF-8 is asIs, else cp932
  sanitize,  // UTF-8 said so: invalid sequences become U+FFFD
  asIs,      // valid UTF-8 throughout
  cp932,
};

// The coding the start of a file asks for: by a BOM (*bomBytes gets its size)
// or a charset in the header. start holds the whole header (up to the first
// list) or the whole file; unknown when neither says.
BKBookmarkCoding BKBookmarkCodingOf(std::string_view start, size_t* bomBytes);

// Text in the given coding (not unknown) as UTF-8.
std::string BKDecodeBookmarkBytes(std::string_view bytes, BKBookmarkCoding coding);

class BKBookmarkReader {
 public:
  // fd: an open regular file, read from its start; not owned.
  explicit BKBookmarkReader(int fd) : m_fd(fd) {}

  // Decides the encoding. False on a read error.
  bool Start();
  // The next line as UTF-8, split at LF with a CR before it dropped, and
  // before an entry's tag that stands inside a line ("<DT", "<DD", "<DL",
  // "</DL", a heading not right after "<DT>"); a last line without a line end counts. False at the end or on a
  // read error.
  bool Next(std::string& line);
  bool Failed() const { return m_bFailed; }
  // Bytes of the file whose lines Next has begun to hand out; it grows a
  // block at a time, after the lines of the block before have all been had.
  uint64_t BytesTaken() const { return m_nTaken; }

 private:
  // Appends the next block to m_strRaw; false at the end of the file or on an error.
  bool ReadBlock();
  // Decodes the next run of whole lines into m_strText; false when none is left.
  bool NextText();

  int m_fd;
  BKBookmarkCoding m_coding = BKBookmarkCoding::unknown;
  std::string m_strRaw;   // bytes read but not decoded yet
  std::string m_strText;  // decoded whole lines
  size_t m_nPos = 0;      // next line in m_strText
  uint64_t m_nTaken = 0;
  bool m_bEnd = false;
  bool m_bFailed = false;
};

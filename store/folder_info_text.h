#pragma once
// Texts that the properties dialogs show for a folder or an item file.

#include <cstdint>
#include <string>

#include "store/doc.h"

// "<n>バイト", n in plain decimal digits.
std::string BKFormatByteSize(uint32_t nBytes);

// "ﾌｧｲﾙ数: <files>、ﾌｫﾙﾀﾞ数: <folders>".
std::string BKFormatFolderContents(int32_t nFiles, int32_t nFolders);

// The five texts of the folder properties.
struct BKFolderInfoTexts {
  std::string m_strLocation;
  std::string m_strCreated;
  std::string m_strSize;
  std::string m_strName;
  std::string m_strContents;
};

BKFolderInfoTexts BKMakeFolderInfoTexts(const BKFolderInfo& info);

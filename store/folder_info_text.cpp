#include "store/folder_info_text.h"

std::string BKFormatByteSize(uint32_t nBytes) {
  // Unsigned on purpose: a total past 2 GiB must not turn into a negative size.
  return std::to_string(nBytes) + "バイト";
}

std::string BKFormatFolderContents(int32_t nFiles, int32_t nFolders) {
  return "ﾌｧｲﾙ数: " + std::to_string(nFiles) + "、ﾌｫﾙﾀﾞ数: " + std::to_string(nFolders);
}

BKFolderInfoTexts BKMakeFolderInfoTexts(const BKFolderInfo& info) {
  BKFolderInfoTexts texts;
  texts.m_strName = info.m_strName;
  texts.m_strLocation = info.m_strPath;
  texts.m_strCreated = BKFormatLocalTime(info.m_timeCreated, true);
  texts.m_strContents = BKFormatFolderContents(info.m_nFiles, info.m_nFolders);
  texts.m_strSize = BKFormatByteSize(info.m_dwBytes);
  return texts;
}

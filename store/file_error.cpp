#include "store/file_error.h"

#include <cerrno>

#include "app/message.h"
#include "store/encoding.h"

BKFileCause BKCauseFromErrno(int err) {
  switch (err) {
    case 0: return BKFileCause::none;
    case ENOENT: return BKFileCause::fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP: return BKFileCause::badPath;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return BKFileCause::accessDenied;
    case EMFILE:
    case ENFILE: return BKFileCause::tooManyOpenFiles;
    case ENOSPC:
    case EDQUOT: return BKFileCause::diskFull;
    case EIO: return BKFileCause::hardIO;
    default: return BKFileCause::generic;
  }
}

namespace {

const char* DescriptionPattern(BKFileCause cause) {
  switch (cause) {
    case BKFileCause::none: return "ｴﾗｰはありませんでした。";
    case BKFileCause::generic: return "%1 へのｱｸｾｽ中に不明なｴﾗｰが発生しました。";
    case BKFileCause::fileNotFound: return "%1 が見つかりませんでした。";
    case BKFileCause::badPath: return "%1 には無効なﾊﾟｽが含まれています。";
    case BKFileCause::tooManyOpenFiles:
      return "開いているﾌｧｲﾙが多すぎるため、%1 を開けませんでした。";
    case BKFileCause::accessDenied: return "%1 へのｱｸｾｽは拒否されました。";
    case BKFileCause::invalidFile: return "%1 へ無効なﾌｧｲﾙ ﾊﾝﾄﾞﾙが関連付けられていました。";
    case BKFileCause::removeCurrentDir: return "現在のﾃﾞｨﾚｸﾄﾘ %1 は削除できませんでした。";
    case BKFileCause::directoryFull:
      return "%1 を作成できませんでした。そのﾃﾞｨﾚｸﾄﾘはいっぱいです。";
    case BKFileCause::badSeek: return "%1 のｼｰｸに失敗しました。";
    case BKFileCause::hardIO: return "%1 へのｱｸｾｽ中にﾊｰﾄﾞｳｪｱ I/O ｴﾗｰが報告されました。";
    case BKFileCause::sharingViolation: return "%1 へのｱｸｾｽ中に共有違反が発生しました。";
    case BKFileCause::lockViolation: return "%1 へのｱｸｾｽ中にﾛｯｸ違反が発生しました。";
    case BKFileCause::diskFull: return "%1 へのｱｸｾｽ中にﾃﾞｨｽｸがいっぱいになりました。";
    case BKFileCause::endOfFile: return "%1 の末尾以降にｱｸｾｽしようとしました。";
  }
  return "%1 へのｱｸｾｽ中に不明なｴﾗｰが発生しました。";
}

}  // namespace

std::string BKFileError::Description() const {
  std::string text = DescriptionPattern(m_cause);
  size_t at = text.find("%1");
  if (at != std::string::npos) text.replace(at, 2, m_strFileName);
  // The message buffer of the first version held 255 bytes; a deep path is cut, not overrun.
  return BKTruncateUTF8(text, 255);
}

void BKShowOpenError(const BKFileError& error) {
  BKMessageBox("エラー：\n" + error.Description(), BKIcon::stop);
}

void BKShowIoError(const BKFileError& error) {
  BKMessageBox("エラー" + error.Description(), BKIcon::stop);
}

/*
 * Turns failed file operations into message boxes. An errno is first reduced to a cause; cause and
 * path travel in a BKFileError, whose description is built only when asked for. Both Show
 * functions box that text with the stop icon and differ only in the heading.
 */
#include "store/file_error.h"

#include <cerrno>
#include <string_view>

#include "app/message.h"
#include "store/encoding.h"

BKFileCause BKCauseFromErrno(int err) {
  switch (err) {
    // An errno left at 0 gives none even after a failure, so BKUpdateFile turns that into generic.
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
  // Reached only by a value outside the enum; without a default label, compilers can warn about an
  // enumerator left out above.
  return "%1 へのｱｸｾｽ中に不明なｴﾗｰが発生しました。";
}

}  // namespace

std::string BKFileError::Description() const {
  // The message buffer of the first version held 255 bytes. A deep path is
  // cut there, not overrun, and cut itself ("…"), so the reason stays whole.
  constexpr size_t kMaxBytes = 255;
  constexpr std::string_view kCut = "…";
  std::string text = DescriptionPattern(m_cause);
  const size_t at = text.find("%1");
  if (at == std::string::npos) return BKTruncateUTF8(text, kMaxBytes);
  // Bytes left for the path once %1 is gone. The fileNotFound pattern has 39 bytes, so room is 255
  // - 37 = 218; a longer path is cut to 215 bytes plus the three of the mark. The arithmetic is
  // unsigned, so every pattern must leave at least those three.
  const size_t room = kMaxBytes - (text.size() - 2);
  std::string path = m_strFileName;
  if (path.size() > room) path = BKTruncateUTF8(path, room - kCut.size()) + std::string(kCut);
  return text.replace(at, 2, path);
}

void BKShowOpenError(const BKFileError& error) {
  BKMessageBox("エラー：\n" + error.Description(), BKIcon::stop);
}

void BKShowIoError(const BKFileError& error) {
  BKMessageBox("エラー" + error.Description(), BKIcon::stop);
}

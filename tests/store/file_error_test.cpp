/*
 * Checks the texts built from the cause and path of a file error, and the prefix and stop icon
 * that the two show functions add to them.
 */
#include "store/file_error.h"

#include <gtest/gtest.h>

#include <string>

#include "app/message.h"
#include "store/encoding.h"
#include "support/message_recorder.h"

namespace {

TEST(FileErrorTest, DescriptionPutsThePathInAndStaysWithin255Bytes) {
  // The %1 inside the path must come out unchanged.
  BKFileError error{BKFileCause::fileNotFound, "/tmp/a%1b.url"};
  EXPECT_EQ(error.Description(), "/tmp/a%1b.url が見つかりませんでした。");

  // A deep Japanese path: cut to 255 bytes, never inside a character.
  std::string deep = "/home/";
  while (deep.size() < 300) deep += "表示/";
  error = {BKFileCause::accessDenied, deep};
  std::string text = error.Description();
  EXPECT_LE(text.size(), 255u);
  // The characters here take at most 3 bytes, so one that no longer fits leaves at most 2 bytes
  // unused: 255 - 2 = 253.
  EXPECT_GE(text.size(), 253u);
  EXPECT_TRUE(BKIsValidUTF8(text));
  EXPECT_EQ(text.substr(0, 40), deep.substr(0, 40));
  // The path is cut, the reason kept.
  const std::string reason = "… へのｱｸｾｽは拒否されました。";
  EXPECT_EQ(text.substr(text.size() - reason.size()), reason);
}

TEST(FileErrorTest, MessagesUseTheStopIcon) {
  BKMessageRecorder messages;
  BKFileError error{BKFileCause::diskFull, "/x.url"};
  BKShowOpenError(error);
  BKShowIoError({BKFileCause::sharingViolation, "/y.url"});
  ASSERT_EQ(messages.Entries().size(), 2u);
  // The open error has a colon and a line break after its prefix, the I/O error neither.
  EXPECT_EQ(messages.Entries()[0].text,
            "エラー：\n/x.url へのｱｸｾｽ中にﾃﾞｨｽｸがいっぱいになりました。");
  EXPECT_EQ(messages.Entries()[1].text, "エラー/y.url へのｱｸｾｽ中に共有違反が発生しました。");
  EXPECT_EQ(messages.Entries()[0].icon, BKIcon::stop);
  EXPECT_EQ(messages.Entries()[1].icon, BKIcon::stop);
}

}  // namespace

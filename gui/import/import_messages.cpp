#include "gui/import/import_messages.h"

#include "store/text_file.h"

namespace {

// One argument for a POSIX shell, quoted whatever it holds.
std::string ShellQuoted(const std::string& arg) {
  std::string quoted = "'";
  for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The program directory as the terminal takes it: without the trailing '/'.
std::string HomeArgument(std::string home) {
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  return home;
}

}  // namespace

std::string BKImportKeptMessage(int links) {
  return "ﾌﾞｯｸﾏｰｸの移行を中止しました。" + std::to_string(links) + " 件のﾘﾝｸを取り込みました。";
}

std::string BKImportStoppedMessage(const std::string& file, const std::string& destinationRel,
                                   int links, const std::string& home) {
  const size_t cut = destinationRel.rfind('\\');
  std::string into = destinationRel.substr(0, cut);
  for (char& c : into)
    if (c == '\\') c = '/';
  // The command must reach the same collection as this window.
  const std::string program =
      home.empty() ? "veldrin" : "veldrin --home " + ShellQuoted(HomeArgument(home));
  return BKImportKeptMessage(links) + "\n残りは次のｺﾏﾝﾄﾞで取り込めます:\n\n" + program +
         " import-bookmarks " + ShellQuoted(file) + " --into " + ShellQuoted(into) + " --name " +
         ShellQuoted(destinationRel.substr(cut + 1)) + " --resume";
}

std::string BKImportFailedMessage(const BKImportCounts& counts) {
  std::string text = "ﾈｯﾄｽｹｰﾌﾟのﾌﾞｯｸﾏｰｸ移行中にｴﾗｰが発生しました";
  // Nobody was told of these one by one: say why they are missing.
  if (counts.m_nTooLarge > 0) {
    text += "\n" + std::to_string(counts.m_nTooLarge) +
            " 件のﾘﾝｸは取り込みませんでした。URL、ﾀｲﾄﾙかｺﾒﾝﾄがｱｲﾃﾑﾌｧｲﾙの上限 (" +
            std::to_string(kBKItemMaxBytes / 1024) + " KiB) を超えています";
  }
  return text;
}

std::string BKFavoritesCopyMessage(bool copied, bool stopped, int links, int skipped) {
  std::string text;
  if (stopped)
    text = "ﾌｧｲﾙのｺﾋﾟｰを中止しました。" + std::to_string(links) + " 件のﾘﾝｸを取り込みました。";
  else if (!copied)
    text = "ﾌｧｲﾙのｺﾋﾟｰ中にエラーが発生しました";
  if (skipped > 0) {
    if (!text.empty()) text += "\n";
    text += std::to_string(skipped) +
            " 件はｺﾋﾟｰしませんでした (ｼﾝﾎﾞﾘｯｸﾘﾝｸ、FIFO、ｿｹｯﾄ、ﾃﾞﾊﾞｲｽ、読めないﾌｧｲﾙ)";
  }
  return text;
}

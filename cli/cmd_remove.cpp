#include <unistd.h>

#include "cli/cli.h"
#include "cli/item_arg.h"
#include "store/item_commands.h"

int BKCmdRemove(BKCliArgs& args) {
  return BKRunOnItems(args, "remove",
                      [](const CBKDoc& doc, const std::string& folder, const std::string& title) {
                        BKItemSelection selection{true, folder, {title}};
                        if (BKDeleteItems(doc, selection) != BKItemsResult::done) return false;
                        // The store told why a file stayed; the status says that it did.
                        return access(doc.ItemFullPath(folder + "\\" + title).c_str(), F_OK) != 0;
                      });
}

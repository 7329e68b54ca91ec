// mark and unmark: an item is a survey target or not, as the list's two commands set it.

#include "cli/cli.h"
#include "cli/item_arg.h"
#include "store/item_commands.h"

namespace {

int SetTarget(BKCliArgs& args, const char* command, bool target) {
  return BKRunOnItems(
      args, command,
      [target](const CBKDoc& doc, const std::string& folder, const std::string& title) {
        BKItemSelection selection{true, folder, {title}};
        bool shown = false;
        const BKItemsResult result =
            BKChangeItems(doc, selection, BKItemField::target, BKFieldValue::Flag(target),
                          [&](size_t, BKItemField, const BKFieldValue&) { shown = true; });
        // Not shown: the item went meanwhile or could not be written (told).
        return result == BKItemsResult::done && shown;
      });
}

}  // namespace

int BKCmdMark(BKCliArgs& args) { return SetTarget(args, "mark", true); }
int BKCmdUnmark(BKCliArgs& args) { return SetTarget(args, "unmark", false); }

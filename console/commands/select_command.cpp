// SELECT, the console's way to select before a command: the selection it makes becomes the
// pick-first set that the next command finds.
#include "ed/vxed_command_stack.h"
#include "ed/vxed_prompt.h"
#include "ed/vxed_selection.h"

namespace {

void selectCommand() {
  VxEdSelectionSet ss;
  if (vxedSSGet(nullptr, nullptr, ss) == VXED_NORMAL) vxedSSSetFirst(ss);
}

}  // namespace

VX_HOST_COMMAND(SELECT, selectCommand);

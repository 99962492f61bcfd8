// Stand-ins for the module's command handlers until the import and the text recognition
// arrive: each says the command is not available yet and reports it as failed.
#include <cstdio>

#include "frame/vxtvq_commands.h"
#include "rx/vxed_command_stack.h"

namespace {

void notAvailable(const char* name) {
  std::printf("%s is not available yet.\n", name);
  vxedSetCommandOutcome(VxEdCommandOutcome::failed);
}

}  // namespace

namespace KyPdfToZyl {
void pdfZylTextCLI() { notAvailable("-PDFZYLTEXT"); }
void pdfZylTextCommand() { notAvailable("PDFZYLTEXT"); }
}  // namespace KyPdfToZyl

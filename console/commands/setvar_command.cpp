// SETVAR, the console's command that sets a system variable: "SETVAR name value".
#include <cstdio>
#include <string>

#include "ed/vxed_command_stack.h"
#include "ed/vxed_input.h"
#include "rx/vxrx_variables.h"

namespace {

// Input that ends at either prompt cancels the command; an unknown name or a refused value makes
// it fail. In both cases the variable keeps its value.
void setVarCommand() {
  VxEdInput& input = VxEdInput::current();
  std::string name;
  std::fputs("Variable name: ", stdout);
  if (!input.nextAnswer(name)) {
    std::fputs("\n", stdout);
    vxedSetCommandOutcome(VxEdCommandOutcome::cancelled);
    return;
  }
  // A terminal already shows what was typed. Answers from a script are printed here, so that the
  // output reads like a session.
  if (!input.interactive()) std::printf("%s\n", name.c_str());
  VxRxVariable* var = VxRxVariablesDictionary::get()->getVariable(VxString::fromUtf8(name));
  if (!var) {
    std::printf("Unknown variable \"%s\".\n", name.c_str());
    vxedSetCommandOutcome(VxEdCommandOutcome::failed);
    return;
  }
  std::string value;
  std::printf("New value for %s: ", var->name() ? VxString(var->name()).toUtf8().c_str() : "");
  // The variable must be looked up before this prompt, because its type decides how the answer is
  // read.
  if (!input.nextAnswer(value, var->type() == VXRT_STRING)) {
    std::fputs("\n", stdout);
    vxedSetCommandOutcome(VxEdCommandOutcome::cancelled);
    return;
  }
  if (!input.interactive()) std::printf("%s\n", value.c_str());
  // The variable itself converts and checks the text, so the rules for a value stay with its type
  // and the message can quote what it accepts.
  if (var->setValueFromText(VxString::fromUtf8(value)) != Vexo::eOk) {
    std::printf("Invalid value \"%s\" for %s: it takes %s.\n", value.c_str(), name.c_str(),
                var->acceptedText().c_str());
    vxedSetCommandOutcome(VxEdCommandOutcome::failed);
  }
}

}  // namespace

VX_HOST_COMMAND(SETVAR, setVarCommand);

// The host's command stack ("VEXO_REGISTERED_COMMANDS"): commands in named groups, each with a
// global and a local name, flags and a handler without arguments. The console looks a typed
// name up by either name (without regard to case) and runs it. Host commands of the console
// itself register statically with VX_HOST_COMMAND; they live in console/commands.
#pragma once

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "common/vx_status.h"
#include "pal/pal_resource.h"
#include "rx/vxrx_object.h"

class VxEdUIContext;

using VxRxFunctionPtr = void (*)();

// Command flags.
enum VxEdCommandFlags : int {
  VXRX_CMD_MODAL = 0,
  VXRX_CMD_TRANSPARENT = 1,
  VXRX_CMD_USEPICKSET = 2,  // the command takes the pick-first selection
};

// How a command ended: handlers and prompts report failure and cancellation with
// vxedSetCommandOutcome; a handler that returns without doing so completed.
enum class [[nodiscard]] VxEdCommandOutcome{completed, failed, cancelled};
void vxedSetCommandOutcome(VxEdCommandOutcome outcome);
VxEdCommandOutcome vxedCommandOutcome();

class VxEdCommand {
public:
  const VxString& groupName() const { return m_group; }
  const VxString& globalName() const { return m_global; }
  const VxString& localName() const { return m_local; }
  int commandFlags() const { return m_flags; }
  VxRxFunctionPtr functionAddr() const { return m_handler; }
  int functionCode() const { return m_fcode; }

private:
  friend class VxEdCommandStack;
  VxString m_group, m_global, m_local;
  int m_flags = 0;
  VxRxFunctionPtr m_handler = nullptr;
  VxEdUIContext* m_context = nullptr;
  int m_fcode = -1;
  VxResourceModule* m_resource = nullptr;
};

class VxEdCommandStack : public VxRxObject {
public:
  VX_RX_DECLARE_MEMBERS(VxEdCommandStack);
  VxEdCommandStack();
  ~VxEdCommandStack() override;

  // Adds a command to the group (made on first use). Fails with eInvalidInput for an empty
  // group or global name or a null handler, and with eDuplicateRecordName when the group
  // holds that global name already. An empty local name is allowed (the command is then
  // reached by its global name). out, when given, receives the command.
  Vexo::ErrorStatus addCommand(const char16_t* groupName, const char16_t* globalName,
                               const char16_t* localName, int commandFlags, VxRxFunctionPtr handler,
                               VxEdUIContext* context = nullptr, int functionCode = -1,
                               const VxRxResourceInstance& resource = VxRxResourceInstance(),
                               VxEdCommand** out = nullptr);
  // Removes the whole group; eInvalidInput when there is none of that name.
  Vexo::ErrorStatus removeGroup(const char16_t* groupName);
  // Lookups without regard to case; the most recently added group wins. Null when none.
  VxEdCommand* lookupGlobalCmd(const char16_t* name) const;
  VxEdCommand* lookupLocalCmd(const char16_t* name) const;
  // By global name, then by local name.
  VxEdCommand* lookupCmd(const char16_t* name) const;
  // Runs the command: the outcome is reset to completed, the handler runs, and what it (or
  // its prompts) reported is returned. An exception out of the handler counts as failed.
  VxEdCommandOutcome runCommand(VxEdCommand* command);
  size_t commandCount() const;

private:
  struct Group {
    VxString name;
    std::vector<std::unique_ptr<VxEdCommand>> commands;
  };
  std::list<Group> m_groups;  // newest first
};

// The command stack in the system registry.
VxEdCommandStack* vxedCommandStack();

// A host command of the console: {name, handler}. The console adds every registered one to
// the group "VEXO_HOST" at start-up, under the same global and local name.
struct VxEdHostCommand {
  const char16_t* name;
  VxRxFunctionPtr handler;
};
// Every host command registered so far, in no fixed order.
const std::vector<VxEdHostCommand>& vxedHostCommands();
// Registers a host command from a static initialiser; returns true.
bool vxedRegisterHostCommand(const char16_t* name, VxRxFunctionPtr handler);
// Adds the registered host commands to the command stack (the console's start-up).
void vxedAddHostCommands();

#define VX_HOST_COMMAND_CAT2(a, b) a##b
#define VX_HOST_COMMAND_CAT(a, b) VX_HOST_COMMAND_CAT2(a, b)
// VX_HOST_COMMAND(SAVEAS, saveAsCommand) at namespace scope in a source that the program links
// as an object file (a static library would leave an unreferenced registration out).
#define VX_HOST_COMMAND(NAME, HANDLER)                                           \
  [[maybe_unused]] static const bool VX_HOST_COMMAND_CAT(vxHostCommand_, NAME) = \
      vxedRegisterHostCommand(u## #NAME, HANDLER)

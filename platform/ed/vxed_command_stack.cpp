// The command stack: groups of commands looked up by global or local name, and the static
// list of the console's host commands.
#include "ed/vxed_command_stack.h"

#include <cstdio>
#include <exception>

#include "rx/vxrx_dictionary.h"

// Keeps commands in named groups, finds them by name and runs their handlers. Groups stand newest
// first and both lookups walk them from the front, which decides who wins when two groups use one
// name. A handler takes and returns nothing, so its result travels through one shared outcome
// value that runCommand resets, lets the handler change and then reads. Host commands collect in a
// separate list during static initialisation and reach the stack only when vxedAddHostCommands
// runs.
VX_RX_DEFINE_MEMBERS(VxEdCommandStack, VxRxObject)

namespace {

// One value for the whole process, not one per command: it holds what was last reported until the
// next runCommand resets it.
VxEdCommandOutcome g_outcome = VxEdCommandOutcome::completed;

// An empty stored name matches nothing, so a command without a local name is not found by empty
// input.
bool sameName(const VxString& a, const char16_t* b) {
  return !a.isEmpty() && a.compareNoCase(VxString(b)) == 0;
}

}  // namespace

void vxedSetCommandOutcome(VxEdCommandOutcome outcome) {
  g_outcome = outcome;
}
VxEdCommandOutcome vxedCommandOutcome() {
  return g_outcome;
}

VxEdCommandStack::VxEdCommandStack() = default;
VxEdCommandStack::~VxEdCommandStack() = default;

Vexo::ErrorStatus VxEdCommandStack::addCommand(const char16_t* groupName, const char16_t* globalName,
                                               const char16_t* localName, int commandFlags,
                                               VxRxFunctionPtr handler, VxEdUIContext* context,
                                               int functionCode, const VxRxResourceInstance& resource,
                                               VxEdCommand** out) {
  if (!groupName || !*groupName || !globalName || !*globalName || !handler) return Vexo::eInvalidInput;
  Group* group = nullptr;
  // At most one group can match, because a group is made only when this search finds none.
  for (auto& g : m_groups)
    if (g.name.compareNoCase(VxString(groupName)) == 0) group = &g;
  if (!group) {
    // The front position is what gives the newest group precedence in lookups. Adding to an
    // existing group does not move it forward.
    m_groups.push_front(Group{VxString(groupName), {}});
    group = &m_groups.front();
  }
  // Only this group is searched, and only global names: the same global name may stand in two
  // groups, and local names may repeat.
  for (auto& c : group->commands)
    if (sameName(c->m_global, globalName)) return Vexo::eDuplicateRecordName;
  auto command = std::make_unique<VxEdCommand>();
  command->m_group = VxString(groupName);
  command->m_global = VxString(globalName);
  command->m_local = VxString(localName);
  command->m_flags = commandFlags;
  command->m_handler = handler;
  command->m_context = context;
  command->m_fcode = functionCode;
  command->m_resource = resource.handle();
  // The pointer is to the heap object, so it stays valid when the vector grows; it ends with the
  // removal of the group or the stack.
  if (out) *out = command.get();
  group->commands.push_back(std::move(command));
  return Vexo::eOk;
}

Vexo::ErrorStatus VxEdCommandStack::removeGroup(const char16_t* groupName) {
  if (!groupName) return Vexo::eInvalidInput;
  for (auto it = m_groups.begin(); it != m_groups.end(); ++it) {
    if (it->name.compareNoCase(VxString(groupName)) == 0) {
      // Erasing the group destroys its commands, so pointers obtained earlier from a lookup or
      // from addCommand's out must not be used afterwards.
      m_groups.erase(it);
      return Vexo::eOk;
    }
  }
  return Vexo::eInvalidInput;
}

VxEdCommand* VxEdCommandStack::lookupGlobalCmd(const char16_t* name) const {
  if (!name) return nullptr;
  for (auto& g : m_groups)
    for (auto& c : g.commands)
      if (sameName(c->m_global, name)) return c.get();
  return nullptr;
}

VxEdCommand* VxEdCommandStack::lookupLocalCmd(const char16_t* name) const {
  if (!name) return nullptr;
  for (auto& g : m_groups)
    for (auto& c : g.commands)
      if (sameName(c->m_local, name)) return c.get();
  return nullptr;
}

VxEdCommand* VxEdCommandStack::lookupCmd(const char16_t* name) const {
  // Global names of all groups are tried before any local name, so a global name in an old group
  // beats an equal local name in a newer one.
  if (VxEdCommand* c = lookupGlobalCmd(name)) return c;
  return lookupLocalCmd(name);
}

VxEdCommandOutcome VxEdCommandStack::runCommand(VxEdCommand* command) {
  if (!command || !command->m_handler) return VxEdCommandOutcome::failed;
  // Without this reset, a handler that reports nothing would return the outcome of the command
  // before it.
  g_outcome = VxEdCommandOutcome::completed;
  // Exceptions stop here, so the caller gets an outcome to act on even when the handler throws.
  try {
    command->m_handler();
  } catch (const std::exception& e) {
    std::printf("%s failed: %s\n", command->m_global.toUtf8().c_str(), e.what());
    g_outcome = VxEdCommandOutcome::failed;
  } catch (...) {
    std::printf("%s failed.\n", command->m_global.toUtf8().c_str());
    g_outcome = VxEdCommandOutcome::failed;
  }
  return g_outcome;
}

size_t VxEdCommandStack::commandCount() const {
  size_t n = 0;
  for (auto& g : m_groups) n += g.commands.size();
  return n;
}

namespace {

// The command stack under its key of the system registry, from the load of the library (or an
// earlier first use) to the end of the process; the registry is made first, so it outlives it.
struct RegisteredCommandStack {
  VxEdCommandStack stack;
  RegisteredCommandStack() { vxrxSysRegistry()->atPut(VX_REGISTERED_COMMANDS, &stack); }
  // The entry goes before the stack member is destroyed, so the registry does not keep a pointer
  // to a dead stack.
  ~RegisteredCommandStack() { vxrxSysRegistry()->remove(VX_REGISTERED_COMMANDS); }
};

RegisteredCommandStack& registeredCommandStack() {
  static RegisteredCommandStack registered;
  return registered;
}

// Only the initialiser's side effect matters: it puts the stack in the registry at load, without
// waiting for a first caller.
[[maybe_unused]] const bool g_commandStackRegistered = [] {
  VxEdCommandStack::desc();
  registeredCommandStack();
  return true;
}();

}  // namespace

VxEdCommandStack* vxedCommandStack() {
  // Makes sure the entry exists before it is read, for callers that run during static
  // initialisation. The result is what the registry holds under the key.
  registeredCommandStack();
  return vxrxCast<VxEdCommandStack>(vxrxSysRegistry()->at(VX_REGISTERED_COMMANDS));
}

namespace {

// A function-local static is built on first use, so registrations from other sources' static
// initialisers find a live vector whatever order they run in.
std::vector<VxEdHostCommand>& hostCommands() {
  static std::vector<VxEdHostCommand> commands;
  return commands;
}

}  // namespace

const std::vector<VxEdHostCommand>& vxedHostCommands() {
  return hostCommands();
}

bool vxedRegisterHostCommand(const char16_t* name, VxRxFunctionPtr handler) {
  // Only the pointer to the name is kept, so the text must outlive the list; VX_HOST_COMMAND
  // passes a string literal.
  hostCommands().push_back({name, handler});
  return true;
}

void vxedAddHostCommands() {
  VxEdCommandStack* stack = vxedCommandStack();
  if (!stack) return;
  // The statuses are not looked at: if two entries share a name, ignoring case, the first one
  // listed stays, and a repeated call adds no second copies.
  for (const auto& c : hostCommands())
    stack->addCommand(u"VEXO_HOST", c.name, c.name, VXRX_CMD_MODAL, c.handler);
}

#!/usr/bin/python3
"""The core library's types exist once in the process: libtvqcore.so defines their code, virtual
tables and type information, and every other product that uses them (the N3R toolkit, libvexo
with the printer toolkit, the module, the user-interface module, the PDF engine) links the core
library and defines no virtual table and no out-of-line code of them itself.

Usage: types_in_one_place.py CORE_LIBRARY USER_LIBRARY..."""
import subprocess
import sys

CLASSES = ["TVQString", "TVQCoreMemory", "TVQException", "TVQInvalidArgumentException",
           "TVQOverflowException", "TVQNotImplementedException", "TVQCountedObject"]


def defined(path):
    """(kind letter, demangled name) of every symbol the file defines (its whole symbol table)."""
    out = subprocess.run(["nm", "-C", "--defined-only", path], check=True, capture_output=True,
                         text=True).stdout
    return [tuple(line.split(" ", 2)[1:]) for line in out.splitlines() if line.count(" ") >= 2]


def copied(kind, symbol):
    """A definition that makes a second copy of a core type: any virtual table of one, or any
    definition that is not weak. Weak copies of inline functions are one definition by the
    language's rules, and weak type information is what a compiler emits for a class without
    virtual functions wherever a check needs it (the sanitizers' vptr checks): the dynamic
    linker binds every use to the first one, the core library's."""
    if not owner(symbol).startswith("TVQCore::"):
        return False
    if symbol.startswith(("vtable for ", "VTT for ", "construction vtable for ")):
        return True
    return kind not in ("W", "V", "w", "v", "u")


def owner(symbol):
    """The class or function a symbol belongs to: for a construction virtual table ("A-in-B")
    the class B being built, which may derive from a core class."""
    name = symbol.split("(")[0]
    for prefix in ("construction vtable for ", "typeinfo name for ", "typeinfo for ", "vtable for ",
                   "VTT for ", "non-virtual thunk to ", "virtual thunk to "):
        if name.startswith(prefix):
            name = name[len(prefix):]
            break
    return name.split("-in-", 1)[1] if symbol.startswith("construction vtable for ") else name


def needed(path):
    out = subprocess.run(["objdump", "-p", path], check=True, capture_output=True, text=True).stdout
    return [line.split()[1] for line in out.splitlines() if line.strip().startswith("NEEDED")]


def main():
    core, users = sys.argv[1], sys.argv[2:]
    failures = []
    core_symbols = {name for _, name in defined(core)}
    for cls in CLASSES:
        if f"typeinfo for TVQCore::{cls}" not in core_symbols:
            failures.append(f"{core} does not define the type information of TVQCore::{cls}")
    for user in users:
        copies = sorted({name for kind, name in defined(user) if copied(kind, name)})
        for symbol in copies:
            failures.append(f"{user} defines its own {symbol}")
        uses = any("TVQCore::" in s for s in subprocess.run(
            ["nm", "-C", "--undefined-only", user], check=True, capture_output=True, text=True).stdout.splitlines())
        if uses and "libtvqcore.so" not in needed(user):
            failures.append(f"{user} uses the core library's types without linking libtvqcore.so")
    print("\n".join(failures) if failures else f"TVQCore types are defined in {core} alone")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

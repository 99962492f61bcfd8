// DXF files of a drawing database: our own group-code writer and reader (DXF 2013,
// "AC1027", UTF-8). The writer makes every string safe for the format's line framing; the
// reader bounds every count and size by what the file holds, and on any damage reports a
// clear message and leaves the target database as it was.
#pragma once

#include "db/vxdb_database.h"

// Writes the database as DXF to path (through a temporary file renamed into place, so a
// failed write never leaves a broken file; see PAL::FileSystem::replaceFile for the targets
// it refuses). eFileNotWritten when the file cannot be written; the message says why.
Vexo::ErrorStatus vxdxfWriteFile(VxDbDatabase* db, const VxString& path, VxString* error = nullptr);
// The DXF text of the database (what vxdxfWriteFile writes).
Vexo::ErrorStatus vxdxfWriteString(VxDbDatabase* db, std::string& out);
// Reads a DXF file into db, replacing its contents only when the whole file was read.
// Entities and objects of kinds the database does not model are kept as read (VxDbRawEntity,
// VxDbRawObject) and written back. eCannotOpenFile for a missing or unreadable file and for
// anything but a regular file (a FIFO, a device) or one over 1 GiB, eInvalidInput for a
// damaged one; the message says where and what.
Vexo::ErrorStatus vxdxfReadFile(VxDbDatabase* db, const VxString& path, VxString* error = nullptr);
Vexo::ErrorStatus vxdxfReadString(VxDbDatabase* db, std::string_view text, VxString* error = nullptr);

// DXF text for a string from outside: control characters in caret notation (^J, ^I; a caret
// itself "^ "), in multiline text contents a line break as \P, so a value never spans lines.
std::string vxdxfSafeText(const VxString& s, bool mtext = false);
// The string a DXF value stands for (caret notation undone).
VxString vxdxfUnescapeText(std::string_view value);

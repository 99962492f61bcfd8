// The host's working drawing: an empty default drawing is the working database from the moment
// the platform loads, so commands always find one.
#pragma once

class VxDbDatabase;

// The working database; when there is none, a new empty drawing that becomes it. The drawings
// made here stay alive to the end, so no module is left holding a pointer to a deleted one.
VxDbDatabase* vxdbWorkingDrawing();

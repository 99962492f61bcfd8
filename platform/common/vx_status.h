// Status codes of the host's operations (Vexo::ErrorStatus) and of its command-line prompts.
// The numbers are the host's own; never add one that the host does not define.
#pragma once

namespace Vexo {

// clang-format 14 misreads an attribute before the underlying type.
// clang-format off
enum [[nodiscard]] ErrorStatus : int {
  eOk = 0,
  eInvalidInput = 3,               // invalid or incomplete input
  eNoToolkit = 15,                 // no printer toolkit
  eNoUnderlay = 16,                // no underlay
  eDuplicateRecordName = 32,       // name already in the dictionary (image dictionary)
  ePageMissing = 53,               // page missing
  eFileAccessDenied = 72,          // access to the path denied
  eFileNotWritten = 73,            // file not written
  eExplodeBeforeTransform = 135,   // the entity must be exploded before this transform
  eCannotScaleNonUniformly = 136,  // the entity cannot take a non-uniform scale
  eIndexOutOfRange = 151,          // index out of range
  eUserBreak = 180,                // the user pressed break
  eNegativeExtents = 312,          // negative sheet extents
  eDriversUnavailable = 337,       // toolkit or graphics drivers unavailable
  eMarkupNotOpened = 340,          // markup package or sheet not opened
  eNotAPdfPath = 360,              // not a PDF path
  eCannotOpenFile = 364,           // file cannot be opened
  eNoThumbnail = 393,              // no thumbnail
  eSheetNotOpened = 503,           // sheet cannot be opened
  eMissingPrerequisite = 506,      // missing prerequisite or null path
  eStateMismatch = 511,            // state does not match
  eWrongPassword = 1203,           // wrong or missing password
};
// clang-format on

inline bool ok(ErrorStatus es) {
  return es == eOk;
}

}  // namespace Vexo

// Prompt statuses of the host's editor.
// clang-format 14 misreads an attribute before the underlying type.
// clang-format off
enum [[nodiscard]] VxEdPromptStatus : int {
  VXED_NORMAL = 5100,    // an answer was given
  VXED_NONE = 5000,      // empty answer (Enter)
  VXED_ERROR = -5001,    // error
  VXED_CANCEL = -5002,   // cancelled (also: the input has ended)
  VXED_KEYWORD = -5005,  // a keyword was given
};
// clang-format on

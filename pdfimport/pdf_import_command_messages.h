// Numbers of the import command's and placement jig's texts in the resource module (their
// English wording is in pdfimport/messages_command.txt).
#pragma once

enum PdfImportCommandMessage : unsigned {
  kMsgFileErrorCaption = 343,         // caption of the box for a file that cannot be used
  kMsgFileErrorText = 344,            // its text
  kMsgSelectUnderlay = 4001,          // pick a PDF underlay or choose the file keyword
  kMsgSelectUnderlayKeywords = 4002,  // keyword list of that prompt
  kMsgPageBeyondCount = 4005,         // page beyond the count (%s page as typed, %s path)
  kMsgFileDialogTitle = 4006,         // title of the file dialog
  kMsgFileDialogExtension = 4007,     // extension text of the file dialog
  kMsgFilePrompt = 4008,              // command-line file prompt
  kMsgFileNotFound = 4010,            // file not found (%s the typed name)
  kMsgPagePrompt = 4011,              // page prompt
  kMsgListScopePrompt = 4012,         // which pages to list
  kMsgListNotANumber = 4013,          // the list answer is not a number
  kMsgPageListLine = 4014,            // one line of the page list (%u)
  kMsgPageExists = 4015,              // the asked page exists (%u)
  kMsgPageMissing = 4016,             // the asked page does not exist
  kMsgPageNotANumber = 4017,          // the page answer is not a number
  kMsgImporting = 4018,               // before the import (%u page, %s path)
  kMsgJigScale = 4019,                // jig: scale
  kMsgJigInsertionPoint = 4020,       // jig: insertion point
  kMsgJigRotation = 4021,             // jig: rotation
  kMsgImportCancelled = 4022,         // the import was cancelled
  kMsgImagesNotFitted = 4023,         // raster images too large for memory were left out (%d)
  kMsgNotAnUnderlay = 4101,           // the picked entity is not a PDF underlay
};

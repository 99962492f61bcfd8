// Numbers of the PDF import's texts in the resource module (their English wording is in
// pdfimport/messages.txt).
#pragma once

enum PdfImportMessage : unsigned {
  kMsgLayerFills = 4201,           // object-type layer of hatches and 2D solids
  kMsgLayerText = 4202,            // object-type layer of multiline text
  kMsgLayerGeometry = 4203,        // object-type layer of every other entity
  kMsgProgressConverting = 4205,   // status text of the element walk (%d elements)
  kMsgProgressAppending = 4206,    // status text of the append (%d entities)
  kMsgProgressJoin1 = 4208,        // first join pass (%d curves)
  kMsgProgressJoin2 = 4210,        // second join pass (%d curves)
  kMsgProgressSubArea = 4211,      // sub-area clip
  kMsgProgressBlock = 4212,        // block pass
  kMsgProgressLayerColors = 4213,  // layer colours
  kMsgProgressText = 4214,         // text walk
  kMsgProgressMerge = 4215,        // fill merge
  kMsgLayerPrefix = 4216,          // prefix of created layer names (four characters)
  kMsgLayerPrefixNumbered = 4217,  // the same with a number (%d)
  kMsgLayerImages = 4218,          // object-type layer of raster images
  kMsgDashedLinetype = 4219,       // name of the dashed linetype
};

// Numbers of the texts of the import from a PDF underlay and its sub-area jig in the resource
// module (their English wording is in pdfimport/messages_bind.txt).
#pragma once

enum PdfBindMessage : unsigned {
  kMsgBindAreaKeywords = 4102,       // at the first corner: Polygon, Whole, Settings
  kMsgBindFirstCorner = 4103,        // first corner of the window
  kMsgBindOppositeCorner = 4104,     // opposite corner
  kMsgBindFirstPolygonPoint = 4105,  // first point of the polygon
  kMsgBindNextPolygonPoint = 4106,   // next point of the polygon
  kMsgBindPolygonKeywords = 4108,    // while drawing the polygon: Undo
  kMsgBindActionPrompt = 4110,       // what becomes of the underlay after the import
  kMsgBindActionKeywords = 4111,     // Unload, Keep, Detach
  kMsgBindNotLoaded = 4112,          // the underlay's file cannot be loaded (%s path)
  kMsgBindImporting = 4113,          // before the import (%s path, %u page)
  kMsgBindCrossing = 4114,           // the boundary would cross itself
};

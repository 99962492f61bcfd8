// The one markup manager of the process: the reactors that watch for the end of
// hidden-drawing mode and the cursor badge shown during it. Made on first use, deleted at
// unload.
#pragma once

#include <memory>

#include "tvq_cursor.h"
#include "vxtvq_markup_reactors.h"

class VxTvqMarkupManager {
public:
  static VxTvqMarkupManager& instance();
  // Null when none was made yet (or after unload).
  static VxTvqMarkupManager* existing();
  // Deletes the reactors and the cursor, in that order.
  virtual ~VxTvqMarkupManager();

  std::unique_ptr<VxTvqDatabaseReactor> databaseReactor;
  bool documentReactorAdded = false;
  std::unique_ptr<VxTvqDocumentReactor> documentReactor;
  bool editorReactorAdded = false;
  std::unique_ptr<VxTvqEditorReactor> editorReactor;
  std::unique_ptr<TvqCursor> cursor;
};

// Makes the document reactor when missing and adds it to the document manager once.
void attachDocumentReactor(VxTvqMarkupManager& manager);

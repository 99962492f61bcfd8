// Recognised words into multiline text: the contents with their spaces and escapes, height,
// width factor, location, text style, layer and colour; in the calibration pass only the mean
// gap between characters. Also the pass body that resolves overlapping words and commits the
// words of a font's last pass.
#pragma once

#include "KyPDFtoZYL/zyl_recognizer.h"
#include "db/vxdb_color.h"
#include "db/vxdb_entities.h"

// Status of a user break during a word walk.
inline constexpr int kZylUserBreak = 180;

// The word as one MText (created, not yet in the drawing: the caller posts it) or, when
// calibrating, the recognizer's meanCharGap (-1.0 without a gap). 0 done, 180 user break
// (aborted set), 3 font file not found or no text style (nothing made).
int makeWordText(ZylTextRecognizer& r, RecognizedWord word, std::unique_ptr<VxDbMText>& mtext);

// Layer and colour of the cluster's first curve; left as they were when it does not open.
void getGroupLayerAndColor(const VxPdfCluster& cluster, VxDbObjectId& layer, VxCmColor& color);

// A bottom-left MText with the style named after the font file; height 0.15 x baseSize when
// height is 0. 3 (nothing made) when no text style could be had.
int createRecognizedMText(std::unique_ptr<VxDbMText>& mtext, VxDbDatabase* db, const VxString& contents,
                          const VxGePoint3d& location, double height, double rotation, double baseSize,
                          const VxString& fontPath, const VxString& layerName, const VxCmColor& color);

// Takes the style of that name unless it is a shape-file style; adds one for the font file when
// there is none. styleId is left as it was when nothing fits.
void findOrAddTextStyle(const VxString& fontPath, const VxString& name, VxDbDatabase* db, VxDbObjectId& styleId);

// The pass body after identification: groups characters into words, then in pass 1 dissolves
// the smaller of overlapping words, measures meanCharGap on the largest word and keeps the
// survivors' characters; in pass 2 keeps the words; in pass 3 (when the region's rate reaches
// the threshold) makes one MText per word and lists its curves for erasure. False after a
// user break, in pass 1 and below the threshold; true in pass 2 and after a commit with words.
bool matchAndCreateText(ZylTextRecognizer& r);

// Adds the entity to the current space of the working drawing (left open for write there);
// eMissingPrerequisite without a working drawing.
Vexo::ErrorStatus postRecognizedEntity(std::unique_ptr<VxDbEntity> entity, VxDbObjectId& id);

// Recognised words into multiline text: the contents with their spaces and escapes, height,
// width factor, location, text style, layer and colour; in the calibration pass only the mean
// gap between characters. Also the pass body that resolves overlapping words and commits the
// words of a font's last pass.
#pragma once

#include "db/vxdb_color.h"
#include "db/vxdb_entities.h"
#include "zyl_recognizer.h"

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
void findOrAddTextStyle(const VxString& fontPath, const VxString& name, VxDbDatabase* db,
                        VxDbObjectId& styleId);

// The pass body after identification: groups characters into words, then in pass 1 dissolves
// the smaller of overlapping words, measures meanCharGap on the largest word and keeps the
// survivors' characters; in pass 2 keeps the words; in pass 3 makes the text of every word
// that shows it is text (wordsWithEvidence), rates the region over the curves that take part
// in text (textRate) and, when that reaches the threshold, posts one MText per word and lists
// its curves for erasure. Passes 1 and 2 leave the typical character height of their words as
// the reference height. False after a user break, in pass 1 and below the threshold; true in
// pass 2 and after a commit.
bool matchAndCreateText(ZylTextRecognizer& r);

// The median character height, character by character, of the words that are text beyond
// doubt (several characters, not all of them single straight strokes; of all words when there
// are none; the fallback when no word has a height): an outlier, such as a long line read as
// a character, does not set the height the next pass clusters with.
double typicalCharacterHeight(const std::vector<RecognizedWord>& words, double fallback);

// Per word, whether it shows that it is text: several characters not all of which are single
// straight strokes, or else (a lone character, a run of strokes such as a frame's lines) the
// height of such a word within 20 %. A lone shape stays geometry.
std::vector<bool> wordsWithEvidence(const std::vector<RecognizedWord>& words);

// How many of the recognizer's unconverted curves lie on the line of one of the given words
// (within two character heights of its ends) and are no larger than 1.5 of its character
// heights: text the font did not read, which counts against the font, unlike the lines and
// circles beside the text.
size_t countCurvesBesideWords(const ZylTextRecognizer& r, const std::vector<size_t>& wordIndices);

// Adds the entity to the current space of the working drawing (left open for write there);
// eMissingPrerequisite without a working drawing.
Vexo::ErrorStatus postRecognizedEntity(std::unique_ptr<VxDbEntity> entity, VxDbObjectId& id);

// Chaining recognised characters into words: runs on one baseline with compatible heights and
// proportions. A character that almost fits is offered other glyphs (a lower-case L against
// the digit one); unrecognised clusters and characters that fit no word go back to the
// recognizer's entityIds.
#pragma once

#include <vector>

#include "zyl_recognizer.h"

// How a character relates to a word or to another character.
struct AdjacencyResult {
  bool overlap = false;   // vertical overlap with the word's line (word test only)
  bool baseline = false;  // baselines agree
  bool height = false;    // character heights agree
  bool shape = false;     // proportions agree
  bool fits() const { return baseline && height && shape; }
};

// Moves every cluster of the recognizer into a word of `words` or back into entityIds. True
// when `words` is not empty afterwards; false after a user break (`aborted` set, unprocessed
// clusters left in the list).
bool groupClustersIntoWords(ZylTextRecognizer& r, std::vector<RecognizedWord>& words);

// Appends a copy of the cluster to the word and updates the word's reference metrics.
void addClusterToWord(RecognizedWord& word, const VxPdfCluster& cluster, double baseline, double charHeight);

// Cluster c (baseline b, character height h) against word w.
AdjacencyResult clusterAdjacencyTest(const VxPdfCluster& c, const RecognizedWord& w, double b, double h);

// Cluster a against cluster b, each measured with the recognizer's reference height; a's
// metrics are returned in aMetrics. `overlap` is not set.
AdjacencyResult clusterBaselineTest(const ZylTextRecognizer& r, const VxPdfCluster& a, const VxPdfCluster& b,
                                    CharacterMetrics& aMetrics);

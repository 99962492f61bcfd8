// Candidate fonts of the text recognition: the key that identifies a font (font name and
// big-font name), the resolved candidate with its files, and the failure objects that the
// settings code throws and keeps per font.
#pragma once

#include <memory>

#include "common/vx_string.h"

// A font as the settings know it: big-font name, font name, and the lower-cased key
// "font-bigfont" ("?" for an empty name) under which two entries are the same font.
struct ZylFontKey {
  ZylFontKey() = default;
  ZylFontKey(const VxString& bigFont, const VxString& font);
  VxString bigFontName;
  VxString fontName;
  VxString key;
};

// The key text of a pair of names: A-Z folded by adding 32, characters above 127 through
// towlower, all others kept.
VxString makeZylFontKeyText(const VxString& fontName, const VxString& bigFontName);

// A resolved candidate: the files behind a key. Paths are empty when not found.
struct ZylFontCandidate {
  VxString bigFontPath;
  VxString cacheDrawingPath;
  ZylFontKey key;
  VxString fontPath;
};

namespace VxPdfZylText {

// Base of the failures of the settings code; thrown by value, caught by reference, and kept
// in result records as a clone.
class IFailure {
public:
  virtual ~IFailure() = default;
  virtual std::unique_ptr<IFailure> clone() const = 0;
};

// A check that failed, by its source and line.
class GenericFailure : public IFailure {
public:
  GenericFailure(const char* sourceFile, uint32_t line)
      : sourceFile(VxString::fromUtf8(sourceFile)), line(line) {}
  std::unique_ptr<IFailure> clone() const override { return std::make_unique<GenericFailure>(*this); }
  VxString sourceFile;
  uint32_t line;
};

// A font that may not be added (a plain shape file).
class AddFontUnsupportedFailure : public IFailure {
public:
  explicit AddFontUnsupportedFailure(ZylFontCandidate candidate) : candidate(std::move(candidate)) {}
  std::unique_ptr<IFailure> clone() const override {
    return std::make_unique<AddFontUnsupportedFailure>(*this);
  }
  ZylFontCandidate candidate;
};

// A font whose cache drawing could not be deleted.
class RemoveFontDrawingFailure : public IFailure {
public:
  explicit RemoveFontDrawingFailure(ZylFontCandidate candidate) : candidate(std::move(candidate)) {}
  std::unique_ptr<IFailure> clone() const override {
    return std::make_unique<RemoveFontDrawingFailure>(*this);
  }
  ZylFontCandidate candidate;
};

// Stands for the absence of a failure.
class NullFailure : public IFailure {
public:
  std::unique_ptr<IFailure> clone() const override { return std::make_unique<NullFailure>(); }
};

// Source names of the checks.
inline constexpr const char* kFontToolsSource = "KyPDFtoZYL\\pdfzylfonttools";
inline constexpr const char* kAddFontSource = "KyPDFtoZYL\\zylsettingsaddfont";
inline constexpr const char* kMakeFontKrtSource = "KyPDFtoZYL\\zylsettingsmakefontkrt";

}  // namespace VxPdfZylText

// One entry of the settings' font list.
struct ZylFontEntry {
  uint8_t enabled = 0;
  ZylFontCandidate candidate;
};

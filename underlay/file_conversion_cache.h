// The record of the module's page conversions: which temporary N3R file holds which page of
// which PDF file, and the temporary folder they are made in. One object lives as long as the
// module; its destruction deletes every file it recorded.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "common/vx_string.h"

class FileConversionCache {
public:
  // Reads the temporary folder once (empty folder: the platform's temporary folder).
  explicit FileConversionCache(const VxString& folder = VxString());
  FileConversionCache(const FileConversionCache&) = delete;
  FileConversionCache& operator=(const FileConversionCache&) = delete;
  // Deletes every recorded N3R file.
  virtual ~FileConversionCache();

  // Makes a new empty file "PDF<unique>.tmp" in the temporary folder and records it under the
  // key of the PDF path and page number; a file recorded under the key before is deleted. Empty,
  // and nothing recorded, when no file can be made.
  VxString createConversionFile(const VxString& pdfPath, std::uint32_t pageNumber);
  // Drops the record of the key and deletes the file recorded under it (a conversion that
  // failed leaves no file behind).
  void discard(const VxString& pdfPath, std::uint32_t pageNumber);
  // The file recorded for the key; empty when none.
  VxString lookup(const VxString& pdfPath, std::uint32_t pageNumber) const;

  const VxString& tempFolder() const { return m_folder; }

  // The key "%s_%d" of a PDF path and a page number.
  static VxString keyOf(const VxString& pdfPath, std::uint32_t pageNumber);

private:
  VxString m_folder;
  std::unordered_map<std::u16string, VxString> m_files;
};

// The module's record of temporary page-conversion files.
#include "file_conversion_cache.h"

#include "pal/pal_files.h"

namespace PAL = Brenmoor::Quarnix::PAL;

FileConversionCache::FileConversionCache(const VxString& folder)
    : m_folder(folder.isEmpty() ? PAL::FileSystem::tempFolder() : folder) {
  m_files.reserve(10);
}

FileConversionCache::~FileConversionCache() {
  for (const auto& entry : m_files) PAL::FileSystem::removeFile(entry.second);
}

VxString FileConversionCache::keyOf(const VxString& pdfPath, std::uint32_t pageNumber) {
  return VxString::format(u"%s_%u", pdfPath.c_str(), pageNumber);
}

VxString FileConversionCache::createConversionFile(const VxString& pdfPath, std::uint32_t pageNumber) {
  VxString name = PAL::FileSystem::createTempFile(m_folder, u"PDF");
  if (name.isEmpty()) return name;
  // The file of an earlier conversion of the same page goes with its record: its sheet read it
  // when it opened it, and nothing would delete it later.
  VxString& recorded = m_files[keyOf(pdfPath, pageNumber).str()];
  if (!recorded.isEmpty()) PAL::FileSystem::removeFile(recorded);
  recorded = name;
  return name;
}

void FileConversionCache::discard(const VxString& pdfPath, std::uint32_t pageNumber) {
  const auto found = m_files.find(keyOf(pdfPath, pageNumber).str());
  if (found == m_files.end()) return;
  PAL::FileSystem::removeFile(found->second);
  m_files.erase(found);
}

VxString FileConversionCache::lookup(const VxString& pdfPath, std::uint32_t pageNumber) const {
  const auto found = m_files.find(keyOf(pdfPath, pageNumber).str());
  return found == m_files.end() ? VxString() : found->second;
}

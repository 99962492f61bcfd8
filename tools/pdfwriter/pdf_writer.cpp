// The fixture PDF writer: objects, streams, cross-reference table, and a page-tree helper.
#include "pdf_writer.h"

#include <cstdio>

namespace VxTools {

// Builds a PDF in memory: object numbers are handed out first, bodies are stored under them in an
// ordered map, and finish() serialises the map while noting each byte offset for the
// cross-reference table. writeDocument() drives this for a list of pages and uses a reserved
// number to link pages to a parent written after them.
int PdfWriter::reserve() {
  return m_next++;
}

int PdfWriter::add(const std::string& body) {
  const int n = reserve();
  set(n, body);
  return n;
}

void PdfWriter::set(int number, const std::string& body) {
  m_objects[number] = body;
}

int PdfWriter::addStream(const std::string& dict, const std::string& data) {
  const int n = reserve();
  setStream(n, dict, data);
  return n;
}

void PdfWriter::setStream(int number, const std::string& dict, const std::string& data) {
  m_objects[number] =
      "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

std::string PdfWriter::finish(int root, int info) const {
  std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
  // Indexed by object number, so every number stored in the map must have come from reserve().
  std::vector<size_t> offsets(static_cast<size_t>(m_next), 0);
  for (const auto& [n, body] : m_objects) {
    offsets[n] = out.size();
    out += std::to_string(n) + " 0 obj\n" + body + "\nendobj\n";
  }
  const size_t xref = out.size();
  out += "xref\n0 " + std::to_string(m_next) + "\n0000000000 65535 f \n";
  for (int n = 1; n < m_next; ++n) {
    char line[32];
    // The header comes first, so no object starts at 0; a zero offset means a number that was
    // reserved but never set, and it is listed as free. Both forms are 20 bytes long, as readers
    // seek by entry size.
    if (offsets[n])
      std::snprintf(line, sizeof line, "%010zu 00000 n \n", offsets[n]);
    else
      std::snprintf(line, sizeof line, "0000000000 65535 f \n");
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(m_next) + " /Root " + ref(root);
  if (info) out += " /Info " + ref(info);
  out += " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

std::string writeDocument(PdfWriter& w, const std::vector<PdfPageSpec>& pages,
                          const std::string& catalogExtra, const std::string& info) {
  // Each page names its parent, while the parent's Kids list needs the page numbers. With a new
  // writer and one page, the tree gets 1, the content 2, the page 3, the catalogue 4 and the
  // information 5.
  const int pagesNum = w.reserve();
  std::string kids;
  for (const auto& page : pages) {
    const int content = w.addStream("", page.content);
    const int p = w.add("<< /Type /Page /Parent " + PdfWriter::ref(pagesNum) + " /MediaBox " + page.mediaBox +
                        " /Resources " + page.resources + " /Contents " + PdfWriter::ref(content) + " " +
                        page.extra + " >>");
    kids += PdfWriter::ref(p) + " ";
  }
  w.set(pagesNum, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
  const int root = w.add("<< /Type /Catalog /Pages " + PdfWriter::ref(pagesNum) + " " + catalogExtra + " >>");
  const int infoNum = w.add("<< /Creator (VxTools pdfwriter) /Producer (VxTools fixtures) " + info + " >>");
  return w.finish(root, infoNum);
}

}  // namespace VxTools

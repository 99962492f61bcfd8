// A small PDF writer for test fixtures: objects are written as the caller spells them, content
// streams by hand, so every value a test expects is known. Streams are stored unfiltered.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace VxTools {

class PdfWriter {
public:
  // A number for an object that is written later with set() or setStream().
  int reserve();
  // Adds an object whose text (a dictionary, array or number) is given.
  int add(const std::string& body);
  void set(int number, const std::string& body);
  // Adds a stream; dict holds the entries without /Length (which is added).
  int addStream(const std::string& dict, const std::string& data);
  void setStream(int number, const std::string& dict, const std::string& data);
  // The whole file: header, objects, cross-reference table and trailer.
  std::string finish(int root, int info = 0) const;

  static std::string ref(int number) { return std::to_string(number) + " 0 R"; }

private:
  std::map<int, std::string> m_objects;
  int m_next = 1;
};

// One page of a fixture document.
struct PdfPageSpec {
  std::string mediaBox = "[0 0 300 200]";
  std::string extra;  // further page dictionary entries, e.g. "/Rotate 90 /CropBox [...]"
  std::string resources = "<< >>";
  std::string content;
};

// Writes a document of the pages; catalogExtra goes into the catalogue (e.g. /PageLabels).
// Resources and extras may refer to objects added to the writer beforehand.
std::string writeDocument(PdfWriter& writer, const std::vector<PdfPageSpec>& pages,
                          const std::string& catalogExtra = "", const std::string& info = "");

}  // namespace VxTools

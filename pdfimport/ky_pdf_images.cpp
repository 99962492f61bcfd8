// Raster image extraction of the PDF import: the image folder (PDFIMPORTIMAGEPATH) and its
// read-only question, one uniquely named PNG file per image, and a raster image with its
// definition placed exactly over the image's area on the page.
#include <filesystem>

#include "ed/vxed_message_box.h"
#include "ky_pdf_to_krt.h"
#include "pal/pal_files.h"
#include "pdf_import_settings.h"
#include "rx/vxrx_dynamic_linker.h"
#include "rx/vxrx_variables.h"

using namespace VxPdf;
// Paths are taken apart and joined with std::filesystem's path arithmetic only; every question
// put to the file system goes through the platform.
namespace fs = std::filesystem;
using FileSystem = Brenmoor::Quarnix::PAL::FileSystem;

namespace {

constexpr const char16_t* kPngExtension = u".png";
constexpr const char16_t* kFallbackFolderName = u"PDF Images";
constexpr const char16_t* kRasterModuleName = u"OTZ";
constexpr const char16_t* kReadOnlyDialogName = u"PdfImport.ReadOnlyPDFImportImagePath";
constexpr int kGoOnWithoutImages = 1001;
// Numbered names tried before a PNG file is given up as not nameable.
constexpr int kMaxUniqueNameTries = 10000;

fs::path toPath(const VxString& s) {
  return fs::path(s.toUtf8());
}
VxString fromPath(const fs::path& p) {
  return VxString::fromUtf8(p.string());
}

// The setting may be written with either separator.
VxString withSlashes(const VxString& s) {
  std::u16string out = s.str();
  for (char16_t& c : out)
    if (c == u'\\') c = u'/';
  return VxString(std::move(out));
}

bool isFolder(const VxString& path) {
  return FileSystem::isFolder(path);
}

bool pathExists(const fs::path& path) {
  std::error_code ec;
  return FileSystem::exists(fromPath(path), ec);
}

void createFolder(const VxString& path) {
  FileSystem::createFolders(path);
}

// The host's read-only test of a folder: a folder that is missing counts as its nearest
// existing parent, since the import would create it there.
bool isFolderReadOnly(const VxString& folder) {
  fs::path p = toPath(folder);
  while (!p.empty() && !pathExists(p)) {
    const fs::path parent = p.parent_path();
    if (parent == p) break;
    p = parent;
  }
  if (p.empty()) p = ".";
  return !FileSystem::isWritableFolder(fromPath(p));
}

// True when the drawing's image dictionary already has a definition under the file's name:
// a file of that name (even one deleted since) belongs to an image of the drawing.
bool imageKeyTaken(const fs::path& file) {
  VxDbDatabase* db = importWorkingDatabase();
  if (!db) return false;
  const VxDbObjectId dictionaryId = VxDbRasterImageDef::imageDictionary(db);
  if (dictionaryId.isNull()) return false;
  VxDbObjectPointer<VxDbDictionary> dictionary(dictionaryId, VxDb::kForRead);
  if (!dictionary) return false;
  VxString key;
  bool changed = false;
  makeValidSymbolName(fromPath(file.filename()), key, changed);
  return dictionary->has(key);
}

bool nameTaken(const fs::path& file) {
  return pathExists(file) || imageKeyTaken(file);
}

// The host's unique-name rule: the name as it is when no such file and no image of the drawing
// has it, else the stem with "(n)" before the extension for the first free n. Empty when none
// is free.
VxString uniqueFileName(const VxString& path) {
  const fs::path p = toPath(path);
  if (!nameTaken(p)) return path;
  const fs::path folder = p.parent_path();
  const std::string stem = p.stem().string(), extension = p.extension().string();
  for (int n = 1; n <= kMaxUniqueNameTries; ++n) {
    const fs::path candidate = folder / (stem + "(" + std::to_string(n) + ")" + extension);
    if (!nameTaken(candidate)) return fromPath(candidate);
  }
  return VxString();
}

// The dialog is the host's; a host source that lacks it gets this one, so the question is asked.
void ensureReadOnlyDialog(KyHostTaskDialogSource* source) {
  if (!source || source->find(kReadOnlyDialogName)) return;
  source->add(
      kReadOnlyDialogName,
      {u"PDF Import",
       u"The folder for the images of the PDF cannot be written.",
       u"Folder: {Folder}. Set PDFIMPORTIMAGEPATH to a folder you can write to, or import without images.",
       {{kGoOnWithoutImages, u"Continue"}, {IDCANCEL, u"Cancel"}}});
}

VxRxVariable* imagePathVariable() {
  static VxRxVariable* const variable = VxRxVariablesDictionary::get()->getVariable(u"PDFIMPORTIMAGEPATH");
  return variable;
}

}  // namespace

// ---- the image folder

VxString getPdfImportImagePath() {
  VxRxVariable* variable = imagePathVariable();
  if (!variable) return VxString();
  resbuf value;
  variable->getValue(value);
  return value.restype == VXRT_STRING ? value.resval.rstring : VxString();
}

VxString resolveImageBaseFolder(const VxString& pdfFolder, const VxString& imagePath) {
  if (imagePath == VxString(u"/") || imagePath == VxString(u"\\")) return FileSystem::getMyDocumentsPath();
  if (imagePath.isEmpty()) return pdfFolder;
  // An absolute image path stands alone; a relative one goes below the PDF's folder.
  std::string folder = (toPath(pdfFolder) / toPath(withSlashes(imagePath))).lexically_normal().string();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return VxString::fromUtf8(folder);
}

VxString ensurePdfImagesFolder(const VxString& pngPath) {
  // The PNG's path comes from the PDF's, as the system named it: a backslash is part of a name.
  const fs::path png = toPath(pngPath);
  fs::path folderPath = png.parent_path();
  while (folderPath.has_relative_path() && folderPath.filename().empty())
    folderPath = folderPath.parent_path();
  const VxString folder = fromPath(folderPath);
  const fs::path fileName = png.filename();

  const VxString imagePath = getPdfImportImagePath();
  if (imagePath.isEmpty() || imagePath == VxString(u".")) return fromPath(folderPath / fileName);
  VxString base = resolveImageBaseFolder(folder, imagePath);
  if (!isFolder(base)) createFolder(base);
  if (!isFolder(base)) {
    base = fromPath(folderPath / toPath(kFallbackFolderName));
    createFolder(base);
    if (!isFolder(base)) base = folder;
  }
  return fromPath(toPath(base) / fileName);
}

bool KyPdfToKrt::confirmImageFolder() {
  if (!document) return true;
  const VxString pdfFolder = fromPath(toPath(VxString(document->filePath())).parent_path());
  const VxString folder = resolveImageBaseFolder(pdfFolder, getPdfImportImagePath());
  if (!isFolderReadOnly(folder)) return true;
  KyHostTaskDialogSource* source = KyHostTaskDialog::getTaskDialogSource();
  ensureReadOnlyDialog(source);
  KyHostTaskDialog dialog;
  const int answer =
      dialog.load(source, kReadOnlyDialogName, {{u"Folder", folder}}) ? dialog.show(nullptr) : 0;
  if (answer != kGoOnWithoutImages) return false;
  skipImages = true;
  return true;
}

// ---- files, definitions and entities

Vexo::ErrorStatus KyPdfToKrt::saveImageFile(const PDFImage* image, VxString& fullPath, VxString& fileName) {
  if (!image || !document) return Vexo::eFileNotWritten;
  fs::path png = toPath(VxString(document->filePath()));
  if (png.filename().empty()) return Vexo::eFileNotWritten;
  png.replace_extension(toPath(kPngExtension));
  const VxString target = ensurePdfImagesFolder(fromPath(png));
  const VxString unique = uniqueFileName(target);
  if (unique.isEmpty()) return Vexo::eFileNotWritten;
  const VxString absolute = FileSystem::absolutePath(unique);
  if (absolute.isEmpty()) return Vexo::eFileNotWritten;
  const fs::path full = toPath(absolute);
  if (!image->writePNG(fromPath(full).str())) return Vexo::eFileNotWritten;
  fullPath = fromPath(full);
  fileName = fromPath(full.filename());
  return Vexo::eOk;
}

void KyPdfToKrt::createRasterImage(const PDFImage* image, const VxString& fullPath,
                                   const VxString& fileName) {
  if (!image) return;
  if (!rasterModuleLoaded) {
    // The host's raster-image classes come with its raster module; here they are part of the
    // drawing database, so a failed request changes nothing.
    if (VxRxDynamicLinker* linker = vxrxDynamicLinker()) linker->loadModule(kRasterModuleName, false, false);
    rasterModuleLoaded = true;
  }
  const int w = image->pixelWidth(), h = image->pixelHeight();
  if (w <= 0 || h <= 0) return;  // an image without pixels has no place on the page
  VxDbObjectId definitionId;
  if (createRasterImageDefinition(fullPath, fileName, definitionId) != Vexo::eOk) return;
  PDFMatrix m;
  image->getMatrix(m);
  // Pixels to the unit square, to user space, to import space.
  const PDFMatrix r = pageTransform * m * PDFMatrix::scale(1.0 / w, 1.0 / h);
  VxGeMatrix3d imageMatrix;
  imageMatrix.entry[0][0] = r.a, imageMatrix.entry[0][1] = r.c, imageMatrix.entry[0][3] = r.e;
  imageMatrix.entry[1][0] = r.b, imageMatrix.entry[1][1] = r.d, imageMatrix.entry[1][3] = r.f;
  // An image that cannot be made is left out, as its definition is.
  static_cast<void>(createRasterImageEntity(definitionId, imageMatrix));
}

Vexo::ErrorStatus createRasterImageDefinition(const VxString& fullPath, const VxString& keyName,
                                              VxDbObjectId& definitionId) {
  definitionId = VxDbObjectId();
  VxDbDatabase* db = importWorkingDatabase();
  if (!db) return Vexo::eMissingPrerequisite;
  auto definition = std::make_unique<VxDbRasterImageDef>();
  Vexo::ErrorStatus es = definition->setSourceFileName(fullPath);
  if (es == Vexo::eOk) es = definition->load();
  if (es != Vexo::eOk) return es;

  VxDbObjectId dictionaryId = VxDbRasterImageDef::imageDictionary(db);
  if (dictionaryId.isNull()) {
    es = VxDbRasterImageDef::createImageDictionary(db, dictionaryId);
    if (es != Vexo::eOk) return es;
  }
  VxDbDictionary* dictionary = nullptr;
  es = vxdbOpenObject(dictionary, dictionaryId, VxDb::kForWrite);
  if (es != Vexo::eOk) return es;
  VxString key;
  bool changed = false;
  makeValidSymbolName(keyName, key, changed);
  if (dictionary->has(key)) {
    static_cast<void>(dictionary->close());  // close() cannot fail
    return Vexo::eDuplicateRecordName;
  }
  VxDbRasterImageDef* added = definition.get();
  std::unique_ptr<VxDbObject> object(std::move(definition));
  es = dictionary->setAt(key, object, definitionId);
  static_cast<void>(dictionary->close());  // close() cannot fail
  if (es != Vexo::eOk) return es;
  static_cast<void>(added->close());  // close() cannot fail
  return Vexo::eOk;
}

namespace {
// Gives the reactor to the image and lists it among the definition's persistent reactors,
// with the definition reactors quiet meanwhile. The reactor of an image that was not posted
// has nothing to tie and is erased.
Vexo::ErrorStatus attachDefinitionReactor(VxDbObjectId definitionId, VxDbRasterImageDefReactor* reactor,
                                          VxDbObjectId imageId) {
  if (imageId.isNull()) return reactor->erase();
  VxDbRasterImageDefReactor::setEnable(false);
  VxDbRasterImageDef* definition = nullptr;
  Vexo::ErrorStatus es = vxdbOpenObject(definition, definitionId, VxDb::kForWrite);
  if (es == Vexo::eOk) {
    es = reactor->setOwnerId(imageId);
    if (es == Vexo::eOk) es = definition->addPersistentReactor(reactor->objectId());
    const Vexo::ErrorStatus closed = definition->close();
    if (es == Vexo::eOk) es = closed;
  }
  VxDbRasterImageDefReactor::setEnable(true);
  return es;
}
}  // namespace

Vexo::ErrorStatus KyPdfToKrt::createRasterImageEntity(VxDbObjectId definitionId,
                                                      const VxGeMatrix3d& imageMatrix) {
  VxDbDatabase* db = importWorkingDatabase();
  if (!db) return Vexo::eMissingPrerequisite;
  auto image = std::make_unique<VxDbRasterImage>();
  Vexo::ErrorStatus es = image->setImageDefId(definitionId);
  if (es != Vexo::eOk) return es;
  // A new image covers one drawing unit per pixel, which the image matrix maps onto the page.
  const VxGeVector2d pixels = image->imageSize();
  // A refused value keeps the default.
  static_cast<void>(image->setOrientation(VxGePoint3d(0, 0, 0), VxGeVector3d(pixels.x, 0, 0),
                                          VxGeVector3d(0, pixels.y, 0)));
  static_cast<void>(image->transformBy(imageMatrix));  // an image takes any affine transform

  // The definition's reactor that ties it to this image: the image names it now; once the
  // image has its id, the reactor is given to the image and listed by the definition.
  auto reactor = std::make_unique<VxDbRasterImageDefReactor>();
  VxDbRasterImageDefReactor* const reactorObject = reactor.get();
  VxDbObjectId reactorId;
  Vexo::ErrorStatus reactorStatus = db->addVxDbObject(reactorId, std::move(reactor));
  if (reactorStatus == Vexo::eOk) reactorStatus = image->setReactorId(reactorId);
  assignLayer(image.get(), currentLayerName);
  static_cast<void>(image->transformBy(drawingTransform));  // an image takes any affine transform

  std::unique_ptr<VxDbEntity> entity(std::move(image));
  VxDbObjectId imageId;
  if (postToCurrentSpace(db, entity, imageId) != Vexo::eOk) imageId = VxDbObjectId();
  m_results.file(KyPdfResultKind::kRasterImage, imageId, paintSequence);
  if (reactorId.isNull()) return Vexo::eOk;  // no reactor was made: the image stands alone
  es = attachDefinitionReactor(definitionId, reactorObject,
                               reactorStatus == Vexo::eOk ? imageId : VxDbObjectId());
  const Vexo::ErrorStatus closed = reactorObject->close();
  return es != Vexo::eOk ? es : closed;
}

#include "model/base/VltXmlWrite.h"

#include <vector>

#include "foundation/KwNumFormat.h"
#include "foundation/KwPath.h"
#include "graphics/style/VSymbol.h"
#include "model/base/VltBase.h"
#include "model/base/VltImageFiles.h"
#include "platform/KwFormat.h"
#include "platform/KwLastError.h"

namespace {

constexpr size_t kSafeNameLimit = 1022;

bool Printable(char16_t c) { return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c <= 0x9F); }

// A style record's pattern bitmap lent to the side-file writer for one save.
class PatternImage : public VltXmlImageSource {
 public:
  explicit PatternImage(const PackedDib& dib) : m_dib(dib) {}
  VltBase& ImageObject() override { return m_object; }
  int32_t GetBitCount() const override { return m_dib.size() >= 40 ? DibHeader(m_dib).biBitCount : 0; }
  bool SaveImageAs(const KwString& path, int32_t tiffCompress) override {
    return VltGetImageFileCodec().Save(m_dib, path, tiffCompress);
  }

 private:
  const PackedDib& m_dib;
  VltBase m_object;
};

}  // namespace

int MakeSafeFileName(KwStringView text, KwString& result) {
  result.clear();
  int replaced = 0;
  for (char16_t c : text) {
    if (result.size() >= kSafeNameLimit) break;
    if (!Printable(c) || c == u':' || c == u'/' || c == u'\\' || c == u'.') {
      result += u'_';
      replaced = 1;
    } else {
      result += c;
    }
  }
  return replaced;
}

void VltXmlWrite::WriteMemo(int32_t depth, KwStringView text) {
  PrintLine(depth, u"<Memo>");
  PrintLine(0, u"<!--  Memo Data -->");
  WriteCData(depth, text);
  PrintLine(0, u"<!--  Memo Data -->");
  PrintLine(depth, u"</Memo>");
}

int32_t VltXmlWrite::CountUse(const KwString& name) {
  const int32_t n = GetOption(name) + 1;
  SetOption(name, n);
  return n;
}

KwString VltXmlWrite::WriteImageRef(VltXmlImageSource& image, KwStringView name) {
  const int32_t bits = image.GetBitCount();
  if (bits <= 0 || GetFilePath().empty()) return {};
  const KwString folder = GetImagesFolder();
  if (folder.empty()) return {};
  VltBase& object = image.ImageObject();
  const KwString oldPath = object.GetRawPathName();
  const bool wasModified = object.IsModified();
  const KwString target = folder + KwString(name) + (bits == 1 ? u".tif" : u".png");
  const bool saved = image.SaveImageAs(target, bits == 1 ? 4 : 0);
  // Writing the document neither renames the image nor changes its modified state.
  object.SetPathName(oldPath);
  object.SetModified(wasModified ? 1 : 0);
  if (!saved) {
    // The caller leaves the reference out: a document never names a picture that is not there.
    const KwLastErrorInfo last = KwGetLastError();
    KwSetLastError(last.code ? last.code : kKwErrNotAvailable,
                   u"the picture could not be written: " + target +
                       (last.message.empty() ? KwString() : u" (" + last.message + u")"));
    return {};
  }
  return target;
}

KwString VltXmlWrite::WriteImage(VltXmlImageSource& image) {
  VltBase& object = image.ImageObject();
  KwString name;
  KwString path = object.GetPathName();
  if (path.empty()) path = object.GetRawPathName();
  if (!path.empty()) KwSplitPathW(path, nullptr, nullptr, &name, nullptr);
  if (name.empty()) {
    name = object.GetName();
    if (name.size() > 4095) name.resize(4095);
  }
  KwString safe;
  MakeSafeFileName(name, safe);
  const int32_t n = CountUse(safe);
  if (n > 1) safe = KwFormat(u"%s-%d", safe, n);
  return WriteImageRef(image, safe);
}

KwString VltXmlWrite::WritePatternBitmap(const StyleBlob& dib, KwStringView baseName) {
  if (!dib || dib->size() < 40) return {};
  KwString name, extension;
  KwSplitPathW(baseName, nullptr, nullptr, &name, &extension);
  KwString safe;
  MakeSafeFileName(name, safe);
  const int32_t n = CountUse(safe);
  PatternImage image(*dib);
  return WriteImageRef(image, KwFormat(u"%s-%d%s", safe, n, extension));
}

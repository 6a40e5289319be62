// The <VltImage> element of model XML documents. The pixels never travel inside the XML:
// the writer saves them as a picture file in the document's side folder and names it in
// <NewFilePath>; the reader loads that file when it meets the element.
#include "foundation/KwLog.h"
#include "model/base/VltBaseParser.h"
#include "model/base/VltXmlWrite.h"
#include "platform/KwLastError.h"
#include "raster/files/VltImageFiles.h"
#include "raster/image/VltImage.h"
#include "xml/KwXmlValue.h"
#include "xml/KwXmlWrite.h"

namespace {

struct NameOfCode {
  int32_t code;
  const char16_t* name;
};
constexpr NameOfCode kCompressNames[] = {{0, u"LZ77"}, {1, u"JPEG"}, {2, u"NONE"},
                                         {5, u"CCITTG4"}, {6, u"ZLIB"}, {9, u"ZPPK"}};

// The image as the side-file writer sees it: a save at a path, the one-bit picture as
// group 4 TIFF for that save only.
class ImageSideFile : public VltXmlImageSource {
 public:
  explicit ImageSideFile(VltImage& image) : m_image(image) {}
  VltBase& ImageObject() override { return m_image; }
  int32_t GetBitCount() const override { return m_image.HasDib() ? m_image.GetBitCount() : 0; }
  bool SaveImageAs(const KwString& path, int32_t tiffCompress) override {
    const int32_t kept = m_image.GetTiffCompress();
    if (tiffCompress) m_image.SetTiffCompress(tiffCompress);
    int32_t error = 0;
    const bool ok = m_image.SaveFile(path, &error, nullptr);
    m_image.SetTiffCompress(kept);
    return ok;
  }

 private:
  VltImage& m_image;
};

// True for a reference that names something other than a local file.
bool IsRemoteReference(KwStringView text) { return text.find(u"://") != KwStringView::npos; }

}  // namespace

KwString ImageCompressToName(int32_t code) {
  for (const NameOfCode& n : kCompressNames)
    if (n.code == code) return n.name;
  return {};
}

int32_t ImageCompressFromName(const char16_t* name) {
  if (!name) return 0;
  for (const NameOfCode& n : kCompressNames)
    if (KwAsciiEqualNoCase(KwStringView(name), n.name)) return n.code;
  return 0;
}

bool VltImage::WriteXmlElement(KwXmlWrite& writer, int32_t depth, KwProgress*) {
  auto* model = dynamic_cast<VltXmlWrite*>(&writer);
  writer.PrintLine(depth, u"<VltImage>");
  writer.PrintLine(depth + 1, u"<Title>%s</Title>", XmlEscape(GetName()));
  if (model) model->WriteMemo(depth + 1, GetMemo());
  else writer.PrintLine(depth + 1, u"<Memo>%s</Memo>", XmlEscape(GetMemo()));
  const KwString path = GetPathName(), raw = GetRawPathName();
  if (!path.empty()) writer.PrintLine(depth + 1, u"<PathName>%s</PathName>", XmlEscape(path));
  else if (!raw.empty()) writer.PrintLine(depth + 1, u"<OrgPathName>%s</OrgPathName>", XmlEscape(raw));
  if (HasDib()) {
    const BITMAPINFOHEADER h = DibHeader(m_dib);
    writer.PrintLine(depth + 1, u"<BitmapInfo Width=\"%d\" Height=\"%d\" Bits=\"%d\">", h.biWidth, h.biHeight,
                     int32_t(h.biBitCount));
    if (IsTransparent()) {
      const uint32_t c = GetTransparentColor();
      writer.PrintLine(depth + 2, u"<TransparentColor>%d,%d,%d</TransparentColor>", int32_t(c & 0xFF),
                       int32_t(c >> 8 & 0xFF), int32_t(c >> 16 & 0xFF));
    }
    writer.PrintLine(depth + 2,
                     u"<NAI Resolution=\"%d\" Compress=\"%s\" TiffCompress=\"%d\" JpegMode=\"%d\" JpegQ=\"%d\"/>",
                     GetResolution(), ImageCompressToName(GetCompress()), GetTiffCompress(), GetJpegMode() & 3,
                     GetJpegQ());
    writer.PrintLine(depth + 1, u"</BitmapInfo>");
    CoordInfo::WriteXml(writer, depth + 1);
    if (model) {
      ImageSideFile side(*this);
      const KwString file = model->WriteImage(side);
      if (!file.empty()) writer.PrintLine(depth + 1, u"<NewFilePath>%s</NewFilePath>", XmlEscape(file));
    }
  }
  writer.PrintLine(depth, u"</VltImage>");
  return true;
}

void VltImage::XmlBeginChild(const COXParserElement*, VltBaseParser*) {}

int32_t VltImage::ReadXmlElement(const COXParserElement* element, VltBaseParser* parser) {
  if (!element || !XmlNameIs(element->GetName(), u"VltImage")) {
    m_lastXmlElement = nullptr;
    return 0;  // a child stays in its element until the element is read whole
  }
  if (element != m_lastXmlElement) ReadImageElement(element, parser);
  m_lastXmlElement = element;
  return 1;
}

void VltImage::XmlEndObject(VltBaseParser* parser) {
  // Pushed as the target of its own element (a layer's image): read it when it ends.
  const COXParserElement* element = parser ? parser->CurrentElement() : nullptr;
  if (!element || !XmlNameIs(element->GetName(), u"VltImage") || element == m_lastXmlElement) return;
  ReadImageElement(element, parser);
  m_lastXmlElement = element;
}

void VltImage::ReadImageElement(const COXParserElement* element, VltBaseParser* parser) {
  element->ForEachChildElement([&](const COXParserElement* child) {
    const KwString& name = child->GetName();
    if (XmlNameIs(name, u"Title")) {
      SetName(KwXmlGetText(child).c_str());
    } else if (XmlNameIs(name, u"Memo")) {
      KwString memo;
      KwXmlGetTextMultiline(child, memo);
      SetMemo(memo.c_str());
    } else if (XmlNameIs(name, u"PathName")) {
      SetPathName(KwXmlGetText(child));
    } else if (XmlNameIs(name, u"OrgPathName")) {
      // Kept as it was written, for a file-less image.
      SetPathName(KwXmlGetText(child));
      SetNoFile(1);
    } else if (XmlNameIs(name, u"CoordInfo")) {
      CoordInfo::ReadXml(child);
      Recalc();
    } else if (XmlNameIs(name, u"BitmapInfo")) {
      child->ForEachChildElement([&](const COXParserElement* part) {
        if (XmlNameIs(part->GetName(), u"TransparentColor")) {
          int32_t rgb[3] = {};
          KwXmlGetText3Ints(part, rgb);
          SetTransparentColor(uint32_t(rgb[0] + rgb[1] * 256 + rgb[2] * 65536));
        } else if (XmlNameIs(part->GetName(), u"NAI")) {
          part->ForEachAttribute([&](const KwString& attr, const COXAttribute* value) {
            if (XmlNameIs(attr, u"Resolution")) m_resolution = KwXmlGetAttrInt(value);
            else if (XmlNameIs(attr, u"Compress")) SetCompress(ImageCompressFromName(value->GetText().c_str()));
            else if (XmlNameIs(attr, u"TiffCompress")) SetTiffCompress(KwXmlGetAttrInt(value));
            else if (XmlNameIs(attr, u"JpegMode")) SetJpegMode(KwXmlGetAttrInt(value));
            else if (XmlNameIs(attr, u"JpegQ")) SetJpegQ(KwXmlGetAttrInt(value));
          });
        }
      });
    } else if (XmlNameIs(name, u"NewFilePath")) {
      KwString file = KwXmlGetText(child);
      if (IsRemoteReference(file)) {
        KwSetLastError(kLoadErrOpen, u"画像ファイルはローカルのファイルだけを読み込みます: " + file);
        KwLogPrint(u"VltImage::ReadXmlElement %s\n", file);
        return;
      }
      if (parser) file = parser->ResolvePath(file);
      const KwString raw = GetRawPathName();
      const bool noFile = IsNoFile();
      uint32_t error = 0;
      if (!LoadFileEx(file, &error, 0, nullptr)) {
        KwSetLastError(kLoadErrOpen, u"画像ファイルを読み込めません: " + file);
        KwLogPrint(u"VltImage::ReadXmlElement(%s) failed %d\n", file, int32_t(error & 0xFFF));
      }
      SetPathName(raw);
      if (noFile) SetNoFile(1);
    }
  });
  Normalize(1, 1);
  SetModified(0);
}

// The model's XML readers over outside documents: the whole input is parsed as a document
// with a target that hands every element to the style readers, and a hand-off element is
// kept and written back.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "foundation/KwFile.h"
#include "model/base/VltBaseParser.h"
#include "model/base/VltKeptObject.h"
#include "model/base/VltXmlWrite.h"
#include "platform/Runtime.h"

namespace {

struct StyleTarget : VltBase {
  std::unique_ptr<VltBase> kept;
  void XmlBeginChild(const COXParserElement* e, VltBaseParser* parser) override {
    if (!kept && XmlNameIs(e->GetName(), u"VltDispMode")) {
      kept = VltCreateHandoff(u"VltDispMode");
      parser->PushTarget(kept.get());
    }
  }
  int32_t ReadXmlElement(const COXParserElement* e, VltBaseParser* parser) override {
    const KwString& name = e->GetName();
    if (XmlNameIs(name, u"ArcPen")) {
      ArcPen pen;
      parser->ReadArcPen(e, pen);
    } else if (XmlNameIs(name, u"PolBrush")) {
      PolBrush brush;
      parser->ReadPolBrush(e, brush);
    } else if (XmlNameIs(name, u"PntPat")) {
      PntPat pat;
      parser->ReadPntPat(e, pat);
    } else if (XmlNameIs(name, u"VSymbol")) {
      int32_t size = 0;
      StyleBlob symbol = parser->ReadVSymbol(e, size);
      KwMemFile out;
      VltXmlWrite writer;
      writer.SetFile(&out);
      writer.WriteVSymbol(0, BlobBytes(symbol), 0);
    } else if (XmlNameIs(name, u"LayerDisp")) {
      LayerDisp displays[kLayerDispCount];
      VltBaseParser::ReadLayerDisp(e, displays);
    } else if (XmlNameIs(name, u"FontEx")) {
      LOGFONTW font;
      COLORREF color = 0;
      FontExtension extension;
      VltBaseParser::ReadFontEx(e, font, color, extension);
    }
    return 1;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Runtime runtime;
  std::vector<uint8_t> bytes(data, data + size);
  StyleTarget target;
  VltBaseParser parser(1);
  parser.PushTarget(&target);
  parser.ParseBuffer(bytes.data(), bytes.size());
  if (target.kept) {
    KwMemFile out;
    VltXmlWrite writer;
    writer.SetFile(&out);
    target.kept->WriteXmlElement(writer, 0, nullptr);
  }
  return 0;
}

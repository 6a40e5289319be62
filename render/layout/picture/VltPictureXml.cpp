// The <VltPicture> element of a project's XML form.
#include <cmath>

#include "model/base/VltBaseParser.h"
#include "model/db/VltDb.h"
#include "model/project/VltMgr.h"
#include "model/render/RenderParams.h"
#include "platform/KwFormat.h"
#include "raster/image/VltImage.h"
#include "render/layout/picture/VltMetafile.h"
#include "render/layout/picture/VltPicture.h"
#include "xml/COXParser.h"
#include "xml/KwXmlParser.h"
#include "xml/KwXmlValue.h"
#include "xml/KwXmlWrite.h"

namespace {

uint32_t Red(uint32_t c) { return c & 0xFF; }
uint32_t Green(uint32_t c) { return (c >> 8) & 0xFF; }
uint32_t Blue(uint32_t c) { return (c >> 16) & 0xFF; }

KwString Rgb(uint32_t c) { return KwFormat(u"%d,%d,%d", int32_t(Red(c)), int32_t(Green(c)), int32_t(Blue(c))); }

// The colour reader gives a colour of three numbers a zero top byte: any other alpha is
// written as a fourth number so that it comes back.
KwString Rgba(uint32_t c) {
  const uint32_t alpha = c >> 24;
  return alpha == 0 ? Rgb(c) : KwFormat(u"%s,%d", Rgb(c), int32_t(alpha));
}

bool NameIsNoCase(KwStringView name, KwStringView wanted) {
  if (name.size() != wanted.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    char16_t a = name[i], b = wanted[i];
    if (a >= u'A' && a <= u'Z') a = char16_t(a + 32);
    if (b >= u'A' && b <= u'Z') b = char16_t(b + 32);
    if (a != b) return false;
  }
  return true;
}

constexpr char16_t kPaletteReference[] = u"PaletteReference";

}  // namespace

bool VltPicture::WriteXmlElement(KwXmlWrite& w, int32_t d, KwProgress* progress) {
  if (m_kind == kPictureNone) return false;
  w.PrintLine(d, u"<VltPicture>");
  w.PrintLine(d + 1, u"<Title>%s</Title>", XmlEscape(GetName()));
  w.PrintLine(d + 1, u"<Type>%s</Type>", PictureKindName(m_kind));
  w.PrintLine(d + 1, u"<Status>%d</Status>", GetStatus());
  w.PrintLine(d + 1, u"<Level>%d</Level>", m_level);
  WriteXml(w, d + 1);
  const int32_t suspended = IsRotationSuspended();
  switch (m_kind) {
    case kPictureImage:
      w.PrintLine(d + 1, u"<SuspendRotation>%d</SuspendRotation>", suspended);
      w.PrintLine(d + 1,
                  u"<Options ImageColor=\"%s\" Transparent=\"%d\" TransparentEx=\"%u\" TpColor=\"%s\" "
                  u"BitMask=\"%02X\" Alpha=\"%d\" />",
                  Rgb(ImageColor), m_transparent, uint32_t(TransparentEx), Rgb(m_tpColor), uint32_t(m_style.Byte0),
                  m_alphaFlag ? m_alpha : 255);
      break;
    case kPictureMetafile:
      w.PrintLine(d + 1, u"<SuspendRotation>%d</SuspendRotation>", suspended);
      w.PrintLine(d + 1, u"<ClearBackground>%d</ClearBackground>", m_clearBackground);
      break;
    case kPictureProject:
      w.PrintLine(d + 1, u"<SuspendRotation>%d</SuspendRotation>", suspended);
      break;
    case kPictureDb:
      w.PrintLine(d + 1, u"<SuspendRotation>%d</SuspendRotation>", suspended);
      w.PrintLine(d + 1,
                  u"<Options FontName=\"%s\" FontHeight=\"%.1f\" SizeFix=\"%d\" TextColor=\"%s\" FieldName=\"%d\" "
                  u"SelectedRec=\"%d\"",
                  XmlEscape(Font.FaceName()), std::fabs(double(Font.lfHeight) * 72.0 / 96.0), SizeFix,
                  Rgb(TextColor), FieldName, SelectedRec);
      w.PrintLine(d + 1, u"         Frame=\"%d\" FrameColor=\"%s\" FrameWidth=\"%.2f\"", Frame, Rgb(FrameColor),
                  double(FrameWidth));
      w.PrintLine(d + 1, u"         Line=\"%d\" LineColor=\"%s\" LineWidth=\"%.2f\"", Line, Rgb(LineColor),
                  double(LineWidth));
      w.PrintLine(d + 1, u"         Fill=\"%d\" FillColor=\"%s\" MemFixMode=\"%u\"/>", Fill, Rgba(FillColor),
                  uint32_t(m_memFixMode));
      break;
    case kPicturePaletteSlave:
      // Older readers pass over this element; the reference is what finds the parameters.
      GetSlaveRenderParams();
      if (!m_paletteRef.empty())
        w.PrintLine(d + 1, u"<%s>%s</%s>", KwString(kPaletteReference), XmlEscape(m_paletteRef),
                    KwString(kPaletteReference));
      break;
    default:
      break;
  }
  if (IsOwnedKind(m_kind) && m_content && w.GetOption(u"NoData") == 0) m_content->WriteXmlElement(w, d + 1, progress);
  w.PrintLine(d, u"</VltPicture>\r\n");
  return true;
}

void VltPicture::XmlBeginChild(const COXParserElement* element, VltBaseParser* parser) {
  if (!element || !parser || !parser->IsInElement(u"VltPicture", 1)) return;
  const KwString& name = element->GetName();
  std::unique_ptr<VltBase> content;
  int32_t kind = 0;
  if (name == u"RenderParams") {
    content = std::make_unique<RenderParams>();
    kind = kPicturePalette;
  } else if (name == u"VltProject") {
    content = std::make_unique<VltMgr>(1);
    kind = kPictureProject;
  } else if (name == u"VltDb") {
    content = std::make_unique<VltDb>();
    kind = kPictureDb;
  } else {
    return;
  }
  FreeContent();
  m_kind = kind;
  m_content = std::move(content);
  parser->PushTarget(m_content.get());
}

int32_t VltPicture::ReadXmlElement(const COXParserElement* element, VltBaseParser* parser) {
  if (!element || element->GetName().empty()) return 0;
  const KwString& name = element->GetName();
  if (name == u"VltPicture") {
    XmlEndObject(parser);
    return 1;
  }
  if (!parser || !parser->IsInElement(u"VltPicture", 1)) return 0;
  if (name == u"VltImage" || name == u"VltMetafile") {
    std::unique_ptr<VltBase> content;
    if (name == u"VltImage")
      content = std::make_unique<VltImage>();
    else
      content = std::make_unique<VltMetafile>();
    content->ReadXmlElement(element, parser);
    FreeContent();
    m_kind = name == u"VltImage" ? kPictureImage : kPictureMetafile;
    m_content = std::move(content);
    return 1;
  }
  if (NameIsNoCase(name, u"Title")) {
    VltBase::SetName(KwXmlGetText(element).c_str());
  } else if (NameIsNoCase(name, u"Status")) {
    SetStatus(KwXmlGetTextInt(element));
  } else if (NameIsNoCase(name, u"Level")) {
    m_level = KwXmlGetTextInt(element);
  } else if (NameIsNoCase(name, u"Type")) {
    m_kind = PictureKindFromName(KwXmlGetText(element));
  } else if (NameIsNoCase(name, u"CoordInfo")) {
    ReadXml(element);
    Recalc();
  } else if (NameIsNoCase(name, u"SuspendRotation")) {
    m_suspendRotation = KwXmlGetTextInt(element);
  } else if (NameIsNoCase(name, u"ClearBackground")) {
    m_clearBackground = KwXmlGetTextInt(element);
  } else if (NameIsNoCase(name, kPaletteReference)) {
    m_paletteRef = KwXmlGetText(element);
  } else if (NameIsNoCase(name, u"Options")) {
    element->ForEachAttribute([&](const KwString& a, const COXAttribute* v) {
      if (NameIsNoCase(a, u"ImageColor")) ImageColor = KwXmlGetAttrColor(v);
      else if (NameIsNoCase(a, u"Transparent")) m_transparent = KwXmlGetAttrInt(v);
      else if (NameIsNoCase(a, u"TransparentEx")) TransparentEx = KwXmlGetAttrInt(v);
      else if (NameIsNoCase(a, u"TpColor")) m_tpColor = KwXmlGetAttrColor(v);
      else if (NameIsNoCase(a, u"BitMask")) m_style.Byte0 = uint8_t(KwXmlGetAttrHex(v));
      else if (NameIsNoCase(a, u"Alpha")) {
        m_alpha = KwXmlGetAttrInt(v);
        m_alphaFlag = m_alpha >= 1 && m_alpha <= 254 ? 1 : 0;
      } else if (NameIsNoCase(a, u"FontName")) {
        const KwString face = KwXmlGetAttr(v);
        Font.SetFaceName(face);
      } else if (NameIsNoCase(a, u"FontHeight")) {
        Font.lfHeight = -int32_t(std::fabs(KwXmlGetAttrDouble(v) * 96.0 / 72.0));
      } else if (NameIsNoCase(a, u"SizeFix")) SizeFix = KwXmlGetAttrInt(v);
      else if (NameIsNoCase(a, u"TextColor")) TextColor = KwXmlGetAttrColor(v);
      else if (NameIsNoCase(a, u"FieldName")) FieldName = KwXmlGetAttrInt(v);
      else if (NameIsNoCase(a, u"SelectedRec")) SelectedRec = KwXmlGetAttrInt(v);
      else if (NameIsNoCase(a, u"Frame")) Frame = KwXmlGetAttrInt(v);
      else if (NameIsNoCase(a, u"FrameColor")) FrameColor = KwXmlGetAttrColor(v);
      else if (NameIsNoCase(a, u"FrameWidth")) FrameWidth = float(KwXmlGetAttrDouble(v));
      else if (NameIsNoCase(a, u"Line")) Line = KwXmlGetAttrInt(v);
      else if (NameIsNoCase(a, u"LineColor")) LineColor = KwXmlGetAttrColor(v);
      else if (NameIsNoCase(a, u"LineWidth")) LineWidth = float(KwXmlGetAttrDouble(v));
      else if (NameIsNoCase(a, u"Fill")) Fill = KwXmlGetAttrInt(v);
      else if (NameIsNoCase(a, u"FillColor")) FillColor = KwXmlGetAttrColor(v);
      else if (NameIsNoCase(a, u"MemFixMode")) m_memFixMode = KwXmlGetAttrInt(v);
    });
  } else {
    return 0;
  }
  return 1;
}

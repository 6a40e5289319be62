#include "model/eshape/VltEShapeElm.h"

#include <algorithm>

#include "foundation/KwNumFormat.h"
#include "foundation/KwSystemInfo.h"
#include "model/base/VltBase.h"
#include "model/base/VltBaseParser.h"
#include "model/eshape/EShapeBinary.h"
#include "platform/CFile.h"
#include "xml/COXParser.h"
#include "xml/KwXmlValue.h"
#include "xml/KwXmlWrite.h"

_EShapePair ReadEShapeKeyXml(const COXParserElement* child) {
  _EShapePair key;
  child->ForEachAttribute([&](const KwString& n, const COXAttribute* a) {
    if (XmlNameIs(n, u"Name"))
      key.name = KwXmlGetAttr(a);
    else if (XmlNameIs(n, u"flags"))
      key.flags = KwXmlGetAttrInt(a);
  });
  key.value = KwXmlGetText(child);
  return key;
}

VltEShapeElm::VltEShapeElm(int32_t type, bool newIdentity) : Type(type) {
  if (newIdentity) {
    SetUid(0);
    SetTime(0);
  }
}

// ---- base behaviour of the virtual operations ------------------------------------------------

int VltEShapeElm::Write(CFile& file) const { return WriteBinary(file); }
int VltEShapeElm::Read(CFile& file) { return ReadBinary(file); }
int VltEShapeElm::GetExtent(_FRECT*) { return 0; }
std::unique_ptr<VltEShapeElm> VltEShapeElm::Clone() const { return std::make_unique<VltEShapeElm>(*this); }

std::unique_ptr<VltEShapeElm> VltEShapeElm::CloneNew() const {
  std::unique_ptr<VltEShapeElm> copy = Clone();
  copy->SetUid(0);
  copy->SetTime(0);
  return copy;
}

int VltEShapeElm::Recalc() { return 0; }

int VltEShapeElm::CachedExtent(int32_t cacheFlags, const _FRECT& extent, _FRECT* rect) {
  if (Type == 0) return 0;
  if (rect) {
    if (!(cacheFlags & 1) && !Recalc()) return 0;
    *rect = extent;  // a reference to the member that Recalc has just set
  }
  return 2;
}
int VltEShapeElm::AnchorExtent(const _FPOINT& p, _FRECT* rect) const {
  if (Type == 0) return 0;
  if (rect) *rect = {p.x, p.y, p.x, p.y};
  return 1;
}

int VltEShapeElm::HitTest(EShapePick&) { return 0; }

int VltEShapeElm::WriteXml(KwXmlWrite& writer, int depth) const {
  WriteXmlHead(writer, depth, u"Elm");
  writer.PrintLine(depth, u"</Elm>");
  return 1;
}

// ---- header and keys -------------------------------------------------------------------------

uint64_t VltEShapeElm::SetUid(uint64_t value) {
  while (value == 0) value = KwMakeUniqueId();
  uID = value;
  return uID;
}

int64_t VltEShapeElm::SetTime(int64_t value) {
  uTm = value ? value : VltNowSeconds();
  return uTm;
}

int VltEShapeElm::SetKey(KwStringView name, std::optional<KwStringView> value, int32_t flags) {
  if (name.empty()) return 0;
  auto it = std::find_if(keys.begin(), keys.end(), [&](const _EShapePair& p) { return p.name == name; });
  if (it != keys.end()) {
    if (value) {
      it->value = KwString(*value);
      it->flags = flags;
    } else {
      keys.erase(it);
    }
  } else if (value) {
    keys.push_back({KwString(name), KwString(*value), flags});
  }
  return 1;
}

const _EShapePair* VltEShapeElm::FindKey(KwStringView name) const {
  auto it = std::find_if(keys.begin(), keys.end(), [&](const _EShapePair& p) { return p.name == name; });
  return it != keys.end() ? &*it : nullptr;
}

void VltEShapeElm::KeepOwnType(int32_t own, int32_t alternative) {
  if (Type != 0 && Type != own && (alternative == 0 || Type != alternative)) Type = own;
}

// ---- binary form -----------------------------------------------------------------------------

void VltEShapeElm::PutHeader(KwBinaryWriter& w) const {
  w.WriteU64(uID);
  w.WriteI64(uTm);
  w.WriteI32(Type);
  w.WriteI32(Flags);
  w.WriteI32(0);
  w.WriteI32(int32_t(keys.size()));
  w.WriteI32(Layer);
  w.WriteI32(0);
  for (const _EShapePair& p : keys) {
    w.WriteString(p.name);
    w.WriteString(p.value);
  }
}

int VltEShapeElm::Flush(CFile& file, const KwBinaryWriter& w) {
  const std::vector<uint8_t>& bytes = w.Buffer();
  try {
    constexpr size_t kPiece = size_t(1) << 30;
    for (size_t done = 0; done < bytes.size();) {
      const size_t piece = std::min(kPiece, bytes.size() - done);
      file.Write(bytes.data() + done, uint32_t(piece));
      done += piece;
    }
  } catch (const CFileException&) {
    return 0;
  }
  return 1;
}

int VltEShapeElm::WriteBinary(CFile& file) const {
  KwBinaryWriter w;
  PutHeader(w);
  return Flush(file, w);
}

int VltEShapeElm::ReadBinary(CFile& file) {
  std::vector<uint8_t> bytes;
  if (!EShapeReadBlock(file, kHeaderSize, bytes)) return 0;
  KwBinaryReader r(bytes);
  uID = r.U64();
  uTm = r.I64();
  Type = r.I32();
  Flags = r.I32();
  r.Skip(4);
  const int32_t n = r.I32();
  Layer = r.I32();
  // Each pair takes at least its two counts: a count is checked against the bytes the
  // record still holds rather than against a fixed limit, so that every key list the
  // writers produce reads back.
  if (n < 0 || uint64_t(n) * 8 > EShapeBytesLeft(file)) {
    keys.clear();
    return 0;
  }
  keys.assign(size_t(n), _EShapePair());
  for (_EShapePair& p : keys) {
    if (!EShapeGetString(file, p.name) || !EShapeGetString(file, p.value)) {
      keys.clear();
      return 0;
    }
  }
  return 1;
}

int VltEShapeElm::WriteFixedBody(CFile& file, const LinePack& line, const FillPack* fill, const _FPOINT* points,
                                 size_t count) const {
  KwBinaryWriter w;
  PutHeader(w);
  line.Write(w);
  if (fill) fill->Write(w);
  for (size_t i = 0; i < count; ++i) EShapePutPoint(w, points[i]);
  return Flush(file, w);
}

int VltEShapeElm::ReadFixedBody(CFile& file, LinePack& line, FillPack* fill, _FPOINT* points, size_t count) {
  if (!ReadBinary(file)) return 0;
  std::vector<uint8_t> bytes;
  const size_t size = LinePack::kSize + (fill ? FillPack::kSize : 0) + count * kEShapePointSize;
  if (!EShapeReadBlock(file, size, bytes)) return 0;
  KwBinaryReader r(bytes);
  line.Read(r);
  if (fill) fill->Read(r);
  for (size_t i = 0; i < count; ++i) points[i] = EShapeGetPoint(r);
  return 1;
}

// ---- XML form --------------------------------------------------------------------------------

int VltEShapeElm::WriteXmlHead(KwXmlWrite& writer, int depth, const char16_t* tag) const {
  writer.PrintLine(depth, u"<%s Type=\"%d\" uID=\"%I64X\" uTm=\"%I64X\" Flags=\"%d\" Par=\"%d\" Layer=\"%u\">", tag,
                   Type, uID, uTm, Flags, Par, uint32_t(Layer));
  for (const _EShapePair& p : keys)
    writer.PrintLine(depth + 1, u"<Keys Name=\"%s\" flags=\"%d\">%s</Keys>", XmlEscapeAttr(p.name), p.flags,
                     XmlEscape(p.value));
  return 1;
}

void WritePointsXml(KwXmlWrite& writer, int depth, const _FPOINT* points, size_t count) {
  writer.PrintLine(depth, u"<points>");
  for (size_t i = 0; i < count; ++i)
    writer.PrintLine(depth + 1, u"%s,%s,%s", KwFormatDouble(points[i].x, 9), KwFormatDouble(points[i].y, 9),
                     KwFormatDouble(points[i].z, 9));
  writer.PrintLine(depth, u"</points>");
}

int VltEShapeElm::WriteFixedXml(KwXmlWrite& writer, int depth, const char16_t* tag, const LinePack& line,
                                const FillPack* fill, const _FPOINT* points, size_t count) const {
  WriteXmlHead(writer, depth, tag);
  WriteLinePackXml(writer, depth + 1, line);
  if (fill) WriteFillPackXml(writer, depth + 1, *fill);
  WritePointsXml(writer, depth + 1, points, count);
  writer.PrintLine(depth, u"</%s>", tag);
  return 1;
}

int VltEShapeElm::ReadFixedXml(const COXParserElement* element, LinePack& line, FillPack* fill, _FPOINT* points,
                               size_t count) {
  const int32_t own = Type;
  KwArray<_FPOINT> read;
  ReadXmlCommon(element, &line, fill, &read);
  KeepOwnType(own);
  if (size_t(read.GetSize()) < count) return 0;
  for (size_t i = 0; i < count; ++i) points[i] = read[intptr_t(i)];
  return 1;
}

int VltEShapeElm::ReadXmlCommon(const COXParserElement* element, LinePack* line, FillPack* fill,
                                KwArray<_FPOINT>* points) {
  element->ForEachAttribute([&](const KwString& n, const COXAttribute* a) {
    if (XmlNameIs(n, u"Type"))
      Type = KwXmlGetAttrInt(a);
    else if (XmlNameIs(n, u"Flags"))
      Flags = KwXmlGetAttrInt(a);
    else if (XmlNameIs(n, u"Par"))
      Par = KwXmlGetAttrInt(a);
    else if (XmlNameIs(n, u"Layer"))
      Layer = int32_t(uint32_t(KwXmlGetAttrInt64(a)));  // written unsigned
    else if (XmlNameIs(n, u"uID"))
      uID = uint64_t(KwXmlGetAttrHex64(a));
    else if (XmlNameIs(n, u"uTm"))
      uTm = KwXmlGetAttrHex64(a);
  });
  element->ForEachChildElement([&](const COXParserElement* child) {
    const KwString& n = child->GetName();
    if (XmlNameIs(n, u"Keys")) {
      const _EShapePair key = ReadEShapeKeyXml(child);
      if (!key.name.empty()) SetKey(key.name, key.value, key.flags);
    } else if (XmlNameIs(n, u"linepack")) {
      if (line) ReadLinePackXml(child, *line);
    } else if (XmlNameIs(n, u"fillpack")) {
      if (fill) ReadFillPackXml(child, *fill);
    } else if (XmlNameIs(n, u"points")) {
      if (points) KwXmlGetTextFPoint3List(child, *points);
    }
  });
  return 1;
}

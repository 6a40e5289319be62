#include "model/eshape/VltEShapeGroup.h"

#include <unordered_set>
#include <vector>

#include "foundation/KwNumFormat.h"
#include "model/base/VltBaseParser.h"
#include "model/eshape/EShapeBinary.h"
#include "model/eshape/VltEShape.h"
#include "xml/COXParser.h"
#include "xml/KwXmlValue.h"
#include "xml/KwXmlWrite.h"

VltEShapeGroup::VltEShapeGroup(int32_t layer, bool newIdentity) : VltEShapeElm(0, newIdentity), layerId(layer) {}

VltEShape* VltEShapeGroup::GetShapeLayer() const {
  return layerId > 0 ? VltEShape::FromId(uint32_t(layerId)) : nullptr;
}

int VltEShapeGroup::Write(CFile& file) const {
  KwBinaryWriter w;
  PutHeader(w);
  w.WriteI32(layerId);
  w.WriteI32(int32_t(members.GetSize()));
  for (int32_t m : members) w.WriteI32(m);
  return Flush(file, w);
}

int VltEShapeGroup::Read(CFile& file) {
  if (!ReadBinary(file)) return 0;
  std::vector<uint8_t> bytes;
  if (!EShapeReadBlock(file, 8, bytes)) return 0;
  KwBinaryReader head(bytes);
  layerId = head.I32();
  const int32_t n = head.I32();
  members.RemoveAll();
  if (n < 0 || !EShapeReadBlock(file, uint64_t(n) * 4, bytes)) return 0;
  KwBinaryReader r(bytes);
  members.SetSize(n);
  for (int32_t& m : members) m = r.I32();
  return 1;
}

int VltEShapeGroup::GetExtent(_FRECT* rect) {
  if (Type == 0 || members.GetSize() == 0) return 0;
  if (!rect) return 1;
  VltEShape* layer = GetShapeLayer();
  if (!layer) return 0;
  // The walk keeps its own stack (nesting read from a file may be deep) and passes each
  // group once (member ids come from records and moves and may form a cycle).
  std::unordered_set<const VltEShapeGroup*> seen{this};
  std::vector<const VltEShapeGroup*> pending{this};
  bool found = false;
  _FRECT all;
  while (!pending.empty()) {
    const VltEShapeGroup* group = pending.back();
    pending.pop_back();
    for (int32_t m : group->members) {
      VltEShapeElm* elm = layer->GetElm(m);
      if (!elm) continue;
      if (const auto* inner = dynamic_cast<const VltEShapeGroup*>(elm)) {
        if (seen.insert(inner).second) pending.push_back(inner);
        continue;
      }
      _FRECT box;
      if (!elm->GetExtent(&box)) continue;
      if (found)
        all.Union(box);
      else
        all = box;
      found = true;
    }
  }
  if (!found) return 0;
  *rect = all;
  return 1;
}

std::unique_ptr<VltEShapeElm> VltEShapeGroup::Clone() const {
  auto copy = std::make_unique<VltEShapeGroup>(*this);
  copy->Par = 0;
  copy->Layer = 0;
  return copy;
}

int VltEShapeGroup::WriteXml(KwXmlWrite& writer, int depth) const {
  VltEShape* layer = GetShapeLayer();
  if (!layer) return 0;
  WriteXmlHead(writer, depth, u"Group");
  writer.PrintLine(depth + 1, u"<member>");
  for (int32_t m : members)
    if (const VltEShapeElm* elm = layer->GetElm(m)) writer.PrintLine(depth + 2, u"%I64X", elm->uID);
  writer.PrintLine(depth + 1, u"</member>");
  writer.PrintLine(depth, u"</Group>");
  return 1;
}

int VltEShapeGroup::ReadGroupXml(const COXParserElement* element) {
  VltEShape* layer = GetShapeLayer();
  if (!layer) return 0;
  ReadXmlCommon(element, nullptr, nullptr, nullptr);
  KeepOwnType(kEShapeGroup);
  element->ForEachChildElement([&](const COXParserElement* child) {
    if (!XmlNameIs(child->GetName(), u"member")) return;
    KwStringArray tokens;
    KwXmlGetTextStringList(child, tokens);
    for (const KwString& token : tokens)
      if (const int32_t id = layer->FindElmByUid(uint64_t(KwHexToInt64(token.c_str()))); id > 0) members.Add(id);
  });
  return members.GetSize() > 0 ? 1 : 0;
}

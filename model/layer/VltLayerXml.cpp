// The XML form of a vector layer: one <VltLayer> element with the title, status, memo,
// coordinate descriptor, settings, every live item (positions in the descriptor's integer
// grid), the attribute tables of arcs, nodes, polygons and points, the display blocks, the
// background-image block, the render names and the scale display control. Mesh cells and
// arc curves have no XML form.
//
// Reading places each item at the id its element names. An id is trusted only as far as the
// elements bear it out: ids that would run ahead of the items read so far are parked and
// placed when the layer ends, and only when the kind has at least that many elements, so a
// single element cannot make the layer allocate billions of slots. Negative ids are refused.
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "foundation/KwInputLimits.h"
#include "foundation/KwNumFormat.h"
#include "model/base/VltBaseParser.h"
#include "model/base/VltXmlWrite.h"
#include "model/layer/ArcCheckStats.h"
#include "model/layer/VltLayer.h"
#include "model/layer/VltLayerKeptImage.h"
#include "platform/KwLastError.h"
#include "xml/KwXmlParser.h"
#include "xml/KwXmlValue.h"
#include "xml/KwXmlWrite.h"

// One item element as read, before it is placed at its id.
struct VltLayerXmlItem {
  VltItemHead head;
  _FPOINT pos, r, cp;
  bool hasCp = false;
  double w = 1.0;
  int32_t n1 = 0, n2 = 0, ra = 0, la = 0, par = 0;
  std::vector<int32_t> list1, list2;
  std::vector<_FPOINT> points;
};

struct VltLayerXmlState {
  std::map<int32_t, int32_t> seen;  // elements read per kind
  std::map<int32_t, std::map<int32_t, VltLayerXmlItem>> parked;
};

namespace {

const COXAttribute* Attr(const COXParserElement* e, KwStringView name) {
  for (size_t i = 0; i < e->NumAttributes(); ++i) {
    const COXAttribute* a = e->GetAttribute(i);
    if (a && XmlNameIs(a->GetName(), name)) return a;
  }
  return nullptr;
}

int32_t AttrInt(const COXParserElement* e, KwStringView name, int32_t def = 0) {
  const COXAttribute* a = Attr(e, name);
  return a ? KwXmlGetAttrInt(a) : def;
}

// Splits on blanks, commas, CR, LF and TAB.
template <class F>
void ForEachNumber(KwStringView text, F take) {
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() &&
           (text[i] == u' ' || text[i] == u',' || text[i] == u'\r' || text[i] == u'\n' || text[i] == u'\t'))
      ++i;
    size_t j = i;
    while (j < text.size() &&
           !(text[j] == u' ' || text[j] == u',' || text[j] == u'\r' || text[j] == u'\n' || text[j] == u'\t'))
      ++j;
    if (j > i) take(KwString(text.substr(i, j - i)));
    i = j;
  }
}

void AppendInts(KwStringView text, std::vector<int32_t>& out) {
  ForEachNumber(text, [&](const KwString& s) { out.push_back(static_cast<int32_t>(KwWtol(s))); });
}

void AppendDoubles(KwStringView text, std::vector<double>& out) {
  ForEachNumber(text, [&](const KwString& s) { out.push_back(KwWtof(s)); });
}

// Two or three values; a missing third is 0. False when fewer than two.
bool PointAttr(const COXParserElement* e, KwStringView name, _FPOINT& out) {
  const COXAttribute* a = Attr(e, name);
  if (!a) return false;
  std::vector<double> v;
  AppendDoubles(KwXmlGetAttr(a), v);
  if (v.size() < 2) return false;
  out = {v[0], v[1], v.size() > 2 ? v[2] : 0.0};
  return true;
}

KwString TmText(uint32_t tm) {
  KwString out;
  KwFormatDateTime(out, tm);
  return out;
}

const char16_t* UnionTypeName(int32_t memberKind) {
  switch (memberKind) {
    case kVltKindArc:
      return u"ARC";
    case kVltKindNode:
      return u"NODE";
    case kVltKindPol:
      return u"POL";
    default:
      return u"PNT";
  }
}

}  // namespace

// ---- writing -------------------------------------------------------------------------------

bool VltLayer::WriteXmlElement(KwXmlWrite& w, int32_t d, KwProgress* progress) {
  const bool noData = w.GetOption(u"NoData") != 0;
  auto* model = dynamic_cast<VltXmlWrite*>(&w);
  auto grid = [this](const _FPOINT& p) {
    _FPOINT g;
    NativeToGrid(p, g);
    return g;
  };
  w.PrintLine(d, u"<VltLayer>");
  w.WriteVltExVersion(d + 1);
  w.PrintLine(d + 1, u"<Title>%s</Title>", XmlEscape(GetName()));
  if (w.GetOption(u"LinkedPath")) w.PrintLine(d + 1, u"<FilePath>%s</FilePath>", XmlEscape(GetPathName()));
  w.PrintLine(d + 1, u"<Status>%d</Status>", GetStatus());
  if (model) model->WriteMemo(d + 1, GetMemo());
  if (GetKeyList().GetCount() > 0) WriteKeyListXml(w, d + 1);
  CoordInfo::WriteXml(w, d + 1);
  w.PrintLine(d + 1,
              u"<Flags PolType=\"%d\" PolCPosType=\"%d\" PolFillLevel=\"%d\" NoTextAlign=\"%d\" NoAttrInq=\"%d\" "
              u"TextInScreen=\"%d\" NoQDisp=\"%d\" NoQDispBk=\"%d\"/>",
              PolType, PolCPosType, PolFillLevel, NoTextAlign, NoAttrInq, TextInScreen, NoQDisp, NoQDispBk);

  w.PrintLine(d + 1, u"<Nodes>");
  for (int32_t i = 1; !noData && i <= m_nodes.Count; ++i) {
    const VltNode& n = m_nodes.Items[i];
    if (!n.IsLive()) continue;
    KwString arcs;
    for (int32_t j = 0; j < n.ArcCount; ++j) arcs += KwFormat(j ? u",%d" : u"%d", n.Arcs[j]);
    const _FPOINT g = grid(n.Pos);
    w.PrintLine(d + 2, u"<Node ID=\"%d\" Flag=\"%08X\" TM=\"%s\" P=\"%.0f,%.0f,%.0f\" A=\"%s\"/>", i, n.Flags,
                TmText(n.TM), g.x, g.y, g.z, arcs);
  }
  w.PrintLine(d + 1, u"</Nodes>");

  w.PrintLine(d + 1, u"<Arcs>");
  for (int32_t i = 1; !noData && i <= m_arcs.Count; ++i) {
    const VltArc& a = m_arcs.Items[i];
    if (!a.IsLive()) continue;
    KwString cp;
    if (a.Label.x != 0 || a.Label.y != 0 || a.Label.z != 0) {
      const _FPOINT g = grid(a.Label);
      cp = KwFormat(u" CP=\"%.0f,%.0f,%.0f\"", g.x, g.y, g.z);
    }
    w.PrintLine(d + 2, u"<Arc ID=\"%d\" Flag=\"%08X\" TM=\"%s\" N1=\"%d\" N2=\"%d\" RA=\"%d\" LA=\"%d\" %s>", i,
                a.Flags, TmText(a.TM), a.N1, a.N2, a.RA, a.LA, cp);
    w.PrintLine(d + 3, u"<AP>");
    KwString line;
    for (int32_t j = 0; j < a.PointCount; ++j) {
      const _FPOINT g = grid(a.Points[j]);
      line += KwFormat(j + 1 < a.PointCount ? u"%.0f,%.0f,%.0f, " : u"%.0f,%.0f,%.0f", g.x, g.y, g.z);
      if ((j + 1) % 10 == 0 || j + 1 == a.PointCount) {
        w.WriteLine(d + 4, line);
        line.clear();
      }
    }
    w.PrintLine(d + 3, u"</AP>");
    w.PrintLine(d + 2, u"</Arc>");
  }
  w.PrintLine(d + 1, u"</Arcs>");

  w.PrintLine(d + 1, u"<Pols>");
  // Excluded polygons (flag 0x8) count here: they are data the file must keep.
  bool anyPol = false;
  for (int32_t i = 1; i <= m_pols.Count && !anyPol; ++i) anyPol = m_pols.Items[i].IsLive();
  if (!noData && anyPol) {
    auto lists = [&](const VltPol& p) {
      if (p.PBACount > 0) {
        w.PrintLine(d + 3, u"<PBA>");
        w.WriteIntList(d + 4, p.PBA, size_t(p.PBACount));
        w.PrintLine(d + 3, u"</PBA>");
      }
      if (p.PCHCount > 0) {
        w.PrintLine(d + 3, u"<PCH>");
        w.WriteIntList(d + 4, p.PCH, size_t(p.PCHCount));
        w.PrintLine(d + 3, u"</PCH>");
      }
      w.PrintLine(d + 2, u"</Pol>");
    };
    w.PrintLine(d + 2, u"<Pol ID=\"%d\">", 0);
    lists(m_pols.Items[0]);
    for (int32_t i = 1; i <= m_pols.Count; ++i) {
      const VltPol& p = m_pols.Items[i];
      if (!p.IsLive()) continue;
      const _FPOINT g = grid(p.Label);
      w.PrintLine(d + 2, u"<Pol ID=\"%d\" Flag=\"%08X\" TM=\"%s\" PAR=\"%d\" CP=\"%.0f,%.0f,%0.f\">", i, p.Flags,
                  TmText(p.TM), p.PAR, g.x, g.y, g.z);
      lists(p);
    }
  }
  w.PrintLine(d + 1, u"</Pols>");

  w.PrintLine(d + 1, u"<Pnts>");
  for (int32_t i = 1; !noData && i <= m_pnts.Count; ++i) {
    const VltPnt& p = m_pnts.Items[i];
    if (!p.IsLive()) continue;
    const _FPOINT g = grid(p.Pos);
    w.PrintLine(d + 2, u"<Pnt ID=\"%d\" Flag=\"%08X\" TM=\"%s\" P=\"%.0f,%.0f,%.0f\"/>", i, p.Flags, TmText(p.TM), g.x,
                g.y, g.z);
  }
  w.PrintLine(d + 1, u"</Pnts>");

  w.PrintLine(d + 1, u"<NrmPnts>");
  for (int32_t i = 1; !noData && i <= m_nrmPnts.Count; ++i) {
    const VltNrmPnt& p = m_nrmPnts.Items[i];
    if (!p.IsLive()) continue;
    const _FPOINT g = grid(p.P);
    w.PrintLine(d + 2,
                u"<NrmPnt ID=\"%d\" Flag=\"%08X\" TM=\"%s\" P=\"%.0f,%.0f,%.0f\" R=\"%s,%s,%s\" W=\"%s\" "
                u"CoordType=\"%d\" />",
                i, p.Flags, TmText(p.TM), g.x, g.y, g.z, FormatXmlDouble(p.R.x), FormatXmlDouble(p.R.y),
                FormatXmlDouble(p.R.z), FormatXmlDouble(p.W), int32_t(p.Mark));
  }
  w.PrintLine(d + 1, u"</NrmPnts>");

  w.PrintLine(d + 1, u"<Unions>");
  for (int32_t index = 0; !noData && index < 4; ++index) {
    const int32_t kind = VltIndexToItemType(index);
    const VltItemStore<VltUnion>& s = m_unions[size_t(index)];
    for (int32_t i = 1; i <= s.Count; ++i) {
      const VltUnion& u = s.Items[i];
      if (!u.IsLive() || u.MemberCount <= 0) continue;
      w.PrintLine(d + 2, u"<Union ID=\"%d\" Flag=\"%08X\" TM=\"%s\" Pilot=\"%d\">", i, u.Flags, TmText(u.TM), u.Pilot);
      w.PrintLine(d + 3, u"<UnionMember Type=\"%s\">", UnionTypeName(kind));
      w.WriteIntList(d + 4, u.Members, size_t(u.MemberCount));
      w.PrintLine(d + 3, u"</UnionMember>");
      w.PrintLine(d + 2, u"</Union>");
    }
  }
  w.PrintLine(d + 1, u"</Unions>");

  static const struct {
    const char16_t* name;
    int32_t kind;
  } kDbs[] = {{u"ArcDb", kVltKindArc}, {u"NodeDb", kVltKindNode}, {u"PolDb", kVltKindPol}, {u"PntDb", kVltKindPnt}};
  for (const auto& db : kDbs) {
    w.PrintLine(d + 1, u"<%s>", db.name);
    if (VltDb* table = GetDb(db.kind)) table->WriteXmlElement(w, d + 2, progress);
    w.PrintLine(d + 1, u"</%s>", db.name);
  }

  w.PrintLine(d + 1, u"<LayerDisps>");
  if (model) model->WriteLayerDisp(d + 2, m_disp.data());
  w.PrintLine(d + 1, u"</LayerDisps>");

  const LayerBkImage& b = m_bkImage;
  w.PrintLine(d + 1, u"<LayerImage>");
  w.PrintLine(d + 2, u"<Flags Disp=\"%d\" Level=\"%d\" Preview=\"%d\" Color=\"%d,%d,%d\" BitMask=\"%02X\"/>",
              int32_t(b.Disp), int32_t(b.Level), int32_t(b.Preview), int32_t(b.Color & 0xFF),
              int32_t((b.Color >> 8) & 0xFF), int32_t((b.Color >> 16) & 0xFF), int32_t(b.OptionsC[0]));
  if (b.AlphaFlag) w.PrintLine(d + 2, u"<Alpha>%d</Alpha>", b.Alpha);
  if (b.TransparentFlag)
    w.PrintLine(d + 2, u"<ColorTP>%d,%d,%d</ColorTP>", int32_t(b.TransparentColor & 0xFF),
                int32_t((b.TransparentColor >> 8) & 0xFF), int32_t((b.TransparentColor >> 16) & 0xFF));
  if (b.ImageMode == 0 && !b.ImagePath.empty()) {
    w.PrintLine(d + 2, u"<ImagePath>%s</ImagePath>", XmlEscape(b.ImagePath));
  } else if (m_image && m_image->HasDib() && !noData) {
    if (VltBase* object = m_image->GetXmlObject()) {
      if (object->GetPathName().empty() && object->GetRawPathName().empty() && !b.ImagePath.empty()) {
        object->SetPathName(b.ImagePath);
        object->SetNoFile(1);
      }
      object->WriteXmlElement(w, d + 2, nullptr);
    }
  }
  w.PrintLine(d + 1, u"</LayerImage>");

  w.PrintLine(d + 1, u"<ArcRender>%s</ArcRender>", XmlEscape(m_renderNames[kVltIndexArc]));
  w.PrintLine(d + 1, u"<NodeRender>%s</NodeRender>", XmlEscape(m_renderNames[kVltIndexNode]));
  w.PrintLine(d + 1, u"<PolRender>%s</PolRender>", XmlEscape(m_renderNames[kVltIndexPol]));
  w.PrintLine(d + 1, u"<PntRender>%s</PntRender>", XmlEscape(m_renderNames[kVltIndexPnt]));
  if (model) model->WriteScaleDispControl(d + 1, m_scaleDisp);
  w.PrintLine(d, u"</VltLayer>\r\n");
  return true;
}

VltLayer::XmlGridLosses VltLayer::CountXmlGridLosses() const {
  XmlGridLosses losses;
  auto grid = [this](const _FPOINT& p) {
    _FPOINT g;
    NativeToGrid(p, g);
    return _FPOINT{std::round(g.x), std::round(g.y), std::round(g.z)};
  };
  auto same = [](const _FPOINT& a, const _FPOINT& b) { return a.x == b.x && a.y == b.y; };
  for (int32_t i = 1; i <= m_arcs.Count; ++i) {
    const VltArc& a = m_arcs.Items[i];
    if (!a.IsLive() || a.PointCount <= 0 || !a.Points) continue;
    int32_t distinct = 1;
    _FPOINT last = grid(a.Points[0]);
    for (int32_t j = 1; j < a.PointCount; ++j) {
      const _FPOINT g = grid(a.Points[j]);
      const bool wasSame = same(g, last);
      if (wasSame && !same(a.Points[j], a.Points[j - 1])) ++losses.vertices;
      if (!wasSame) ++distinct;
      last = g;
    }
    if (distinct < 2 && a.PointCount >= 2) ++losses.arcs;
  }
  std::vector<std::pair<double, double>> nodes;
  for (int32_t i = 1; i <= m_nodes.Count; ++i)
    if (const VltNode& n = m_nodes.Items[i]; n.IsLive()) {
      const _FPOINT g = grid(n.Pos);
      nodes.emplace_back(g.x, g.y);
    }
  std::sort(nodes.begin(), nodes.end());
  for (size_t k = 1; k < nodes.size(); ++k)
    if (nodes[k] == nodes[k - 1]) ++losses.nodes;
  return losses;
}

KwString VltLayer::XmlGridLossText() const {
  const XmlGridLosses l = CountXmlGridLosses();
  if (l.Empty()) return {};
  return KwFormat(u"レイヤ「%s」: XML形式では座標が整数格子に丸められ、頂点 %lld 個・ノード %lld 個が重なり、"
                  u"アーク %lld 本が失われます（バイナリ形式 .nav ではすべて保存されます）",
                  GetName(), static_cast<long long>(l.vertices), static_cast<long long>(l.nodes),
                  static_cast<long long>(l.arcs));
}

// ---- reading -------------------------------------------------------------------------------

namespace {

int32_t ItemKindOf(KwStringView name) {
  if (XmlNameIs(name, u"Node")) return kVltKindNode;
  if (XmlNameIs(name, u"Arc")) return kVltKindArc;
  if (XmlNameIs(name, u"Pol")) return kVltKindPol;
  if (XmlNameIs(name, u"Pnt")) return kVltKindPnt;
  if (XmlNameIs(name, u"NrmPnt")) return kVltKindNrmPnt;
  return 0;
}

int32_t DbKindOf(KwStringView name) {
  if (XmlNameIs(name, u"ArcDb")) return kVltKindArc;
  if (XmlNameIs(name, u"NodeDb")) return kVltKindNode;
  if (XmlNameIs(name, u"PolDb")) return kVltKindPol;
  if (XmlNameIs(name, u"PntDb")) return kVltKindPnt;
  return 0;
}

template <class F>
void ForEachChild(const COXParserElement* e, F f) {
  for (size_t i = 0; i < e->NumObjects(); ++i) {
    const COXParserObject* o = e->GetObject(i);
    if (o && o->GetType() == kOxElement) f(static_cast<const COXParserElement*>(o));
  }
}

template <class T>
T* CopyBlock(const std::vector<T>& v) {
  if (v.empty()) return nullptr;
  auto* block = static_cast<T*>(VltLayer::AllocBlock(v.size() * sizeof(T)));
  if (block) std::copy(v.begin(), v.end(), block);
  return block;
}

}  // namespace

int VltLayer::PlaceXmlItem(int32_t kind, int32_t id, VltLayerXmlItem& item) {
  auto place = [&](auto& store, auto reserve) -> decltype(store.Items) {
    if (id > store.Count) {
      if (!(this->*reserve)(id - store.Count)) return nullptr;
      store.Count = id;
    }
    return &store.Items[id];
  };
  auto toNative = [this](const _FPOINT& g) {
    _FPOINT p;
    GridToNativeD(g, p);
    return p;
  };
  item.head.State = kVltLive;
  switch (kind) {
    case kVltKindNode: {
      VltNode* n = place(m_nodes, &VltLayer::ReserveNodes);
      if (!n) return 0;
      if (n->IsLive()) FreeBlock(n->Arcs);
      *n = VltNode();
      static_cast<VltItemHead&>(*n) = item.head;
      n->Pos = toNative(item.pos);
      n->ArcCount = static_cast<int32_t>(item.list1.size());
      n->Arcs = CopyBlock(item.list1);
      if (!n->Arcs) n->ArcCount = 0;
      return 1;
    }
    case kVltKindArc: {
      VltArc* a = place(m_arcs, &VltLayer::ReserveArcs);
      if (!a) return 0;
      if (a->IsLive()) FreeBlock(a->Points);
      *a = VltArc();
      static_cast<VltItemHead&>(*a) = item.head;
      a->N1 = item.n1;
      a->N2 = item.n2;
      a->RA = item.ra;
      a->LA = item.la;
      if (item.hasCp) a->Label = toNative(item.cp);
      for (_FPOINT& p : item.points) p = toNative(p);
      a->PointCount = static_cast<int32_t>(item.points.size());
      a->Points = CopyBlock(item.points);
      if (!a->Points) a->PointCount = 0;
      return 1;
    }
    case kVltKindPol: {
      if (id == 0) {
        if (!m_pols.Items && !ReservePols(1)) return 0;
      }
      VltPol* p = id == 0 ? &m_pols.Items[0] : place(m_pols, &VltLayer::ReservePols);
      if (!p) return 0;
      if (p->IsLive() || id == 0) {
        FreeBlock(p->PBA);
        FreeBlock(p->PCH);
      }
      *p = VltPol();
      if (id > 0) static_cast<VltItemHead&>(*p) = item.head;
      p->PAR = item.par;
      if (item.hasCp) p->Label = toNative(item.cp);
      if (id == 0) item.list1.clear();  // the root has children only
      p->PBACount = static_cast<int32_t>(item.list1.size());
      p->PBA = CopyBlock(item.list1);
      if (!p->PBA) p->PBACount = 0;
      p->PCHCount = static_cast<int32_t>(item.list2.size());
      p->PCH = CopyBlock(item.list2);
      if (!p->PCH) p->PCHCount = 0;
      return 1;
    }
    case kVltKindPnt: {
      VltPnt* p = place(m_pnts, &VltLayer::ReservePnts);
      if (!p) return 0;
      *p = VltPnt();
      static_cast<VltItemHead&>(*p) = item.head;
      p->Pos = toNative(item.pos);
      return 1;
    }
    case kVltKindNrmPnt: {
      VltNrmPnt* p = place(m_nrmPnts, &VltLayer::ReserveNrmPnts);
      if (!p) return 0;
      *p = VltNrmPnt();
      static_cast<VltItemHead&>(*p) = item.head;
      p->P = toNative(item.pos);
      p->R = item.r;
      p->W = item.w;
      return 1;
    }
    default:
      return 0;
  }
}

int32_t VltLayer::ReadXmlItem(const COXParserElement* e, int32_t kind) {
  if (!m_xmlState) m_xmlState = std::make_unique<VltLayerXmlState>();
  VltLayerXmlItem item;
  item.head.TM = VltItemTimeNow();
  int32_t count = 0;
  switch (kind) {
    case kVltKindNode:
      count = m_nodes.Count;
      break;
    case kVltKindArc:
      count = m_arcs.Count;
      break;
    case kVltKindPol:
      count = m_pols.Count;
      break;
    case kVltKindPnt:
      count = m_pnts.Count;
      break;
    default:
      count = m_nrmPnts.Count;
      break;
  }
  int32_t id = count + 1;
  for (size_t i = 0; i < e->NumAttributes(); ++i) {
    const COXAttribute* a = e->GetAttribute(i);
    if (!a) continue;
    const KwString& name = a->GetName();
    const KwString value = KwXmlGetAttr(a);
    if (XmlNameIs(name, u"ID")) {
      id = KwXmlGetAttrInt(a);
    } else if (XmlNameIs(name, u"Flag")) {
      item.head.Flags = KwHexToInt(value.c_str());
    } else if (XmlNameIs(name, u"TM")) {
      item.head.TM = static_cast<uint32_t>(KwParseDateTime(value.c_str()));
    } else if (XmlNameIs(name, u"P")) {
      PointAttr(e, name, item.pos);
    } else if (XmlNameIs(name, u"A") && kind == kVltKindNode) {
      AppendInts(value, item.list1);
    } else if (XmlNameIs(name, u"N1")) {
      item.n1 = KwXmlGetAttrInt(a);
    } else if (XmlNameIs(name, u"N2")) {
      item.n2 = KwXmlGetAttrInt(a);
    } else if (XmlNameIs(name, u"RA")) {
      item.ra = KwXmlGetAttrInt(a);
    } else if (XmlNameIs(name, u"LA")) {
      item.la = KwXmlGetAttrInt(a);
    } else if (XmlNameIs(name, u"PAR")) {
      item.par = KwXmlGetAttrInt(a);
    } else if (XmlNameIs(name, u"CP")) {
      item.hasCp = PointAttr(e, name, item.cp);
    } else if (XmlNameIs(name, u"R")) {
      PointAttr(e, name, item.r);
    } else if (XmlNameIs(name, u"W")) {
      item.w = KwXmlGetAttrDouble(a);
    } else if (XmlNameIs(name, u"CoordType")) {
      item.head.Mark = static_cast<uint8_t>(KwXmlGetAttrInt(a));
    }
  }
  ForEachChild(e, [&](const COXParserElement* c) {
    const KwString text = KwXmlGetText(c);
    if (XmlNameIs(c->GetName(), u"AP") && kind == kVltKindArc) {
      std::vector<double> v;
      AppendDoubles(text, v);
      for (size_t k = 0; k + 2 < v.size(); k += 3) item.points.push_back({v[k], v[k + 1], v[k + 2]});
    } else if (XmlNameIs(c->GetName(), u"PBA") && kind == kVltKindPol) {
      AppendInts(text, item.list1);
    } else if (XmlNameIs(c->GetName(), u"PCH") && kind == kVltKindPol) {
      AppendInts(text, item.list2);
    }
  });
  if (id < 0 || (id == 0 && kind != kVltKindPol)) {
    KwSetLastError(kKwErrBadFormat, u"layer XML: an item id below 1 is refused");
    return 1;
  }
  const int32_t seen = ++m_xmlState->seen[kind];
  if (id <= count + 1 || id <= seen) {
    m_xmlState->parked[kind].erase(id);  // the later element wins
    PlaceXmlItem(kind, id, item);
    return 1;
  }
  // Ahead of the elements read so far: placed at the end, when the count bears it out.
  m_xmlState->parked[kind][id] = std::move(item);
  return 1;
}

int32_t VltLayer::ReadXmlElement(const COXParserElement* e, VltBaseParser* parser) {
  if (!e || e->GetType() != kOxElement || e->GetName().empty()) return 0;
  const KwString& name = e->GetName();
  if (XmlNameIs(name, u"VltLayer")) {
    XmlEndObject(parser);
    return 1;
  }
  if (parser && parser->IsInElement(u"VltLayer", 1)) {
    if (XmlNameIs(name, u"Title")) {
      VltBase::SetName(KwXmlGetText(e).c_str());
      return 1;
    }
    if (XmlNameIs(name, u"Status")) {
      SetStatus(KwXmlGetTextInt(e));
      return 1;
    }
    if (XmlNameIs(name, u"FilePath")) {
      // A link: the project reads the file when its document ends.
      SetPathName(KwXmlGetText(e));
      SetLinkMode(kLinkNotLoaded);
      return 1;
    }
    if (XmlNameIs(name, u"VltKeyList")) {
      ReadKeyListXml(e);
      return 1;
    }
    if (XmlNameIs(name, u"Memo")) {
      KwString memo;
      KwXmlGetTextMultiline(e, memo);
      SetMemo(memo);
      return 1;
    }
    if (XmlNameIs(name, u"CoordInfo")) {
      CoordInfo::ReadXml(e);
      Recalc();
      return 1;
    }
    if (XmlNameIs(name, u"Flags")) {
      static const struct {
        const char16_t* name;
        int32_t VltLayer::*field;
      } kFlags[] = {{u"PolType", &VltLayer::PolType},           {u"PolCPosType", &VltLayer::PolCPosType},
                    {u"PolFillLevel", &VltLayer::PolFillLevel}, {u"NoTextAlign", &VltLayer::NoTextAlign},
                    {u"NoAttrInq", &VltLayer::NoAttrInq},       {u"TextInScreen", &VltLayer::TextInScreen},
                    {u"NoQDisp", &VltLayer::NoQDisp},           {u"NoQDispBk", &VltLayer::NoQDispBk}};
      for (const auto& f : kFlags)
        if (const COXAttribute* a = Attr(e, f.name)) this->*f.field = KwXmlGetAttrInt(a);
      return 1;
    }
    if (XmlNameIs(name, u"LayerImage")) {
      ForEachChild(e, [&](const COXParserElement* c) {
        LayerBkImage& b = m_bkImage;
        if (XmlNameIs(c->GetName(), u"Flags")) {
          if (Attr(c, u"Disp")) b.Disp = static_cast<uint8_t>(AttrInt(c, u"Disp"));
          if (Attr(c, u"Level")) b.Level = static_cast<uint8_t>(AttrInt(c, u"Level"));
          if (Attr(c, u"Preview")) b.Preview = static_cast<uint8_t>(AttrInt(c, u"Preview"));
          if (const COXAttribute* a = Attr(c, u"Color")) {
            std::vector<int32_t> rgb;
            AppendInts(KwXmlGetAttr(a), rgb);
            rgb.resize(std::max<size_t>(rgb.size(), 3), 0);
            if (rgb.size() >= 2) b.Color = COLORREF((rgb[0] & 0xFF) | ((rgb[1] & 0xFF) << 8) | ((rgb[2] & 0xFF) << 16));
          }
        } else if (XmlNameIs(c->GetName(), u"Alpha")) {
          b.Alpha = KwXmlGetTextInt(c);
          b.AlphaFlag = 1;
        } else if (XmlNameIs(c->GetName(), u"ColorTP")) {
          std::vector<int32_t> rgb;
          AppendInts(KwXmlGetText(c), rgb);
          if (rgb.size() >= 2) {
            rgb.resize(3, 0);
            b.TransparentColor = COLORREF((rgb[0] & 0xFF) | ((rgb[1] & 0xFF) << 8) | ((rgb[2] & 0xFF) << 16));
            b.TransparentFlag = 1;
          }
        } else if (XmlNameIs(c->GetName(), u"ImagePath")) {
          b.ImagePath = KwXmlGetText(c);
        }
      });
      return 1;
    }
    static const struct {
      const char16_t* name;
      int32_t index;
    } kRenders[] = {{u"ArcRender", kVltIndexArc},
                    {u"NodeRender", kVltIndexNode},
                    {u"PolRender", kVltIndexPol},
                    {u"PntRender", kVltIndexPnt}};
    for (const auto& r : kRenders)
      if (XmlNameIs(name, r.name)) {
        m_renderNames[size_t(r.index)] = KwXmlGetText(e);
        return 1;
      }
    if (XmlNameIs(name, u"ScaleDispControl")) {
      VltBaseParser::ReadScaleDispControl(e, m_scaleDisp);
      return 1;
    }
  }
  if (XmlNameIs(name, u"LayerDisp")) {
    VltBaseParser::ReadLayerDisp(e, m_disp.data());
    return 1;
  }
  if (const int32_t kind = ItemKindOf(name)) return ReadXmlItem(e, kind);
  if (XmlNameIs(name, u"Union")) {
    int32_t memberKind = 0;
    std::vector<int32_t> members;
    ForEachChild(e, [&](const COXParserElement* c) {
      if (!XmlNameIs(c->GetName(), u"UnionMember")) return;
      if (const COXAttribute* a = Attr(c, u"Type")) {
        const KwString type = KwXmlGetAttr(a);
        if (XmlNameIs(type, u"ARC")) memberKind = kVltKindArc;
        if (XmlNameIs(type, u"NODE")) memberKind = kVltKindNode;
        if (XmlNameIs(type, u"POL")) memberKind = kVltKindPol;
        if (XmlNameIs(type, u"PNT")) memberKind = kVltKindPnt;
      }
      if (memberKind) AppendInts(KwXmlGetText(c), members);
    });
    if (memberKind == 0 || members.empty()) return 1;
    KwIntArray array;
    for (int32_t m : members) array.Add(m);
    const int32_t id = AddUnionFromArray(memberKind, array, 0);
    if (id > 0)
      if (VltUnion* u = GetUnion(memberKind, id, true)) {
        const COXAttribute* tm = Attr(e, u"TM");
        u->TM = tm ? static_cast<uint32_t>(KwParseDateTime(KwXmlGetAttr(tm).c_str())) : VltItemTimeNow();
        u->Flags = Attr(e, u"Flag") ? KwHexToInt(KwXmlGetAttr(Attr(e, u"Flag")).c_str()) : 0;
        u->Pilot = AttrInt(e, u"Pilot");
      }
    return 1;
  }
  return 0;
}

void VltLayer::XmlBeginChild(const COXParserElement* e, VltBaseParser* parser) {
  if (!e || !parser) return;
  if (const int32_t kind = DbKindOf(e->GetName())) {
    // The table takes its records as the file holds them; the layer matches them to its
    // items when it ends (its items may not all be placed yet).
    if (VltDb* db = GetDb(kind)) {
      db->SetLayerLink(nullptr, 0);
      parser->PushTarget(db);
    }
    return;
  }
  if (XmlNameIs(e->GetName(), u"VltImage") && parser->IsInElement(u"LayerImage", 2)) {
    std::unique_ptr<VltLayerImage> image = VltLayerCreateImage();
    if (VltBase* object = image->GetXmlObject()) {
      m_image = std::move(image);
      m_bkImage.ImageMode = 1;
      parser->PushTarget(object);
    }
  }
}

void VltLayer::XmlEndChild(const COXParserElement* e, VltBaseParser*) {
  if (!e) return;
  if (const int32_t kind = DbKindOf(e->GetName()))
    if (VltDb* db = GetDb(kind)) {
      db->SetLayerLink(this, kind);
      db->SetModified(0);
    }
}

namespace {

// Ids of one kind as the file numbered them, ascending, and the dense ids they get.
struct XmlRenumbering {
  std::vector<int32_t> from;  // sorted file ids; from[k] becomes k + 1
  int32_t Map(int32_t id) const {
    const auto it = std::lower_bound(from.begin(), from.end(), id);
    return it != from.end() && *it == id ? int32_t(it - from.begin()) + 1 : 0;
  }
  int32_t MapSigned(int32_t id) const {
    if (id == INT32_MIN) return 0;
    return id < 0 ? -Map(-id) : Map(id);
  }
};

template <class T>
void MoveDown(VltItemStore<T>& s, const XmlRenumbering& r) {
  int32_t top = 0;
  for (int32_t id = 1; id <= s.Count; ++id) {
    if (!s.Items[id].IsLive()) continue;
    const int32_t to = r.Map(id);  // never above id: the ids below it are at most id - 1
    if (to != id) {
      s.Items[to] = s.Items[id];
      s.Items[id] = T{};
    }
    top = to;
  }
  for (int32_t id = top + 1; id <= s.Count; ++id) s.Items[id] = T{};
  s.Count = top;
}

}  // namespace

// Places the items whose ids ran ahead of the elements read. An id is kept as the file has
// it while the slots it needs stay within twice the elements of its kind (plus a margin):
// deleted items leave gaps, and a file may not make the layer allocate slots it does not
// bear out. Beyond that the kind is numbered afresh 1, 2, ... in the file's order, and
// every reference to it and its table's records move with it: no item is lost whatever
// the numbering.
void VltLayer::PlaceParkedXmlItems() {
  std::map<int32_t, XmlRenumbering> renumbered;
  for (auto& parkedKind : m_xmlState->parked) {
    // Named without a structured binding: lambdas below take them by reference.
    const int32_t kind = parkedKind.first;
    auto& items = parkedKind.second;
    if (items.empty()) continue;
    const int64_t seen = m_xmlState->seen[kind];
    const int64_t highest = items.rbegin()->first;
    if (highest <= 2 * seen + 1024) {
      for (auto& [id, item] : items) PlaceXmlItem(kind, id, item);
      continue;
    }
    XmlRenumbering& r = renumbered[kind];
    auto renumber = [&](auto& store) {
      for (int32_t id = 1; id <= store.Count; ++id)
        if (store.Items[id].IsLive()) r.from.push_back(id);
      for (auto& [id, item] : items) r.from.push_back(id);
      std::sort(r.from.begin(), r.from.end());
      MoveDown(store, r);
    };
    switch (kind) {
      case kVltKindNode: renumber(m_nodes); break;
      case kVltKindArc: renumber(m_arcs); break;
      case kVltKindPol: renumber(m_pols); break;
      case kVltKindPnt: renumber(m_pnts); break;
      default: renumber(m_nrmPnts); break;
    }
    for (auto& [id, item] : items) PlaceXmlItem(kind, r.Map(id), item);
  }
  // Every item is in place: references to a renumbered kind, and the records of its table,
  // follow their items.
  auto remapList = [](int32_t* list, int32_t count, auto map) {
    for (int32_t j = 0; j < count; ++j) list[j] = map(list[j]);
  };
  for (const auto& renumberedKind : renumbered) {
    const int32_t kind = renumberedKind.first;
    const XmlRenumbering& r = renumberedKind.second;
    if (kind == kVltKindArc) {
      for (int32_t i = 1; i <= m_nodes.Count; ++i)
        if (VltNode& n = m_nodes.Items[i]; n.IsLive())
          remapList(n.Arcs, n.ArcCount, [&r](int32_t a) { return r.MapSigned(a); });
      for (int32_t i = 1; i <= m_pols.Count; ++i)
        if (VltPol& p = m_pols.Items[i]; p.IsLive())
          remapList(p.PBA, p.PBACount, [&r](int32_t a) { return r.MapSigned(a); });
    } else if (kind == kVltKindNode) {
      for (int32_t i = 1; i <= m_arcs.Count; ++i)
        if (VltArc& a = m_arcs.Items[i]; a.IsLive()) {
          a.N1 = r.Map(a.N1);
          a.N2 = r.Map(a.N2);
        }
    } else if (kind == kVltKindPol) {
      for (int32_t i = 1; i <= m_arcs.Count; ++i)
        if (VltArc& a = m_arcs.Items[i]; a.IsLive()) {
          a.RA = r.Map(a.RA);
          a.LA = r.Map(a.LA);
        }
      for (int32_t i = 0; i <= m_pols.Count && m_pols.Items; ++i)
        if (VltPol& p = m_pols.Items[i]; i == 0 || p.IsLive()) {
          if (i > 0) p.PAR = r.Map(p.PAR);
          remapList(p.PCH, p.PCHCount, [&r](int32_t c) { return r.Map(c); });
        }
    }
    if (kind < 1 || kind > 4) continue;
    VltItemStore<VltUnion>& s = m_unions[size_t(VltItemTypeToIndex(kind))];
    for (int32_t i = 1; i <= s.Count; ++i)
      if (VltUnion& u = s.Items[i]; u.IsLive())
        remapList(u.Members, u.MemberCount, [&r](int32_t m) { return r.Map(m); });
    // The table's records are by file id: a record moves to its item's new id, and a
    // record no item has goes. A record's new place is the number of kept records up to
    // it, the same count that numbers the items.
    if (VltDb* db = GetDb(kind); db && db->GetRecordCount() > 0) {
      std::vector<uint8_t> keep(size_t(db->GetRecordCount()) + 1, 0);
      for (int32_t id : r.from)
        if (id <= db->GetRecordCount()) keep[size_t(id)] = 1;
      db->CompactRecords(keep.data(), db->GetRecordCount());
    }
  }
}

void VltLayer::XmlEndObject(VltBaseParser*) {
  if (m_xmlState) {
    PlaceParkedXmlItems();
    m_xmlState.reset();
  }
  UpdateBounds();
  // Each item has a record; records for items the file gave none are added within a
  // limit, so that a small file of many fields and many items cannot take all memory.
  uint64_t fillBudget = KwGetSizeLimit(kKwLimitTableFillKey, kKwLimitTableFillDefault);
  for (int32_t index = 0; index < kVltKindCount; ++index) {
    const int32_t kind = VltIndexToItemType(index);
    VltDb* db = GetDb(kind);
    if (!db) continue;
    db->SetLayerLink(this, kind);
    db->SetModified(0);
    if (kind == kVltKindMeshCell) continue;
    const int32_t items = GetItemCount(kind, true);
    const int32_t missing = std::max(0, items - db->GetRecordCount());
    const uint64_t fill = uint64_t(missing) * uint64_t(db->RowBytes());
    if (fill > fillBudget) {
      KwSetLastError(kKwErrTooLarge,
                     u"layer XML: the records missing for the items would take more memory than the limit "
                     u"\"TableFillMaxMB\" allows");
      continue;
    }
    fillBudget -= fill;
    db->SetRecordCount(items);
  }
  m_droppedRefs = DropDanglingRefs();
  for (int run = 0; run < 5; ++run) {
    ArcCheckStats stats{};
    CheckArcs(-1, &stats, nullptr);
    if (stats.NodeRefErrors + stats.ArcEndErrors + stats.ArcsDeleted + stats.PointsRemoved + stats.PolsDeleted == 0)
      break;
  }
  // An item the checks left deleted keeps no list (the layer frees the lists of live items
  // only).
  for (int32_t i = 1; i <= m_nodes.Count; ++i)
    if (VltNode& n = m_nodes.Items[i]; !n.IsLive() && n.Arcs) {
      FreeBlock(n.Arcs);
      n.Arcs = nullptr;
      n.ArcCount = 0;
    }
  for (int32_t i = 1; i <= m_arcs.Count; ++i)
    if (VltArc& a = m_arcs.Items[i]; !a.IsLive() && a.Points) {
      FreeBlock(a.Points);
      a.Points = nullptr;
      a.PointCount = 0;
    }
  for (int32_t i = 1; i <= m_pols.Count; ++i)
    if (VltPol& p = m_pols.Items[i]; !p.IsLive() && (p.PBA || p.PCH)) {
      FreeBlock(p.PBA);
      FreeBlock(p.PCH);
      p.PBA = p.PCH = nullptr;
      p.PBACount = p.PCHCount = 0;
    }
  SetModified(0);
}

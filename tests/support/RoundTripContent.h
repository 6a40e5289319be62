#pragma once
// What a saved layer or table must bring back, as text: every live item in id order with
// its flags, time stamp, positions and references (by its rank among the live items of
// its kind, so that a form that numbers items afresh compares equal), union members, and
// every stored attribute value. Used by the round-trip tests and fuzz targets.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/KwFile.h"
#include "model/base/VltXmlWrite.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbField.h"
#include "model/db/VltDbFile.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "platform/KwString.h"
#include "xml/KwXmlWrite.h"

namespace trh_roundtrip {

struct ContentOptions {
  // Positions as the XML form stores them: rounded to the layer's integer grid.
  bool grid = false;
  // Time stamps compared (the XML form keeps them to the second, as the binary form).
  bool times = true;
  // What the XML form carries, and only that: texts without the characters no XML
  // document can hold (controls other than TAB, LF and CR, U+FFFE, U+FFFF, unpaired
  // surrogates); no values of protected fields (the plain form leaves them out by design);
  // no chart definitions of fields (the form has none); rank bounds to the 15 significant
  // digits the form writes.
  bool xmlText = false;
};

inline KwString XmlCarried(KwStringView text) {
  KwString out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      out += c;
      out += text[++i];
    } else if ((c >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r') && c != 0xFFFE && c != 0xFFFF &&
               (c < 0xD800 || c > 0xDFFF)) {
      out += c;
    }
  }
  return out;
}

inline std::string Utf8(KwStringView s) { return KwUtf16ToUtf8(s); }

inline std::string Num(double v) {
  if (std::isnan(v)) return "nan";
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", v);
  return buffer;
}

template <class T>
std::vector<int32_t> Ranks(const VltItemStore<T>& s) {
  std::vector<int32_t> rank(size_t(std::max(s.Count, 0)) + 1, 0);
  int32_t n = 0;
  for (int32_t id = 1; id <= s.Count; ++id)
    if (s.Items[id].IsLive()) rank[size_t(id)] = ++n;
  return rank;
}

inline int32_t RankOf(const std::vector<int32_t>& rank, int32_t id) {
  return id >= 1 && size_t(id) < rank.size() ? rank[size_t(id)] : (id == 0 ? 0 : -999999);
}

inline int32_t SignedRankOf(const std::vector<int32_t>& rank, int32_t id) {
  if (id == INT32_MIN) return -999999;
  return id < 0 ? -RankOf(rank, -id) : RankOf(rank, id);
}

// The object's XML form as a document, and a document read into an object.
inline std::string XmlText(VltBase& object) {
  KwMemFile out;
  VltXmlWrite writer;
  writer.SetEncoding(2);
  writer.SetFile(&out);
  writer.WriteDeclaration();
  object.WriteXmlElement(writer, 0, nullptr);
  std::string text(size_t(out.GetLength()), '\0');
  out.SeekToBegin();
  if (!text.empty()) out.Read(text.data(), static_cast<uint32_t>(text.size()));
  return text;
}

inline bool ReadXmlText(VltBase& object, const std::string& text) {
  KwMemFile file;
  file.Write(text.data(), static_cast<uint32_t>(text.size()));
  file.SeekToBegin();
  return object.ReadXmlFileStream(file, static_cast<int64_t>(text.size()), nullptr, nullptr);
}

// The first line where two contents differ, both ways, for failure messages.
inline std::string FirstDifference(const std::string& a, const std::string& b) {
  size_t i = 0, line = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) {
    if (a[i] == '\n') line = i + 1;
    ++i;
  }
  if (i == a.size() && i == b.size()) return "same";
  auto lineAt = [line](const std::string& s) {
    const size_t end = s.find('\n', line);
    return s.substr(line, end == std::string::npos ? std::string::npos : end - line);
  };
  return "first difference:\n  " + lineAt(a) + "\n  " + lineAt(b);
}

// Ends a fuzz run with both contents when a round trip lost something.
inline void Require(bool ok, const char* what, const std::string& before = {}, const std::string& after = {}) {
  if (ok) return;
  std::fprintf(stderr, "round trip lost content: %s\n%s\n--- before\n%s\n--- after\n%s\n", what,
               FirstDifference(before, after).c_str(), before.c_str(), after.c_str());
  std::abort();
}

// Every stored setting of a field (the run-time indexes its table resolves left out).
inline std::string FieldContent(const VltDbField& f, const ContentOptions& o = {}) {
  auto text = [&o](KwStringView t) { return "[" + Utf8(o.xmlText ? XmlCarried(t) : KwString(t)) + "]"; };
  auto num = [](auto v) { return std::to_string(v); };
  std::string out = " field " + text(f.Name) + " type " + num(f.Type) + " head " + text(f.Head) + num(f.HeadHide) +
                    " tail " + text(f.Tail) + num(f.TailHide);
  for (int32_t v : {f.Align, f.Flags, f.ModeEx, f.CharSize, f.ExtraInt1, f.FieldSize, f.Disp1, f.Disp2, f.CalcKind,
                    f.CalcTrigger, f.BlankChar, f.ExtraInt2, int32_t(f.BackColorSet ? f.BackColor & 0xFFFFFF : 0)})
    out += " " + num(v);
  out += "\n  bytes";
  for (uint8_t v : {f.DateTimeType, f.DateTimeTypeEx, f.DispKeyF, f.DispKeyB, f.RenderKey, f.RenderSubKey, f.AttachKey,
                    f.SearchKey, f.Lock, f.Qdisp, f.ZeroNul, f.AutoNumber, f.ShowEmpty, f.Html, f.CmykMode,
                    f.ShowLinkKey, f.ImeMode, f.Private, f.BlankMode, f.ExtraByte, f.BackColorSet, f.MarkWhite,
                    f.StoreFlags})
    out += " " + num(v);
  for (uint8_t v : f.Hide) out += " h" + num(v);
  for (uint8_t v : f.AccessLevels) out += " a" + num(v);
  out += " bool " + text(f.TrueText) + text(f.FalseText) + " free " + text(f.FreeText) + " option " +
         text(f.OptionText) + "\n";
  if (f.DbLink.Status != 0)
    out += "  link " + num(f.DbLink.Status) + " " + num(f.DbLink.Mode) + text(f.DbLink.RefField) +
           text(f.DbLink.DbName) + text(f.DbLink.KeyField) + text(f.DbLink.MapField) + "\n";
  for (const VltLinkKeyPair& k : f.LinkKeys)
    if (const std::string names = text(k.ThisField) + text(k.LinkedField); k.InUse || names != "[][]")
      out += "  key " + num(k.InUse) + names + "\n";
  if (!f.GetCalcExpr().empty()) out += "  calc " + text(f.GetCalcExpr()) + "\n";
  if (f.Rank && !f.Rank->Entries.empty()) {
    auto bound = [&o](double v) { return o.xmlText ? Utf8(FormatXmlDouble(v)) : Num(v); };
    out += "  rank " + text(f.Rank->Ref);
    for (const RankDef& r : f.Rank->Entries)
      out += " " + num(r.Rank) + "/" + num(r.Flags) + "/" + bound(r.Range0) + "/" + bound(r.Range1);
    out += "\n";
  }
  for (const VltEnumEntry& e : f.Enum) out += "  enum " + num(e.Value) + text(e.Text) + "\n";
  if (!o.xmlText && !f.GetChartBlock().empty()) out += "  chart " + num(f.GetChartBlock().size()) + "\n";
  if (const VltNoteDef* note = f.GetNoteDef()) {
    KwMemFile bytes;
    note->Write(bytes);
    uint64_t hash = 14695981039346656037ull;  // FNV-1a of the record
    for (uint64_t i = 0; i < bytes.GetLength(); ++i) hash = (hash ^ bytes.GetBuffer()[i]) * 1099511628211ull;
    out += "  note " + num(hash) + "\n";
  }
  return out;
}

inline std::string TableContent(VltDb& db, const std::vector<int32_t>* liveRows = nullptr,
                                const ContentOptions& o = {}) {
  auto text = [&o](KwStringView t) { return Utf8(o.xmlText ? XmlCarried(t) : KwString(t)); };
  std::string out = "table " + text(db.GetName()) + " fields " + std::to_string(db.GetFieldCount()) + "\n";
  for (int32_t f = 0; f < db.GetFieldCount(); ++f) out += FieldContent(*db.GetField(f), o);
  std::vector<int32_t> rows;
  if (liveRows) {
    rows = *liveRows;
  } else {
    for (int32_t r = 1; r <= db.GetRecordCount(); ++r) rows.push_back(r);
    out += " records " + std::to_string(db.GetRecordCount()) + "\n";
  }
  KwString value;
  for (size_t k = 0; k < rows.size(); ++k) {
    std::string line;
    for (int32_t f = 0; f < db.GetFieldCount(); ++f) {
      if (db.IsVirtualField(f) || (o.xmlText && VltDbIsProtected(*db.GetField(f)))) continue;
      value.clear();
      db.GetValueText(f, rows[k], value, 16384, false);
      if (!value.empty()) line += " " + std::to_string(f) + "=" + text(value);
    }
    if (!line.empty()) out += " rec " + std::to_string(k + 1) + line + "\n";
  }
  return out;
}

inline std::string LayerContent(VltLayer& layer, const ContentOptions& o = {}) {
  auto pos = [&](const _FPOINT& p) {
    if (!o.grid) return Num(p.x) + "," + Num(p.y) + "," + Num(p.z);
    _FPOINT g;
    layer.NativeToGrid(p, g);
    return Num(std::round(g.x)) + "," + Num(std::round(g.y)) + "," + Num(std::round(g.z));
  };
  auto head = [&](const VltItemHead& h) {
    return " flags " + std::to_string(h.Flags) + (o.times ? " tm " + std::to_string(h.TM) : std::string());
  };
  const auto nodes = Ranks(layer.Nodes()), arcs = Ranks(layer.Arcs()), pols = Ranks(layer.Pols()),
             pnts = Ranks(layer.Pnts()), nrm = Ranks(layer.NrmPnts());
  auto text = [&o](KwStringView t) { return Utf8(o.xmlText ? XmlCarried(t) : KwString(t)); };
  std::string out = "layer " + text(layer.GetName()) + " poltype " + std::to_string(layer.PolType) + "\n";
  for (int32_t i = 1; i <= layer.Nodes().Count; ++i) {
    const VltNode& n = layer.Nodes().Items[i];
    if (!n.IsLive()) continue;
    out += "node " + std::to_string(nodes[size_t(i)]) + head(n) + " at " + pos(n.Pos) + " arcs";
    for (int32_t j = 0; j < n.ArcCount; ++j) out += " " + std::to_string(SignedRankOf(arcs, n.Arcs[j]));
    out += "\n";
  }
  for (int32_t i = 1; i <= layer.Arcs().Count; ++i) {
    const VltArc& a = layer.Arcs().Items[i];
    if (!a.IsLive()) continue;
    out += "arc " + std::to_string(arcs[size_t(i)]) + head(a) + " n " + std::to_string(RankOf(nodes, a.N1)) + "," +
           std::to_string(RankOf(nodes, a.N2)) + " p " + std::to_string(RankOf(pols, a.RA)) + "," +
           std::to_string(RankOf(pols, a.LA)) + " label " + pos(a.Label) + " points";
    for (int32_t j = 0; j < a.PointCount; ++j) out += " " + pos(a.Points[j]);
    out += "\n";
  }
  // The root is there as soon as the store is, with or without polygons: only a layer with
  // polygons has one worth comparing.
  for (int32_t i = 0; i <= layer.Pols().Count && layer.Pols().Count > 0 && layer.Pols().Items; ++i) {
    const VltPol& p = layer.Pols().Items[i];
    if (i > 0 && !p.IsLive()) continue;
    out += "pol " + std::to_string(i ? pols[size_t(i)] : 0);
    if (i > 0) out += head(p) + " par " + std::to_string(RankOf(pols, p.PAR)) + " label " + pos(p.Label);
    out += " pba";
    for (int32_t j = 0; j < p.PBACount; ++j) out += " " + std::to_string(SignedRankOf(arcs, p.PBA[j]));
    out += " pch";
    for (int32_t j = 0; j < p.PCHCount; ++j) out += " " + std::to_string(RankOf(pols, p.PCH[j]));
    out += "\n";
  }
  for (int32_t i = 1; i <= layer.Pnts().Count; ++i) {
    const VltPnt& p = layer.Pnts().Items[i];
    if (p.IsLive()) out += "pnt " + std::to_string(pnts[size_t(i)]) + head(p) + " at " + pos(p.Pos) + "\n";
  }
  for (int32_t i = 1; i <= layer.NrmPnts().Count; ++i) {
    const VltNrmPnt& p = layer.NrmPnts().Items[i];
    if (p.IsLive())
      out += "nrm " + std::to_string(nrm[size_t(i)]) + head(p) + " at " + pos(p.P) + " r " + Num(p.R.x) + "," +
             Num(p.R.y) + "," + Num(p.R.z) + " w " + Num(p.W) + " mark " + std::to_string(p.Mark) + "\n";
  }
  const std::vector<int32_t>* memberRanks[4] = {&arcs, &nodes, &pols, &pnts};
  for (int32_t kind = 1; kind <= 4; ++kind) {
    const VltItemStore<VltUnion>* s = layer.Unions(kind);
    for (int32_t i = 1; s && i <= s->Count; ++i) {
      const VltUnion& u = s->Items[i];
      if (!u.IsLive() || u.MemberCount <= 0) continue;
      out += "union " + std::to_string(kind) + head(u) + " pilot " + std::to_string(u.Pilot) + " members";
      for (int32_t j = 0; j < u.MemberCount; ++j)
        out += " " + std::to_string(RankOf(*memberRanks[kind - 1], u.Members[j]));
      out += "\n";
    }
  }
  for (int32_t kind = 1; kind <= 4; ++kind) {
    VltDb* db = layer.GetDb(kind);
    if (!db) continue;
    std::vector<int32_t> live;
    layer.ListLiveIdsVec(kind, live);
    std::vector<int32_t> rows;
    for (int32_t id : live)
      if (id <= db->GetRecordCount()) rows.push_back(id);
    out += "kind " + std::to_string(kind) + " " + TableContent(*db, &rows, o);
  }
  for (int32_t kind = 1; kind <= 4; ++kind)
    if (const KwString* name = layer.GetRenderName(kind))
      out += "render " + std::to_string(kind) + " " + Utf8(*name) + "\n";
  return out;
}

inline std::string KeysContent(const VltBase& object, const ContentOptions& o = {}) {
  std::string out;
  const VltKeyPairArray& pairs = object.GetKeyList().GetPairs();
  for (intptr_t i = 0; i < pairs.GetSize(); ++i)
    if (!pairs[i].key.starts_with(u"@"))
      out += " " + Utf8(o.xmlText ? XmlCarried(pairs[i].key) : pairs[i].key) + "=" +
             Utf8(o.xmlText ? XmlCarried(pairs[i].value) : pairs[i].value);
  return out;
}

// A project: its keys, its layers (a link by its path, an embedded or loaded layer by its
// content) and its tables.
inline std::string ProjectContent(VltMgr& project, const ContentOptions& o = {}) {
  auto text = [&o](KwStringView t) { return Utf8(o.xmlText ? XmlCarried(t) : KwString(t)); };
  std::string out = "project " + text(project.GetName()) + " keys" + KeysContent(project, o) + "\n";
  for (VltLayer* layer : project.CollectLayers()) {
    if (!layer) continue;
    out += "layer keys" + KeysContent(*layer, o);
    if (!layer->GetPathName().empty()) out += " linked " + text(layer->GetPathName());
    out += "\n";
    if (layer->GetLinkMode() != VltBase::kLinkNotLoaded) out += LayerContent(*layer, o);
  }
  for (int32_t i = 0; i < project.GetDbCount(); ++i) {
    VltDb* db = project.GetDbBy(i, true);
    if (!db) continue;
    out += "db";
    if (!db->GetPathName().empty()) out += " linked " + text(db->GetPathName());
    out += "\n";
    if (db->GetLinkMode() != VltBase::kLinkNotLoaded) out += TableContent(*db, nullptr, o);
  }
  return out;
}

}  // namespace trh_roundtrip

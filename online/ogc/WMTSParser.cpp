#include "online/ogc/WMTSParser.h"

#include "foundation/KwNumFormat.h"
#include "online/ogc/OgcCommon.h"

namespace {

bool Is(const WmtsNode& n, KwStringView name) { return KwAsciiEqualNoCase(n.LocalName(), name); }

// Numbers of a corner text, split at the given separators, in order.
std::vector<double> Numbers(const KwString& text, KwStringView separators) {
  std::vector<double> out;
  size_t i = 0;
  while (i < text.size()) {
    const size_t start = text.find_first_not_of(separators, i);
    if (start == KwString::npos) break;
    size_t end = text.find_first_of(separators, start);
    if (end == KwString::npos) end = text.size();
    out.push_back(KwWtof(KwStringView(text).substr(start, end - start)));
    i = end;
  }
  return out;
}

constexpr char16_t kCornerSeparators[] = u" ,\t\r\n";
constexpr char16_t kTopLeftSeparators[] = u" ,\r\n";

void ReadCorner(const KwString& text, double& x, double& y) {
  const std::vector<double> v = Numbers(text, kCornerSeparators);
  x = v.size() > 0 ? v[0] : 0;
  y = v.size() > 1 ? v[1] : 0;
}

// The href of an Operation: the first child not named Get is searched in turn and decides;
// a Get child gives its xlink:href when it has one.
KwString FindHref(const WmtsNode& e) {
  for (const auto& c : e.children) {
    if (!Is(*c, u"Get")) return FindHref(*c);
    for (const auto& [name, value] : c->attributes)
      if (KwAsciiEqualNoCase(name, u"xlink:href")) return value;
  }
  return {};
}

enum : uint32_t {
  kLayerTitle = 0x1,
  kLayerLower = 0x2,
  kLayerUpper = 0x4,
  kLayerFormat = 0x8,
  kLayerLink = 0x10,
  kLayerId = 0x20,
  kLayerStyle = 0x40,
  kLayerWgsLower = 0x2000,
  kLayerWgsUpper = 0x4000,
};

void ReadLimits(const WmtsNode& e, WmtsLayer& layer) {
  WmtsTileLimits l;
  for (const auto& c : e.children) {
    if (Is(*c, u"TileMatrix")) l.tileMatrix = c->text;
    else if (Is(*c, u"MinTileRow")) l.minRow = KwWtol(c->text);
    else if (Is(*c, u"MaxTileRow")) l.maxRow = KwWtol(c->text);
    else if (Is(*c, u"MinTileCol")) l.minCol = KwWtol(c->text);
    else if (Is(*c, u"MaxTileCol")) l.maxCol = KwWtol(c->text);
  }
  if (!l.tileMatrix.empty()) layer.limits.emplace(l.tileMatrix, l);  // the first one stays
}

void ReadLayer(const WmtsNode& parent, WmtsLayer& layer, uint32_t& flags) {
  for (const auto& c : parent.children) {
    const WmtsNode& e = *c;
    if (Is(e, u"Title")) {
      if (!(flags & kLayerTitle)) layer.title = e.text, flags |= kLayerTitle;
    } else if (Is(e, u"Identifier")) {
      if (Is(parent, u"Style")) layer.style = e.text, flags |= kLayerStyle;
      else layer.identifier = e.text, flags |= kLayerId;
    } else if (Is(e, u"LowerCorner") || Is(e, u"UpperCorner")) {
      const bool lower = Is(e, u"LowerCorner");
      if (Is(parent, u"BoundingBox")) {
        if (lower) ReadCorner(e.text, layer.box.minx, layer.box.miny);
        else ReadCorner(e.text, layer.box.maxx, layer.box.maxy);
        flags |= lower ? kLayerLower : kLayerUpper;
      } else if (Is(parent, u"WGS84BoundingBox")) {
        if (lower) ReadCorner(e.text, layer.wgs84Box.minx, layer.wgs84Box.miny);
        else ReadCorner(e.text, layer.wgs84Box.maxx, layer.wgs84Box.maxy);
        flags |= lower ? kLayerWgsLower : kLayerWgsUpper;
      }
    } else if (Is(e, u"Format")) {
      layer.formats.push_back(e.text), flags |= kLayerFormat;
    } else if (Is(e, u"TileMatrixSet")) {
      layer.tileMatrixSets.push_back(e.text), flags |= kLayerLink;
    } else if (Is(e, u"TileMatrixLimits")) {
      ReadLimits(e, layer);
    } else if (Is(e, u"ResourceURL")) {
      for (const auto& [name, value] : e.attributes)
        if (name == u"template") layer.resourceTemplate = value;
    } else {
      ReadLayer(e, layer, flags);
    }
  }
}

void ReadMatrix(const WmtsNode& e, WmtsTileMatrix& m) {
  for (const auto& c : e.children) {
    if (Is(*c, u"TileWidth")) m.tileWidth = KwWtol(c->text);
    else if (Is(*c, u"TileHeight")) m.tileHeight = KwWtol(c->text);
    else if (Is(*c, u"MatrixWidth")) m.matrixWidth = KwWtol(c->text);
    else if (Is(*c, u"MatrixHeight")) m.matrixHeight = KwWtol(c->text);
    else if (Is(*c, u"Identifier")) m.identifier = c->text;
    else if (Is(*c, u"ScaleDenominator")) m.scaleDenominator = KwWtof(c->text);
    else if (Is(*c, u"TopLeftCorner")) {
      const std::vector<double> v = Numbers(c->text, kTopLeftSeparators);
      if (v.size() != 2) continue;
      double x = v[0], y = v[1];
      // A latitude-first corner, or a northing-first Web Mercator one, is turned round.
      if ((y >= -180 && y <= 180 && x >= -90 && x <= 90) || (x > 20037508 && y < -20037508)) std::swap(x, y);
      m.topLeft.x = x, m.topLeft.y = y;
    }
  }
}

enum : uint32_t { kSetId = 0x1, kSetLower = 0x2, kSetUpper = 0x4, kSetCrs = 0x8, kSetMatrix = 0x10 };

void ReadTileSet(const WmtsNode& parent, WmtsTileMatrixSet& set, uint32_t& flags) {
  for (const auto& c : parent.children) {
    const WmtsNode& e = *c;
    if (Is(e, u"Identifier")) set.identifier = e.text, flags |= kSetId;
    else if (Is(e, u"LowerCorner")) ReadCorner(e.text, set.box.minx, set.box.miny), flags |= kSetLower;
    else if (Is(e, u"UpperCorner")) ReadCorner(e.text, set.box.maxx, set.box.maxy), flags |= kSetUpper;
    else if (Is(e, u"SupportedCRS")) set.supportedCrs = e.text, flags |= kSetCrs;
    else if (Is(e, u"WellKnownScaleSet")) set.wellKnownScaleSet = e.text;
    else if (Is(e, u"TileMatrix")) {
      WmtsTileMatrix m;
      ReadMatrix(e, m);
      set.matrices.push_back(std::move(m));
      flags |= kSetMatrix;
    } else {
      ReadTileSet(e, set, flags);
    }
  }
}

}  // namespace

KwStringView WmtsNode::LocalName() const { return OgcLocalName(name); }

void WMTSParser::ReadOperations(const WmtsNode& element) {
  for (const auto& op : element.children) {
    if (!Is(*op, u"Operation")) continue;
    for (const auto& [name, value] : op->attributes)
      if (KwAsciiEqualNoCase(name, u"name") && KwAsciiEqualNoCase(value, u"GetTile")) getTileUrl = FindHref(*op);
  }
}

void WMTSParser::ReadContentsChild(const WmtsNode& c) {
  if (Is(c, u"Layer")) {
    WmtsLayer layer;
    uint32_t flags = 0;
    ReadLayer(c, layer, flags);
    if ((flags & (kLayerWgsLower | kLayerWgsUpper)) == (kLayerWgsLower | kLayerWgsUpper) &&
        (flags & (kLayerLower | kLayerUpper)) != (kLayerLower | kLayerUpper)) {
      layer.box = layer.wgs84Box;
      flags |= kLayerLower | kLayerUpper;
    }
    if ((flags & kLayerFormat) && (flags & kLayerLink)) layers.push_back(std::move(layer));
  } else if (Is(c, u"TileMatrixSet")) {
    WmtsTileMatrixSet set;
    uint32_t flags = 0;
    ReadTileSet(c, set, flags);
    if ((flags & (kSetId | kSetCrs | kSetMatrix)) == (kSetId | kSetCrs | kSetMatrix)) tileSets.push_back(std::move(set));
  }
}

void WMTSParser::ReadContents(const WmtsNode& element) {
  for (const auto& c : element.children) ReadContentsChild(*c);
}

int WMTSParser::OnCompletedElement(const WmtsNode& e) {
  if (Is(e, u"ServiceIdentification")) {
    for (const auto& c : e.children)
      if (Is(*c, u"Title")) serviceTitle = c->text;
    return 1;
  }
  if (Is(e, u"OperationsMetadata")) {
    ReadOperations(e);
    return 1;
  }
  if (Is(e, u"Contents")) {
    ReadContents(e);
    return 1;
  }
  return 0;
}

int WMTSParser::ParseFile(const KwString& path) {
  if (!Create() || !Open(path)) return 0;
  struct Open {
    std::unique_ptr<WmtsNode> node;  // null outside the parts that are read
  };
  std::vector<Open> stack;
  auto isPart = [](KwStringView local) {
    return KwAsciiEqualNoCase(local, u"ServiceIdentification") || KwAsciiEqualNoCase(local, u"OperationsMetadata") ||
           KwAsciiEqualNoCase(local, u"Contents");
  };
  auto complete = [&] {
    std::unique_ptr<WmtsNode> node = std::move(stack.back().node);
    stack.pop_back();
    if (!node || OnCompletedElement(*node)) return;
    WmtsNode* parent = stack.empty() ? nullptr : stack.back().node.get();
    if (!parent) return;
    // Each layer and set of the contents is read as soon as it is complete, in document
    // order as the contents would read them, so a large document never stays whole in memory.
    if (Is(*parent, u"Contents") && (Is(*node, u"Layer") || Is(*node, u"TileMatrixSet"))) {
      ReadContentsChild(*node);
      return;
    }
    parent->children.push_back(std::move(node));
  };
  for (;;) {
    const uint32_t status = ReadNode();
    if (status == kXmlReaderEndOfDocument) return stack.empty() ? 1 : 0;
    if (status != kXmlReaderOk) return 0;
    switch (GetNodeType()) {
      case kXmlNodeElement: {
        KwString name = GetQualifiedName();
        Open open;
        if ((!stack.empty() && stack.back().node) || isPart(OgcLocalName(name))) {
          open.node = std::make_unique<WmtsNode>();
          open.node->name = std::move(name);
          GetAttributes(open.node->attributes);
        }
        const bool empty = IsEmptyElement() != 0;
        stack.push_back(std::move(open));
        if (empty) complete();
        break;
      }
      case kXmlNodeText:
      case kXmlNodeCData:
        if (!stack.empty() && stack.back().node && !stack.back().node->hasText) {
          stack.back().node->text = GetValue();
          stack.back().node->hasText = true;
        }
        break;
      case kXmlNodeEndElement:
        if (!stack.empty()) complete();
        break;
      default:
        break;
    }
  }
}

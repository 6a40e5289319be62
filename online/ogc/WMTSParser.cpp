#include "online/ogc/WMTSParser.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "foundation/KwNumFormat.h"
#include "online/ogc/OgcCommon.h"

namespace {

bool Is(const WmtsNode& n, std::string_view name) { return KwAsciiEqualNoCase(n.LocalName(), name); }

// Integers as the run-time library reads them: blanks, a sign, digits; saturated; 0 when none.
int32_t ToInt(const std::string& text) {
  const long long v = std::strtoll(text.c_str(), nullptr, 10);
  return int32_t(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

std::string_view LocalOf(std::string_view name) {
  const size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Numbers of a corner text, split at the given separators, in order.
std::vector<double> Numbers(const std::string& text, std::string_view separators) {
  std::vector<double> out;
  size_t i = 0;
  while (i < text.size()) {
    const size_t start = text.find_first_not_of(separators, i);
    if (start == std::string::npos) break;
    size_t end = text.find_first_of(separators, start);
    if (end == std::string::npos) end = text.size();
    out.push_back(KwAtof(std::string_view(text).substr(start, end - start)));
    i = end;
  }
  return out;
}

constexpr char kCornerSeparators[] = " ,\t\r\n";
constexpr char kTopLeftSeparators[] = " ,\r\n";

void ReadCorner(const std::string& text, double& x, double& y) {
  const std::vector<double> v = Numbers(text, kCornerSeparators);
  x = v.size() > 0 ? v[0] : 0;
  y = v.size() > 1 ? v[1] : 0;
}

// The href of an Operation: the first child not named Get is searched in turn and decides;
// a Get child gives its xlink:href when it has one.
KwString FindHref(const WmtsNode& e) {
  for (const auto& c : e.children) {
    if (!Is(*c, "Get")) return FindHref(*c);
    for (const auto& [name, value] : c->attributes)
      if (KwAsciiEqualNoCase(name, "xlink:href")) return KwUtf8ToUtf16(value);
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
    if (Is(*c, "TileMatrix")) l.tileMatrix = c->Text();
    else if (Is(*c, "MinTileRow")) l.minRow = ToInt(c->text);
    else if (Is(*c, "MaxTileRow")) l.maxRow = ToInt(c->text);
    else if (Is(*c, "MinTileCol")) l.minCol = ToInt(c->text);
    else if (Is(*c, "MaxTileCol")) l.maxCol = ToInt(c->text);
  }
  if (!l.tileMatrix.empty()) layer.limits.emplace(l.tileMatrix, l);  // the first one stays
}

void ReadLayer(const WmtsNode& parent, WmtsLayer& layer, uint32_t& flags) {
  for (const auto& c : parent.children) {
    const WmtsNode& e = *c;
    if (Is(e, "Title")) {
      if (!(flags & kLayerTitle)) layer.title = e.Text(), flags |= kLayerTitle;
    } else if (Is(e, "Identifier")) {
      if (Is(parent, "Style")) layer.style = e.Text(), flags |= kLayerStyle;
      else layer.identifier = e.Text(), flags |= kLayerId;
    } else if (Is(e, "LowerCorner") || Is(e, "UpperCorner")) {
      const bool lower = Is(e, "LowerCorner");
      if (Is(parent, "BoundingBox")) {
        if (lower) ReadCorner(e.text, layer.box.minx, layer.box.miny);
        else ReadCorner(e.text, layer.box.maxx, layer.box.maxy);
        flags |= lower ? kLayerLower : kLayerUpper;
      } else if (Is(parent, "WGS84BoundingBox")) {
        if (lower) ReadCorner(e.text, layer.wgs84Box.minx, layer.wgs84Box.miny);
        else ReadCorner(e.text, layer.wgs84Box.maxx, layer.wgs84Box.maxy);
        flags |= lower ? kLayerWgsLower : kLayerWgsUpper;
      }
    } else if (Is(e, "Format")) {
      layer.formats.push_back(e.Text()), flags |= kLayerFormat;
    } else if (Is(e, "TileMatrixSet")) {
      layer.tileMatrixSets.push_back(e.Text()), flags |= kLayerLink;
    } else if (Is(e, "TileMatrixLimits")) {
      ReadLimits(e, layer);
    } else if (Is(e, "ResourceURL")) {
      for (const auto& [name, value] : e.attributes)
        if (name == "template") layer.resourceTemplate = KwUtf8ToUtf16(value);
    } else {
      ReadLayer(e, layer, flags);
    }
  }
}

void ReadMatrix(const WmtsNode& e, WmtsTileMatrix& m) {
  for (const auto& c : e.children) {
    if (Is(*c, "TileWidth")) m.tileWidth = ToInt(c->text);
    else if (Is(*c, "TileHeight")) m.tileHeight = ToInt(c->text);
    else if (Is(*c, "MatrixWidth")) m.matrixWidth = ToInt(c->text);
    else if (Is(*c, "MatrixHeight")) m.matrixHeight = ToInt(c->text);
    else if (Is(*c, "Identifier")) m.identifier = c->Text();
    else if (Is(*c, "ScaleDenominator")) m.scaleDenominator = KwAtof(c->text);
    else if (Is(*c, "TopLeftCorner")) {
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
    if (Is(e, "Identifier")) set.identifier = e.Text(), flags |= kSetId;
    else if (Is(e, "LowerCorner")) ReadCorner(e.text, set.box.minx, set.box.miny), flags |= kSetLower;
    else if (Is(e, "UpperCorner")) ReadCorner(e.text, set.box.maxx, set.box.maxy), flags |= kSetUpper;
    else if (Is(e, "SupportedCRS")) set.supportedCrs = e.Text(), flags |= kSetCrs;
    else if (Is(e, "WellKnownScaleSet")) set.wellKnownScaleSet = e.Text();
    else if (Is(e, "TileMatrix")) {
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

std::string_view WmtsNode::LocalName() const { return LocalOf(name); }

void WMTSParser::ReadOperations(const WmtsNode& element) {
  for (const auto& op : element.children) {
    if (!Is(*op, "Operation")) continue;
    for (const auto& [name, value] : op->attributes)
      if (KwAsciiEqualNoCase(name, "name") && KwAsciiEqualNoCase(value, "GetTile")) getTileUrl = FindHref(*op);
  }
}

void WMTSParser::ReadContentsChild(const WmtsNode& c) {
  if (Is(c, "Layer")) {
    WmtsLayer layer;
    uint32_t flags = 0;
    ReadLayer(c, layer, flags);
    if ((flags & (kLayerWgsLower | kLayerWgsUpper)) == (kLayerWgsLower | kLayerWgsUpper) &&
        (flags & (kLayerLower | kLayerUpper)) != (kLayerLower | kLayerUpper)) {
      layer.box = layer.wgs84Box;
      flags |= kLayerLower | kLayerUpper;
    }
    if ((flags & kLayerFormat) && (flags & kLayerLink)) layers.push_back(std::move(layer));
  } else if (Is(c, "TileMatrixSet")) {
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
  if (Is(e, "ServiceIdentification")) {
    for (const auto& c : e.children)
      if (Is(*c, "Title")) serviceTitle = c->Text();
    return 1;
  }
  if (Is(e, "OperationsMetadata")) {
    ReadOperations(e);
    return 1;
  }
  if (Is(e, "Contents")) {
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
  auto isPart = [](std::string_view local) {
    return KwAsciiEqualNoCase(local, "ServiceIdentification") || KwAsciiEqualNoCase(local, "OperationsMetadata") ||
           KwAsciiEqualNoCase(local, "Contents");
  };
  auto complete = [&] {
    std::unique_ptr<WmtsNode> node = std::move(stack.back().node);
    stack.pop_back();
    if (!node || OnCompletedElement(*node)) return;
    WmtsNode* parent = stack.empty() ? nullptr : stack.back().node.get();
    if (!parent) return;
    // Each layer and set of the contents is read as soon as it is complete, in document
    // order as the contents would read them, so a large document never stays whole in memory.
    if (Is(*parent, "Contents") && (Is(*node, "Layer") || Is(*node, "TileMatrixSet"))) {
      ReadContentsChild(*node);
      return;
    }
    parent->children.push_back(std::move(node));
  };
  for (;;) {
    const uint32_t status = ReadNode();
    if (status == kXmlReaderEndOfDocument) {
      if (stack.empty()) return 1;
      SetErrorText();
      return 0;
    }
    if (status != kXmlReaderOk) {
      SetErrorText();
      return 0;
    }
    switch (GetNodeType()) {
      case kXmlNodeElement: {
        const char* qualified = GetQualifiedNameUtf8();
        std::string name = qualified ? qualified : "";
        Open open;
        if ((!stack.empty() && stack.back().node) || isPart(LocalOf(name))) {
          open.node = std::make_unique<WmtsNode>();
          open.node->name = std::move(name);
          GetAttributesUtf8(open.node->attributes);
        }
        const bool empty = IsEmptyElement();
        stack.push_back(std::move(open));
        if (empty) complete();
        break;
      }
      case kXmlNodeText:
      case kXmlNodeCData:
        if (!stack.empty() && stack.back().node && !stack.back().node->hasText) {
          const char* value = GetValueUtf8();
          stack.back().node->text = value ? value : "";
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

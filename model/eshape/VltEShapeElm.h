#pragma once
// The base of every element of the free-drawing shape layer: the element header
// (identity, type, flags, parent group, sub-layer), the key list, the binary form the undo
// store records and restores, the head of the XML form and the XML children several
// element kinds share, copying, and the factory that rebuilds an element from its binary
// form.
//
// Binary form, little-endian: uID (8), uTm (8), Type (4), Flags (4), 4 reserved bytes,
// key count n (4), Layer (4), 4 reserved bytes, then n pairs of name and value, each an
// int32 count of UTF-16 units and the units. Each element class appends its body.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/KwArray.h"
#include "foundation/KwTypes.h"
#include "model/eshape/EShapePacks.h"
#include "platform/KwBinary.h"
#include "platform/KwString.h"

class CFile;
class COXParserElement;
class EShapePick;
class KwXmlWrite;

// Element types. Any other value (0 marks an absent element) has no class.
enum : int32_t {
  kEShapePolyline = 1,
  kEShapeCirCR = 2,
  kEShapeCirP3 = 3,
  kEShapeFan = 4,
  kEShapeArcP3 = 6,
  kEShapeEllipse = 7,
  kEShapeEllipseArc = 8,
  kEShapeText = 9,
  kEShapePoint = 10,
  kEShapeSpline = 11,
  kEShapePolygon = 12,
  kEShapePolylineArrow = 13,  // a polyline drawn with its arrowheads
  kEShapeGroup = 1001,
};

// One key of an element's key list; names are unique under exact comparison.
struct _EShapePair {
  KwString name;
  KwString value;
  int32_t flags = 0;
  bool operator==(const _EShapePair&) const = default;
};

// A "Keys" child: the attributes "Name" and "flags" (default 0) and the text (names in any
// case); the name is empty when the child has none.
_EShapePair ReadEShapeKeyXml(const COXParserElement* child);

class VltEShapeElm {
 public:
  static constexpr size_t kHeaderSize = 40;

  // An absent element (type 0) with no identity.
  VltEShapeElm() = default;
  VltEShapeElm(const VltEShapeElm&) = default;
  VltEShapeElm& operator=(const VltEShapeElm&) = delete;
  virtual ~VltEShapeElm() = default;

  // ---- virtual operations ----
  // The binary form (header, keys, body); 1 when written.
  virtual int Write(CFile& file) const;
  // 1 when read.
  virtual int Read(CFile& file);
  // 0 no extent, 1 point-like, 2 a box (written to rect when given). A null rect only
  // asks whether there is an extent.
  virtual int GetExtent(_FRECT* rect);
  // An exact copy, identity included.
  virtual std::unique_ptr<VltEShapeElm> Clone() const;
  // A copy with a new uID and the current time.
  virtual std::unique_ptr<VltEShapeElm> CloneNew() const;
  // Recomputes what is derived from the geometry; 1 when it could be.
  virtual int Recalc();
  // 4 inside, 1 vertex, 2 segment, 0 no hit; records at most one hit in the pick.
  virtual int HitTest(EShapePick& pick);
  // The XML form; 1 when written.
  virtual int WriteXml(KwXmlWrite& writer, int depth) const;

  // ---- header and keys ----
  // 0 means a new value (a fresh unique id, the current time); the stored value is returned.
  uint64_t SetUid(uint64_t value);
  int64_t SetTime(int64_t value);
  // 0 for an empty name. An existing pair of that name takes the value and flags, or is
  // removed when the value is absent; otherwise a present value is appended. 1.
  int SetKey(KwStringView name, std::optional<KwStringView> value, int32_t flags = 0);
  // The pair of that name, or null.
  const _EShapePair* FindKey(KwStringView name) const;

  // Header and key list alone (the undo store records and restores them so). ReadBinary
  // keeps Par; key flags are not stored and read back as 0. A key count or text length
  // that does not fit in the bytes left empties the key list and fails.
  int WriteBinary(CFile& file) const;
  int ReadBinary(CFile& file);

  // The start tag on one line, then one "Keys" line per key one depth deeper.
  int WriteXmlHead(KwXmlWrite& writer, int depth, const char16_t* tag) const;
  // Header attributes, keys and the shared children ("linepack", "fillpack", "points";
  // points are appended) of a parsed element; a null target skips its child. Names
  // compare without regard to case.
  int ReadXmlCommon(const COXParserElement* element, LinePack* line, FillPack* fill, KwArray<_FPOINT>* points);

  bool IsPolyline() const { return Type == kEShapePolyline; }
  bool IsPolylineAlt() const { return Type == kEShapePolylineArrow; }
  bool IsPolygon() const { return Type == kEShapePolygon; }
  bool IsEllipse() const { return Type == kEShapeEllipse; }
  bool IsText() const { return Type == kEShapeText; }
  bool IsPoint() const { return Type == kEShapePoint; }
  bool IsGroup() const { return Type == kEShapeGroup; }

  uint64_t uID = 0;
  int64_t uTm = 0;  // seconds since 1970 UTC
  int32_t Type = 0;
  int32_t Flags = 1;
  int32_t Par = 0;    // element id of the parent group
  int32_t Layer = 0;  // id of the sub-layer
  std::vector<_EShapePair> keys;

 protected:
  // With newIdentity the element gets a fresh uID and the current time.
  VltEShapeElm(int32_t type, bool newIdentity);

  // The header and keys into a buffer that the class's body follows.
  void PutHeader(KwBinaryWriter& w) const;
  // Writes the buffer to the file; 0 when the file refuses it.
  static int Flush(CFile& file, const KwBinaryWriter& w);
  // GetExtent of the classes that cache their extent: 0 for an absent element, else 2
  // with the cached extent (computed first when not valid; 0 when it cannot be).
  int CachedExtent(int32_t cacheFlags, const _FRECT& extent, _FRECT* rect);
  // GetExtent of the elements that stand at one point: 0 for an absent element, else 1
  // with the point as the rectangle.
  int AnchorExtent(const _FPOINT& p, _FRECT* rect) const;

  // The bodies of the classes defined by a fixed number of points: the line style, the
  // fill style when there is one, then the points. Reading fails when the record is short.
  int WriteFixedBody(CFile& file, const LinePack& line, const FillPack* fill, const _FPOINT* points,
                     size_t count) const;
  int ReadFixedBody(CFile& file, LinePack& line, FillPack* fill, _FPOINT* points, size_t count);
  // Their XML form under the tag: head, style children, the points, the end tag.
  int WriteFixedXml(KwXmlWrite& writer, int depth, const char16_t* tag, const LinePack& line, const FillPack* fill,
                    const _FPOINT* points, size_t count) const;
  // Accepted (1) when the element holds at least `count` points; the first ones are taken.
  int ReadFixedXml(const COXParserElement* element, LinePack& line, FillPack* fill, _FPOINT* points, size_t count);

  // A class reads only the types it stands for: any other type than 0 (an absent
  // element) becomes `own`, so that a type test never names another class.
  void KeepOwnType(int32_t own, int32_t alternative = 0);
};

// The element's "points" child: "<points>", one "x,y,z" line per point, "</points>".
void WritePointsXml(KwXmlWrite& writer, int depth, const _FPOINT* points, size_t count);
inline void WritePointsXml(KwXmlWrite& writer, int depth, const KwArray<_FPOINT>& points) {
  WritePointsXml(writer, depth, points.GetData(), size_t(points.GetSize()));
}

// A new element of the class of that type without identity; null for a type without a
// class.
std::unique_ptr<VltEShapeElm> VltEShapeNewElm(int32_t type);
// The factory of the undo store: reads the header at the file's position, creates the
// class its type names, goes back and reads the whole element. Null (nothing more read)
// for a short header or a type without a class; the element also when its read failed.
std::unique_ptr<VltEShapeElm> VltEShapeReadElm(CFile& file);
// True when the element's class stands for that type (0, an absent element, fits every
// class): a header read into an existing element must not give it another class's type.
bool VltEShapeTypeFits(const VltEShapeElm& elm, int32_t type);

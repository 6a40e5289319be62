#pragma once
// The coordinate descriptor of a spatial model object: in which coordinate system its
// coordinates are given (plane rectangular, UTM, degrees or paper), on which datum, and
// which frame of that system the object covers. Its persistent state is the 692-byte
// CoordInfoData record; around it the object keeps values derived from the record (see
// Recalc) and the projection engines it needs, created on first use.
//
// Native coordinates have x east (easting or longitude) and y north. Results are 1 for
// success and 0 when an operation does not apply to the descriptor's type.
#include <cstdint>
#include <memory>

#include "foundation/KwArray.h"
#include "foundation/KwTypes.h"
#include "model/base/CoordInfoData.h"
#include "platform/KwString.h"

class CFile;
class COXParserElement;
class KwXmlWrite;
class PlaneRectProjection;
class TmProjection;

using KwDoubleList = KwArray<double, double>;

class CoordInfo {
 public:
  // Kinds of GetSystemKind.
  enum : int { kKindNone = 0, kKindPlane = 1, kKindDegrees = 2, kKindPaper = 3, kKindUtm = 4 };
  // Flags of IsSameSystem.
  enum : int { kSameDatum = 1, kSameHeight = 2 };
  // Flags of Distance2 and PolylineLength: the low four bits choose an ellipsoid (2 WGS 84,
  // 3 Bessel; anything else the descriptor's own), bit 0 also forces the ellipsoid method.
  enum : int { kMeasureOnEllipsoid = 1, kMeasure3D = 0x10 };

  CoordInfo();
  CoordInfo(const CoordInfo& other);
  CoordInfo& operator=(const CoordInfo& other);
  virtual ~CoordInfo();

  // ---- record and derived values ----
  CoordInfoData& Data() { return m_data; }
  const CoordInfoData& Data() const { return m_data; }
  void SetDefaults();
  void Copy(const CoordInfo& other);
  void CopyFrom(const CoordInfo& other) { Copy(other); }
  void GetData(CoordInfoData& out) const { out = m_data; }
  CoordInfoData& GetCoordParam(CoordInfoData& out) const { return out = m_data; }
  void SetCoordParam(const CoordInfoData& in);
  void Recalc();
  void UpdateProjection(bool force);

  // ---- tests and small setters ----
  bool IsCoordType(int type) const { return m_data.Type == type; }
  bool IsDegree() const { return m_data.Type == CoordInfoData::kTypeDegrees; }
  // The point tolerance Recalc derives from the frame (two points nearer than it on both
  // axes are one point).
  double GetPointTolerance() const { return m_data.Tolerance; }
  bool IsPaper() const { return m_data.Type == CoordInfoData::kTypePaper; }
  bool IsUtm() const;
  int IsRectKind(int variant) const;
  int GetSystemKind() const;
  int GetJGD() const { return m_data.JGD; }
  bool IsJgd() const { return m_data.JGD == 1 || m_data.JGD == 2; }
  bool IsJgd2011() const { return m_data.JGD == 2; }
  void SetJGD(int datum) { m_data.JGD = uint8_t(datum); }
  void SetCoordType(int type);
  void SetRectKei(int zone) { m_data.RectKei = zone; }
  double GetScaleDenominator() const;
  void SetScaleDenominator(double denominator);
  TmProjection* GetTmParams();
  int GetMetresPerUnit(double* mx, double* my) const;
  bool IsSameSystem(const CoordInfo& other, int flags) const;

  const double* GetGridScale() const { return m_gridScale; }
  const double* GetGridOffset() const { return m_gridOffset; }
  double GetFrameSin() const { return m_frameSin; }
  double GetFrameCos() const { return m_frameCos; }
  int GetFrameMode() const { return m_frameMode; }
  int IsValid() const { return m_valid; }

  // ---- persistence ----
  // A 96-byte header (96 and 692 at offsets 0 and 16, zeros elsewhere) and the record.
  // A read that finds a wrong header or too few bytes fails and leaves the record as it
  // was; neither recalculates.
  virtual bool ReadBinary(CFile& file);
  virtual bool WriteBinary(CFile& file) const;
  int ReadXml(const COXParserElement* element);
  int WriteXml(KwXmlWrite& writer, int depth) const;

  // ---- plane zones and longitude/latitude ----
  int RectToLonLat(const _FPOINT& xy, _FPOINT& ll, double* convergence = nullptr);
  int LonLatToRect(const _FPOINT& ll, _FPOINT& xy);
  double GetConvergence(const _FPOINT& xy);
  int ToOtherZone(const _FPOINT& xy, int zone, _FPOINT& out);

  // ---- native and longitude/latitude ----
  int NativeToLonLat(const _FPOINT& p, _FPOINT& ll);
  int LonLatToNative(const _FPOINT& ll, _FPOINT& p, int* zone = nullptr);
  int NativeToPlane(const _FPOINT& p, _FPOINT& xy, int* zone);
  int PlaneToNative(const _FPOINT& xy, _FPOINT& p, int zone);
  int NativeToAutoPlane(const _FPOINT& p, _FPOINT& xy);
  // The names the mouse tools know these by: a native point to plane rectangular
  // coordinates (zone in/out, 0 chooses), and plane rectangular coordinates of a zone (0:
  // the frame centre's) back to native ones.
  int LonLatToPlane(const _FPOINT& p, _FPOINT& xy, int* zone) { return NativeToPlane(p, xy, zone); }
  int LonLatToNativeZone(const _FPOINT& xy, _FPOINT& p, int zone) { return PlaneToNative(xy, p, zone); }

  // ---- UTM and transverse Mercator ----
  // cm: central meridian in degrees, or -1 (see the implementation).
  int NativeToUtm(const _FPOINT& p, _FPOINT& u, double cm);
  int UtmToNative(const _FPOINT& u, _FPOINT& p, int zone);
  int DegToZonePlane(const _FPOINT& p, _FPOINT& u, const _FPOINT* ref);
  int ZonePlaneToDeg(const _FPOINT& u, _FPOINT& p, const _FPOINT* ref);
  int LonLatToLocalTm(const _FPOINT& ll, _FPOINT& u, double* convergence = nullptr) const;
  // Longitude/latitude (whatever the descriptor's own type) to the transverse-Mercator plane
  // of the UTM zone that holds the longitude `zoneLon`; -1: the zone of the frame centre.
  int DegToTm(const _FPOINT& ll, _FPOINT& u, double zoneLon);
  // Back from the plane of a UTM zone (-1: the zone of the frame centre) to longitude/latitude.
  int TmToDeg(const _FPOINT& u, _FPOINT& ll, int zone);
  int LocalTmToLonLat(const _FPOINT& u, _FPOINT& ll) const;

  // ---- paper millimetres and the integer grid ----
  int NativeToPaper(const _FPOINT& p, _FPOINT& mm) const;
  int PaperToNative(const _FPOINT& mm, _FPOINT& p) const;
  int GridToNative(const _LPOINT& g, _FPOINT& p) const;
  int GridToNativeD(const _FPOINT& g, _FPOINT& p) const;
  int NativeToGrid(const _FPOINT& p, _FPOINT& g) const;
  int GridRectToNative(const _LRECT& r, _FRECT& out) const;

  // ---- between two descriptors ----
  // Converts through longitude/latitude, shifting between the Tokyo datum and JGD2000
  // when the two datums differ. 1 when points were converted, 0 when they were copied
  // unchanged or could not be converted (then the last error says why).
  int TransformPoints(const _FPOINT* in, CoordInfo& to, _FPOINT* out, size_t n);
  int TransformPointsEx(const _FPOINT* in, CoordInfo& to, _FPOINT* out, size_t n) {
    return TransformPoints(in, to, out, n);
  }
  int TransformRect(const _FRECT& r, CoordInfo& to, _FRECT& out, _FPOINT* corners = nullptr);
  int TransformRectEx(const _FRECT& r, CoordInfo& to, _FRECT& out, _FPOINT* corners = nullptr) {
    return TransformRect(r, to, out, corners);
  }

  // ---- lengths ----
  int NativeLengthToMetres(double len, double* mx, double* my, const _FPOINT* at = nullptr);
  int MetresToNativeLength(double m, double* dx, double* dy, const _FPOINT* at = nullptr);
  int NativeLengthToMetresAxis(double len, double* m, bool alongX);
  // For degree systems that are not UTM, the ground metres of a length in degrees across the
  // frame centre along one axis; otherwise the length unchanged.
  int DegLengthToMetresAxis(double len, double* m, bool alongX) { return NativeLengthToMetresAxis(len, m, alongX); }
  int MetresToNativeLengthAxis(double m, double* len, bool alongX);
  int NativeLengthToDeg(double len, double* deg, bool alongX);
  int DegLengthToMetres(double deg, double* m, bool alongX);
  int NativeLengthToPaper(double len, double* px, double* py, const _FPOINT* at = nullptr);
  int NativeLengthToPaperAxis(double len, double* mm, bool alongX);
  int PaperLengthToNative(double mm, double* len, bool alongX);
  int PaperLengthToNativeAxis(double mm, double* len, bool alongX) const;
  int PaperLengthToNativeXY(double mm, double* dx, double* dy, const _FPOINT* at = nullptr);
  int PaperLengthToMetres(double mm, double* mx, double* my, const _FPOINT* at = nullptr);

  // ---- distances (metres) ----
  int Distance(const _FPOINT& p1, const _FPOINT& p2, double* d);
  int Distance2(const _FPOINT& p1, const _FPOINT& p2, double* d, int flags);
  int PolylineLength(const _FPOINT* pts, size_t n, double* total, KwDoubleList* segments, int flags);
  int PolylineLengthArr(const KwArray<_FPOINT>& pts, double* total, KwDoubleList* segments, int flags);

  // ---- point texts ----
  int FormatPoint(const _FPOINT& p, KwString& text, const char16_t* fmt = nullptr) const;
  int FormatPointParts(const _FPOINT& p, KwString text[2], const char16_t* fmt = nullptr) const;
  int ParsePointParts(const KwString text[2], _FPOINT& p) const;
  int FormatPaperPoint(const double mm[2], KwString& text, const char16_t* fmt = nullptr) const;

  // ---- the frame ----
  int GetCorners(_FPOINT out[4]) const;
  int SetCorners(const _FPOINT in[4]);
  int GetFrame(_ROTRECT& out) const;
  int SetFrame(const _ROTRECT& r);
  int GetExtent(_FRECT& out) const;
  int GetPixelSize(_FRECT& out) const;
  bool GetPixelRect(_LRECT* out) const;
  int GetLonLatCorners(_FPOINT out[4]);
  int GetRectCorners(int zone, _FPOINT out[4]);
  int GetUtmCorners(int zone, _FPOINT out[4]);

  // ---- changes of the whole descriptor ----
  int ConvertToRect(int zone);
  int ConvertToDegree();
  int ConvertToPaper();
  int Transpose(bool counterClockwise);
  int UnionFrame(const CoordInfo& other);
  int CropFrame(double a, double b, double c, double d);
  int SetFrameFromCode(const char16_t* text);
  // The frame as the part of itself between the unit fractions u0..u1 (to the right from
  // the left edge) and v0..v1 (upward from the bottom edge); values outside 0..1 widen it.
  // The cut is made in the frame's own coordinates, in which an image's pixels are evenly
  // spaced (Web Mercator for a Web Mercator degree frame).
  int SetSubFrame(double u0, double v0, double u1, double v1) { return CropFrame(u0, v0, u1, v1); }
  // Widens this frame to the axis-aligned union of its extent and the extent of `other`,
  // whose corners are first expressed in this descriptor's coordinates; the rotation is
  // cleared. 0 (nothing changed) when the other frame cannot be expressed here.
  int AdoptKindOf(const CoordInfoData& other);
  // Type, frame and scale from a map-sheet code (a grid-square code of the degree blocks
  // or a plane-rectangular sheet number) found in a file name; 0 when it holds none.
  int SetFromSheetName(KwStringView fileName);

 private:
  // Ellipsoid code of a measure: the flags' explicit WGS 84 or Bessel, else this datum's.
  int MeasureEllipsoid(int flags) const;
  bool MeasureOnEllipsoid(int flags) const;
  TmProjection& Tm();
  int UtmForward(double lon, double lat, _FPOINT& u, double cm, bool zoneFromPoint);
  int UtmInverse(const _FPOINT& u, _FPOINT& ll, double cm);
  const _FPOINT& FrameCentre() const { return m_data.DegCenter; }

  CoordInfoData m_data;
  std::unique_ptr<TmProjection> m_tmParams;
  std::unique_ptr<PlaneRectProjection> m_ownInverse;
  std::unique_ptr<PlaneRectProjection> m_ownForward;
  double m_metresPerUnit[2] = {1, 1};
  double m_gridScale[2] = {1, 1};
  double m_gridOffset[2] = {0, 0};
  double m_frameSin = 0;
  double m_frameCos = 0;
  int32_t m_frameMode = 0;
  int32_t m_valid = 0;
};

// The larger extent of the points times 1e-10, at most 1e-6.
double PointsTolerance(const _FPOINT* points, size_t n);

// ---- process-wide state (written at start-up, read afterwards) ----
void SetDefaultDescriptor(const CoordInfoData& data);
void GetDefaultDescriptor(CoordInfoData& out);
void SetDegLengthMethod(int method);
int GetDegLengthMethod();
void SetAreaCalcFlag(int flag);
int GetAreaCalcFlag();

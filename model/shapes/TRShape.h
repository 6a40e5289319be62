#pragma once
// The user's drawing: an ordered set of map annotations (icon and text markers, lines,
// multi-lines, polygons, ground circles and screen circles) kept beside a project's layers.
// Element indices count from 1 in every operation; a bad index gives 0 or null. The set's
// stored form is GeoJSON (TRShapeGeoJson.cpp); edits are recorded on the process-wide
// undo stacks (TRShapeUndo.h) as element byte buffers.
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/KwArray.h"
#include "foundation/KwJson.h"
#include "foundation/KwTypes.h"
#include "graphics/KwDib.h"
#include "model/base/VltBase.h"
#include "platform/KwString.h"

class CFile;
class KwBinaryReader;
class KwBinaryWriter;
class KwProgress;
class KwXmlReader;
class KwXmlWrite;
class RenderParams;
struct PntPat;
class Runtime;

// 0xAABBGGRR: a COLORREF in the low 24 bits, the opacity (255 opaque) on top.
using AbgrColor = uint32_t;
using TRPointList = std::vector<_FPOINT>;
using TRPropertyList = std::vector<std::pair<KwString, KwString>>;

// One shared style read from a KML document, kept under its id while the document is read.
struct TRShapeKmlStyle {
  KwString id;
  KwString href;
  double scale = 1.0;
  AbgrColor labelColor = 0xDDAA0000;
  double labelScale = 1.0;
  double width = 5.0;
  AbgrColor lineColor = 0x7F0000FF;
  AbgrColor fillColor = 0x7F00FF00;
  double widthB = 0.0;
  AbgrColor colorB = 0x00FFFFFF;
};

// Registers the set's class with the hand-off registry, so that projects keep real sets.
void TRShapeStartup(Runtime& runtime);

class TRShape : public VltBase {
 public:
  enum ElmType : int32_t { kPoint = 1, kLine = 3, kPolygon = 4, kCircle = 5, kCircleMarker = 6, kMLine = 13 };

  class TRElm {
   public:
    TRElm() = default;
    virtual ~TRElm() = default;
    TRElm& operator=(const TRElm& other);

    virtual int32_t SaveToBuffer(std::vector<uint8_t>& buffer) const;
    // Reads the common block; properties are appended. 1, or 0 when the bytes ran out.
    virtual int32_t LoadBase(KwBinaryReader& in);
    // Reads the whole element; the buffer's size (the base reads nothing and gives 0).
    virtual int32_t LoadFromBuffer(const std::vector<uint8_t>& buffer);
    virtual void SetVisible(int32_t value) { visible = value; }
    // The bounding rectangle; how many coordinates it covers (0: nothing written).
    virtual int32_t GetBounds(_FRECT& rect) const;
    virtual void Offset(double dx, double dy);

    std::unique_ptr<TRElm> Clone() const;
    // A new element of the buffer's type read from it; null for an unknown type or a
    // buffer that ends before its content.
    static std::unique_ptr<TRElm> CreateFromBuffer(const std::vector<uint8_t>& buffer);
    bool IsVisible() const { return visible == 1; }
    // A description that is an HTML table becomes properties: 0 for an empty description,
    // 1 when nothing was taken, 2 when properties were taken and the description cleared.
    int32_t ParseDescriptionTable();

    int32_t type = 0;
    int32_t visible = 1;
    int32_t selected = 0;
    int32_t flags = 0;
    KwString name;
    KwString description;
    TRPropertyList properties;

   protected:
    TRElm(const TRElm&) = default;
    void SaveBase(KwBinaryWriter& out) const;
    // The class part after LoadBase; false when the bytes ran out.
    virtual bool LoadOwn(KwBinaryReader& in);
    virtual void SaveOwn(KwBinaryWriter& out) const;
  };

  class TRPoint : public TRElm {
   public:
    TRPoint();
    TRPoint(const TRPoint& other) : TRElm(other) { *this = other; }
    TRPoint& operator=(const TRPoint& other);
    // Elements of one kind with equal keys share one exported KML style.
    KwString GetKmlStyleKey() const;
    int32_t GetBounds(_FRECT& rect) const override;
    void Offset(double dx, double dy) override;

    _FPOINT position;
    KwString iconUrl;
    KwString html;
    double iconScale = 1.0;
    int32_t alpha = 255;
    AbgrColor textColor = 0xDDAA0000;
    double textScale = 1.0;

   protected:
    bool LoadOwn(KwBinaryReader& in) override;
    void SaveOwn(KwBinaryWriter& out) const override;
  };

  class TRLine : public TRElm {
   public:
    TRLine();
    TRLine(const TRLine& other) : TRElm(other) { *this = other; }
    TRLine& operator=(const TRLine& other);
    // Elements of one kind with equal keys share one exported KML style.
    KwString GetKmlStyleKey() const;
    int32_t GetBounds(_FRECT& rect) const override;
    void Offset(double dx, double dy) override;

    TRPointList points;
    double width = 5.0;
    AbgrColor color = 0x7F0000FF;

   protected:
    bool LoadOwn(KwBinaryReader& in) override;
    void SaveOwn(KwBinaryWriter& out) const override;
  };

  class TRMLine : public TRElm {
   public:
    TRMLine();
    TRMLine(const TRMLine&) = delete;
    TRMLine& operator=(const TRMLine&) = delete;
    // Elements of one kind with equal keys share one exported KML style.
    KwString GetKmlStyleKey() const;
    int32_t GetBounds(_FRECT& rect) const override;
    void Offset(double dx, double dy) override;

    std::vector<TRPointList> parts;
    double widthF = 5.0;
    double widthB = 0.0;
    AbgrColor colorF = 0x7F0000FF;
    AbgrColor colorB = 0x00FFFFFF;

   protected:
    bool LoadOwn(KwBinaryReader& in) override;
    void SaveOwn(KwBinaryWriter& out) const override;
  };

  class TRPolygon : public TRElm {
   public:
    TRPolygon();
    TRPolygon(const TRPolygon& other) : TRElm(other) { *this = other; }
    TRPolygon& operator=(const TRPolygon& other);
    // Elements of one kind with equal keys share one exported KML style.
    KwString GetKmlStyleKey() const;
    int32_t GetBounds(_FRECT& rect) const override;
    void Offset(double dx, double dy) override;

    int32_t origin = 0;  // 0 drawn, 1 made from a circle, 2 from a circle marker
    TRPointList points;
    double width = 5.0;
    AbgrColor lineColor = 0x7F0000FF;
    AbgrColor fillColor = 0x7F00FF00;

   protected:
    bool LoadOwn(KwBinaryReader& in) override;
    void SaveOwn(KwBinaryWriter& out) const override;
  };

  class TRCircle : public TRElm {
   public:
    TRCircle();
    TRCircle(const TRCircle& other) : TRElm(other) { *this = other; }
    TRCircle& operator=(const TRCircle& other);
    // The circle's ground extent around the centre (a marker's radius taken as metres).
    int32_t GetBounds(_FRECT& rect) const override;
    void Offset(double dx, double dy) override;
    // A new polygon of the geodesic 180-step ring (origin 1).
    virtual std::unique_ptr<TRPolygon> ToPolygon() const;

    _FPOINT center;
    double radius = 1000.0;
    double width = 5.0;
    AbgrColor lineColor = 0x7F0000FF;
    AbgrColor fillColor = 0x7F00FF00;

   protected:
    bool LoadOwn(KwBinaryReader& in) override;
    void SaveOwn(KwBinaryWriter& out) const override;
  };

  // Radius in screen pixels at 96 dots per inch.
  class TRCircleMarker : public TRCircle {
   public:
    TRCircleMarker();
    TRCircleMarker(const TRCircleMarker& other) : TRCircle(other) {}
    TRCircleMarker& operator=(const TRCircleMarker& other) {
      TRCircle::operator=(other);
      return *this;
    }
    std::unique_ptr<TRPolygon> ToPolygon() const override;
  };

  TRShape();
  ~TRShape() override;

  static TRShape* FromId(uint32_t id);
  // Reads the element defaults from the settings (section "TRShape") once per Runtime.
  static void LoadElementDefaults();

  // ---- elements ----
  int32_t GetElementCount() const { return int32_t(m_elements.size()); }
  TRElm* GetElement(int32_t i) const;
  TRElm* GetVisibleElement(int32_t i) const;
  int32_t AddElement(std::unique_ptr<TRElm> elm);
  // i < 1: 0 and the element is not taken (it comes back through `elm`).
  int32_t SetElement(int32_t i, std::unique_ptr<TRElm>& elm);
  int32_t SetElement(int32_t i, std::unique_ptr<TRElm>&& elm) { return SetElement(i, elm); }
  int32_t InsertElement(int32_t i, std::unique_ptr<TRElm>& elm);
  int32_t InsertElement(int32_t i, std::unique_ptr<TRElm>&& elm) { return InsertElement(i, elm); }
  // Takes element i out; with destroy 0 it is handed back through `taken` when given.
  int32_t RemoveElement(int32_t i, int32_t destroy, std::unique_ptr<TRElm>* taken = nullptr);
  void RemoveAll();
  int32_t DeselectAll();
  static int32_t HasVisibleElement(const TRShape* set);
  static int32_t CountVisibleElements(const TRShape* set);
  int32_t GetElementBounds(int32_t i, _FRECT& rect) const;
  int32_t GetVisibleBounds(_FRECT& rect) const;
  void SetAlpha(int32_t a);
  int32_t GetAlpha() const;

  int32_t AddPoint(const TRPoint& point);
  int32_t SetPoint(int32_t i, const TRPoint& point);
  int32_t AddLine(const TRLine& line);
  int32_t SetLine(int32_t i, const TRLine& line);
  int32_t AddPolygon(const TRPolygon& polygon);
  int32_t SetPolygon(int32_t i, const TRPolygon& polygon);
  int32_t AddCircle(const TRCircle& circle);
  int32_t SetCircle(int32_t i, const TRCircle& circle);
  int32_t AddCircleMarker(const TRCircleMarker& marker);
  int32_t SetCircleMarker(int32_t i, const TRCircleMarker& marker);
  int32_t AppendShape(const TRShape& other);

  // A copy made through the GeoJSON form (what that form keeps); null when the temporary
  // file cannot be made or read.
  std::unique_ptr<TRShape> Dup();
  // Reads a stored body of `size` bytes at the file's position through a temporary file.
  static int32_t ReadFromProject(TRShape& set, CFile& file, int64_t size, int32_t* error, KwProgress* progress);

  // ---- undo recordings (TRShapeUndo.h) ----
  static int32_t RecordUndoModify(TRShape& set, int32_t i);
  static int32_t RecordUndoAdd(TRShape& set, int32_t i);
  static int32_t RecordUndoRemove(TRShape& set, int32_t i);

  // ---- GeoJSON (TRShapeGeoJson.cpp) ----
  // The body of a file of its own begins with the UTF-8 byte-order mark; a body inside a
  // container (the project) is the bare text.
  bool WriteBody(CFile& file, int32_t* error, KwProgress* progress) override;
  // The rest of the file, read as JSON (a project item's stored bytes).
  bool ReadBody(CFile& file, int32_t* error, KwProgress* progress) override;
  bool LoadFile(const KwString& path, int32_t* error, KwProgress* progress) override;
  int32_t WriteGeoJson(CFile& file) const;
  std::string GeoJsonText() const;
  // 1 when the `size` bytes at the file's position are JSON (whatever they hold), else 0.
  int32_t ReadJson(CFile& file, int64_t size, int32_t flags, KwProgress* progress);
  int32_t ReadJsonText(std::string_view text, KwProgress* progress);
  int32_t ReadGeoJsonFeatures(const KwJsonValue& features, KwProgress* progress);
  int32_t ReadGeoJsonFeature(const KwJsonValue& feature);
  int32_t ReadGeoJsonGeometry(const KwJsonValue& geometry, const JsonPropertyList& list, int depth = 0);

  // ---- KML (TRShapeKml.cpp) ----
  // The visible elements as a KML document (circles as polygons, text markers and circle
  // markers left out); 0 when the file cannot be written, which leaves a file already
  // there as it was.
  int32_t ExportKml(const KwString& path);
  int32_t WriteKml(CFile& file);
  static int32_t WriteKmlDocument(TRShape& set, CFile& memory);
  static void WriteKmlDescription(KwXmlWrite& writer, const TRElm& elm, const KwString* html);
  // Appends the placemarks of a KML document with shared styles (this set's own exports
  // among them); 0 when the file cannot be opened, else 1 (an XML error ends the reading
  // with what was read).
  int32_t ImportKml(const KwString& path);
  static int32_t ReadKml(TRShape& set, KwXmlReader& reader);
  static int32_t ReadKmlDocument(TRShape& set, KwXmlReader& reader);
  static int32_t ReadKmlFolder(TRShape& set, KwXmlReader& reader);
  static int32_t ReadKmlPlacemark(TRShape& set, KwXmlReader& reader, const KwString* folderName);
  static int32_t ReadKmlStyle(TRShapeKmlStyle& style, KwXmlReader& reader);
  static int32_t ReadKmlLabelStyle(TRShapeKmlStyle& style, KwXmlReader& reader);
  static int32_t ReadKmlIconStyle(TRShapeKmlStyle& style, KwXmlReader& reader);
  static int32_t ReadKmlLineStyle(TRShapeKmlStyle& style, KwXmlReader& reader);
  static int32_t ReadKmlPolyStyle(TRShapeKmlStyle& style, KwXmlReader& reader);

  // ---- byte buffers and clipboard (TRShapeClipboard.cpp) ----
  virtual int32_t SaveToBuffer(std::vector<uint8_t>& buffer) const;
  virtual int32_t LoadFromBuffer(const std::vector<uint8_t>& buffer);
  int32_t CopyToClipboard() const;
  static std::unique_ptr<TRShape> PasteFromClipboard();
  static int32_t CanPaste();
  RenderParams* GetSymbolSource() const;
  void SetSymbolSourceId(uint32_t id) { m_symbolSourceId = id; }
  uint32_t GetSymbolSourceId() const { return m_symbolSourceId; }

  // ---- icons (TRShapeIcons.cpp) ----
  // The icon of the URL as a packed DIB owned by the set's cache (null when none).
  static const PackedDib* GetIconDib(TRShape& set, const KwString& url, COLORREF* color);
  // The vector point pattern of the URL in the symbol palette, for icons that have no
  // picture (null when the URL names none); owned by the palette.
  static const PntPat* GetIconVectorPattern(TRShape& set, const KwString& url);

 private:
  struct IconEntry {
    PackedDib dib;
    COLORREF transparent = 0x00FFFFFF;
    int32_t tpMode = 0;
  };
  void Modified() { SetModified(1); }

  std::vector<std::unique_ptr<TRElm>> m_elements;
  std::map<KwString, IconEntry> m_icons;
  std::map<KwString, TRShapeKmlStyle> m_kmlStyles;
  uint32_t m_symbolSourceId = 0;
};

// Circle geometry (TRShapeCircle.cpp).
// n + 1 vertices, the last equal to the first; mode bit 0: plane, else geodesic (GRS80).
void MakeCirclePoints(const _FPOINT& center, double radius, TRPointList& out, int32_t n, uint32_t mode);
void MakeCirclePointsThrough(const _FPOINT& center, const _FPOINT& through, TRPointList& out, int32_t n, uint32_t mode);
int CircleToUtm(const _FPOINT& ll, _FPOINT& out, double zoneLon);
int CircleFromUtm(const _FPOINT& u, _FPOINT& out, double zoneLon);
void MakeCirclePolygon(TRShape::TRPolygon& polygon, const _FPOINT& center, double radius);

// GeoJSON helpers shared with the layer import and export.
AbgrColor ParseWebColor(const KwString& color, const KwString* opacity);
int32_t ParseIconSizeText(const KwString& text, int32_t& w, int32_t& h);
uint32_t ColorrefToRgb(uint32_t c);

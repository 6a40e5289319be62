#pragma once
// The older drawing-shape set, still found in older projects: icons, texts, lines,
// polygons and ground circles, stored in the project as one KML document (CJShapeKml.cpp)
// and read back from it; nothing edits it any more. Element indices count from 1; a bad
// index gives null.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "foundation/KwTypes.h"
#include "graphics/KwDib.h"
#include "model/base/VltBase.h"
#include "platform/KwString.h"

class CFile;
class KwBinaryReader;
class KwBinaryWriter;
class KwProgress;
class KwXmlReader;
class Runtime;

// Registers the set's class with the hand-off registry, so that projects keep real sets.
void CJShapeStartup(Runtime& runtime);

// Copies `size` bytes at the file's position into a new temporary KML file (name prefix
// given) and has the object load it; the loader's result, 0 when no temporary file could be
// made. The temporary file is deleted.
int32_t ShapeReadThroughTempFile(VltBase& object, CFile& file, int64_t size, const char16_t* prefix, int32_t* error,
                                 KwProgress* progress);

// n + 1 points around the centre, geodesically on GRS80 from due north clockwise, the last
// equal to the first.
void MakeCircleRing(const _FPOINT& center, double radius, std::vector<_FPOINT>& ring, int32_t n);

class CJShape : public VltBase {
 public:
  enum ElmType : int32_t { kPoint = 1, kText = 2, kLine = 3, kPolygon = 4, kCircle = 5 };

  class CJElm {
   public:
    virtual ~CJElm() = default;
    virtual int32_t SaveToBuffer(std::vector<uint8_t>& buffer) const;
    virtual int32_t LoadBase(KwBinaryReader& in);
    // The buffer's size, or 0 (the bare base, or bytes that end early).
    virtual int32_t LoadFromBuffer(const std::vector<uint8_t>& buffer);
    virtual void SetVisible(int32_t value) { visible = value; }
    // The points taken into the rectangle (0: it is left alone).
    virtual int32_t GetBounds(_FRECT& rect) const;
    virtual void Offset(double dx, double dy);
    bool IsVisible() const { return visible == 1; }

    int32_t type = 0;
    int32_t visible = 1;
    int32_t cflag = 0;
    int32_t cflag2 = 0;
    KwString name;
    KwString description;
    KwString attrs;

   protected:
    void SaveBase(KwBinaryWriter& out) const;
    virtual bool LoadOwn(KwBinaryReader& in);
    virtual void SaveOwn(KwBinaryWriter& out) const;
  };

  class CJPoint : public CJElm {
   public:
    CJPoint() { type = kPoint; }
    int32_t GetBounds(_FRECT& rect) const override;
    void Offset(double dx, double dy) override;
    KwString icon;
    double scale = 1.0;
    _FPOINT position;

   protected:
    bool LoadOwn(KwBinaryReader& in) override;
    void SaveOwn(KwBinaryWriter& out) const override;
  };

  class CJText : public CJElm {
   public:
    CJText() { type = kText; }
    int32_t GetBounds(_FRECT& rect) const override;
    void Offset(double dx, double dy) override;
    uint32_t color = 0xB200FFFF;
    uint32_t bkColor = 0x00FFFFFF;
    double size = 1.0;
    int32_t tflag = 0;
    _FPOINT position;

   protected:
    bool LoadOwn(KwBinaryReader& in) override;
    void SaveOwn(KwBinaryWriter& out) const override;
  };

  class CJLine : public CJElm {
   public:
    CJLine() { type = kLine; }
    int32_t GetBounds(_FRECT& rect) const override;
    void Offset(double dx, double dy) override;
    int32_t lineStyle = 0;
    double width = 1.0;
    uint32_t color = 0xB200FFFF;
    std::vector<_FPOINT> points;

   protected:
    bool LoadOwn(KwBinaryReader& in) override;
    void SaveOwn(KwBinaryWriter& out) const override;
  };

  class CJPolygon : public CJElm {
   public:
    CJPolygon() { type = kPolygon; }
    int32_t GetBounds(_FRECT& rect) const override;
    void Offset(double dx, double dy) override;
    int32_t lineStyle = 0;
    double width = 0.0;
    uint32_t lineColor = 0xB200FFFF;
    int32_t fillStyle = 1;
    uint32_t fillColor = 0x7F00FF80;
    std::vector<_FPOINT> ring;

   protected:
    bool LoadOwn(KwBinaryReader& in) override;
    void SaveOwn(KwBinaryWriter& out) const override;
  };

  class CJCircle : public CJElm {
   public:
    CJCircle() { type = kCircle; }
    int32_t GetBounds(_FRECT& rect) const override;
    // The centre moves (its height to 0) and the ring is made again.
    void Offset(double dx, double dy) override;
    // Rebuilds the ring (181 points) and keeps the centre and radius; the ring's size.
    int32_t SetCircle(const _FPOINT& center, double radius);
    int32_t lineStyle = 0;
    double width = 1.0;
    uint32_t lineColor = 0xB200FFFF;
    int32_t fillStyle = 1;
    uint32_t fillColor = 0x7F00FF80;
    _FPOINT center;
    double radius = 0.0;
    std::vector<_FPOINT> ring;

   protected:
    bool LoadOwn(KwBinaryReader& in) override;
    void SaveOwn(KwBinaryWriter& out) const override;
  };

  struct LabelStyle {
    uint32_t color = 0xB200FFFF;
    double scale = 1.0;
  };
  struct IconStyle {
    KwString href;
    double scale = 1.0;
  };
  struct LineStyle {
    uint32_t color = 0xB200FFFF;
    double width = 1.0;
  };
  struct PolyStyle {
    uint32_t color = 0x7F00FF80;
    int32_t fill = 1;
  };

  CJShape();
  ~CJShape() override;

  int32_t GetElementCount() const { return int32_t(m_elements.size()); }
  CJElm* GetElement(int32_t i) const;
  CJElm* GetVisibleElement(int32_t i) const;
  int32_t CountVisibleElements() const;
  // Takes the element (rings closed when their ends differ in x or y); the new count.
  int32_t AddElement(std::unique_ptr<CJElm> elm);

  // The icon's picture, loaded once: a name that failed stays null for the set's life.
  const PackedDib* GetIconDib(const KwString& name);
  static PackedDib LoadIconDib(const KwString& path);

  const std::map<KwString, LabelStyle>& LabelStyles() const { return m_labelStyles; }
  const std::map<KwString, IconStyle>& IconStyles() const { return m_iconStyles; }
  const std::map<KwString, LineStyle>& LineStyles() const { return m_lineStyles; }
  const std::map<KwString, PolyStyle>& PolyStyles() const { return m_polyStyles; }

  // ---- KML body (CJShapeKml.cpp) ----
  bool WriteBody(CFile& file, int32_t* error, KwProgress* progress) override;
  // The rest of the file, read as the set's KML body (a project item's stored bytes).
  bool ReadBody(CFile& file, int32_t* error, KwProgress* progress) override;
  // Appends the placemarks of the file's Folder; false only when it cannot be opened.
  bool LoadFile(const KwString& path, int32_t* error, KwProgress* progress) override;
  int32_t WriteKmlDocument(CFile& file) const;
  // Reads `size` bytes at the file's position through a temporary file into the object.
  static int32_t ReadFromProject(VltBase& object, CFile& file, int64_t size, int32_t* error, KwProgress* progress);

 private:
  int32_t ReadKmlNode(KwXmlReader& reader);
  int32_t ReadKmlStyle(KwXmlReader& reader);
  int32_t ReadKmlFolder(KwXmlReader& reader);
  int32_t ReadKmlPlacemark(KwXmlReader& reader);

  std::vector<std::unique_ptr<CJElm>> m_elements;
  std::map<KwString, LabelStyle> m_labelStyles;
  std::map<KwString, IconStyle> m_iconStyles;
  std::map<KwString, LineStyle> m_lineStyles;
  std::map<KwString, PolyStyle> m_polyStyles;
  std::map<KwString, PackedDib> m_icons;  // empty: the icon could not be had
};

#pragma once
// Quick shapes: light annotations placed on the map without creating layer items
// (measurement lines and areas, rectangles, circles, arrows, small symbols, texts and
// point patterns), kept by a project in one VltQShape set and stored as XML.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/KwArray.h"
#include "foundation/KwTypes.h"
#include "model/base/VltBase.h"
#include "platform/KwString.h"

class CFile;
class CoordInfo;

// Longest memo or text the binary element form holds (in UTF-16 units); longer texts
// are cut on writing so that the reader never rejects a count the writer produced.
inline constexpr int32_t kQShapeMaxText = 7999;

struct QShapeMemo {
  int32_t kind = 0;
  KwString text;
  bool IsEmpty() const { return kind == 0 && text.empty(); }
};

class QShapeElm {
 public:
  QShapeElm();
  QShapeElm(const QShapeElm& other);  // fresh uID; Hide and Mark start at 0
  QShapeElm& operator=(const QShapeElm&) = delete;
  virtual ~QShapeElm() = default;

  virtual std::unique_ptr<QShapeElm> Clone() const { return std::make_unique<QShapeElm>(*this); }
  // The binary element form at the file's position. Read returns false when the file
  // ends before the element does (fields read so far are kept).
  virtual void Write(CFile& file) const;
  virtual bool Read(CFile& file);
  virtual bool GetBounds(_FRECT& out) const;
  virtual bool IsVector() const { return false; }
  virtual bool IsSymbol() const { return false; }
  virtual bool IsText() const { return false; }
  virtual bool IsPattern() const { return false; }
  // Type above 0, and a vector shape with at least two points.
  bool IsValid() const;

  uint64_t uID;
  int64_t uTm;
  int32_t Type = 0;
  uint8_t Fix = 1;
  uint8_t Hide = 0;
  uint8_t Mark = 0;
  QShapeMemo memo;
};

class QShapeV : public QShapeElm {
 public:
  QShapeV() = default;
  QShapeV(const QShapeV& other) = default;
  std::unique_ptr<QShapeElm> Clone() const override { return std::make_unique<QShapeV>(*this); }
  void Write(CFile& file) const override;
  bool Read(CFile& file) override;
  bool GetBounds(_FRECT& out) const override;
  bool IsVector() const override { return true; }

  KwArray<_FPOINT> points;
  int32_t LineType = 0;
  float Width = 1.0f;
  uint32_t Color = 0xFF0000;
  float Arrow = 0;
  uint32_t ArrowFlag = 0;
  int32_t FillType = -1;
  uint32_t FillColor = 0x0000FF;
  float Alpha = 1.0f;
};

class QShapeS : public QShapeElm {
 public:
  QShapeS() = default;
  QShapeS(const QShapeS& other) = default;
  std::unique_ptr<QShapeElm> Clone() const override { return std::make_unique<QShapeS>(*this); }
  void Write(CFile& file) const override;
  bool Read(CFile& file) override;
  bool GetBounds(_FRECT& out) const override;
  bool IsSymbol() const override { return true; }

  _FPOINT Pos;
  float Size = 5.0f;
  uint32_t Color = 0x0000FF;
  int32_t Open = 0;
};

class QShapeT : public QShapeElm {
 public:
  QShapeT() = default;
  QShapeT(const QShapeT& other) = default;
  std::unique_ptr<QShapeElm> Clone() const override { return std::make_unique<QShapeT>(*this); }
  void Write(CFile& file) const override;
  bool Read(CFile& file) override;
  bool GetBounds(_FRECT& out) const override;
  bool IsText() const override { return true; }

  _FPOINT Pos;
  float Height = 5.0f;
  uint32_t Color = 0x0000FF;
  uint8_t BkMode = 0;
  uint32_t ColorBk = 0xFFFFFFFFu;
  KwString Text;
  int32_t Align = 0;
};

class QShapePat : public QShapeElm {
 public:
  QShapePat() = default;
  QShapePat(const QShapePat& other) = default;
  std::unique_ptr<QShapeElm> Clone() const override { return std::make_unique<QShapePat>(*this); }
  void Write(CFile& file) const override;
  bool Read(CFile& file) override;
  bool GetBounds(_FRECT& out) const override;
  bool IsPattern() const override { return true; }

  _FPOINT Pos;
  int32_t RenderID = 0;
  double Size = 0;
};

// A new element of the class its Type names (0 or less: a vector shape).
std::unique_ptr<QShapeElm> NewQShapeElm(int32_t type);
// Reads an element whose class is not known beforehand: the common part decides the
// class, then the element is read again from its first byte. Null when the file ends early.
std::unique_ptr<QShapeElm> ReadQShapeElm(CFile& file);

// What a quick-shape set asks of the project that owns it. VltQShapeStartup installs it;
// without it a set has no owner services.
class VltQShapeOwner {
 public:
  virtual ~VltQShapeOwner() = default;
  // Records the undo step of an added quick shape at `position`; its result.
  virtual int RecordAddedQShape(uint32_t ownerId, uint32_t setId, int32_t position) = 0;
  // The coordinate system of the owner's current layer; false when it has none.
  virtual bool GetCurrentLayerSystem(uint32_t ownerId, CoordInfo& out) = 0;
};
// Installs the owner services in the current Runtime (null removes them); the previous
// ones are returned.
VltQShapeOwner* VltSetQShapeOwner(VltQShapeOwner* owner);

class VltQShape : public VltBase {
 public:
  VltQShape();
  ~VltQShape() override;

  void SetOwner(const VltBase* owner) override;
  void SetModified(int32_t flag) override;
  bool ReadBody(CFile& file, int32_t* error, KwProgress* progress) override;
  bool WriteBody(CFile& file, int32_t* error, KwProgress* progress) override;
  void XmlBeginChild(const COXParserElement*, VltBaseParser*) override {}
  int32_t ReadXmlElement(const COXParserElement* element, VltBaseParser* parser) override;
  void XmlEndChild(const COXParserElement*, VltBaseParser*) override {}
  void XmlEndObject(VltBaseParser* parser) override;
  bool WriteXmlElement(KwXmlWrite& writer, int32_t depth, KwProgress* progress) override;

  int32_t GetCount() const { return static_cast<int32_t>(m_elements.size()); }
  // 1-based; null for positions outside the list, empty entries and invalid elements.
  QShapeElm* GetElement(int32_t position) const;
  bool HasElements() const;
  int AddVector(const QShapeV& element);
  int AddText(const QShapeT& element);
  int AddPattern(const QShapePat& element);
  int InsertElement(int32_t position, std::unique_ptr<QShapeElm> element);
  // With del 0 the element is handed to the caller through `taken`.
  int RemoveElement(int32_t position, int32_t del, std::unique_ptr<QShapeElm>* taken = nullptr);
  void RemoveAll() { m_elements.clear(); }
  int ReportAdded(int32_t count);
  // Appends as read, without the checks of the Add operations.
  void AppendRead(std::unique_ptr<QShapeElm> element) { m_elements.push_back(std::move(element)); }

  int32_t Std = 0;
  int32_t Type = 0;
  int32_t Kei = 0;
  int32_t Zone = 0;

 private:
  int AddCopy(const QShapeElm& element);

  std::vector<std::unique_ptr<QShapeElm>> m_elements;
};

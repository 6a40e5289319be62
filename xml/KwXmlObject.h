#pragma once
// A small in-memory XML document tree (name, data, comment, ordered attributes and
// children per node) with its own compact file form, the key tree: every node a "KEY"
// element and every attribute an "ATTR" element.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/KwString.h"

class CFile;
class COXParserElement;
class KwXmlWrite;

class KwXmlAttr {
 public:
  KwXmlAttr();
  KwXmlAttr(const char16_t* name, const char16_t* value);
  KwXmlAttr(const KwXmlAttr& other);
  KwXmlAttr& operator=(const KwXmlAttr& other);

  int32_t m_serial;
  KwString m_name;
  KwString m_value;
};

class KwXmlObject {
 public:
  explicit KwXmlObject(const char16_t* name = nullptr, const char16_t* data = nullptr);
  static std::unique_ptr<KwXmlObject> KwXmlObjectInt(const char16_t* name, int32_t value);
  virtual ~KwXmlObject();
  KwXmlObject(const KwXmlObject&) = delete;
  KwXmlObject& operator=(const KwXmlObject&) = delete;

  // Deletes children and attributes, clears the parent, empties name and data.
  virtual void Clear();

  void SetName(const char16_t* name) { m_name = name ? name : u""; }
  void SetData(const char16_t* data) { m_data = data ? data : u""; }
  void SetComment(const char16_t* comment);
  void SetParent(KwXmlObject* parent) { m_parent = parent; }
  const KwString& GetName() const { return m_name; }
  const KwString& GetData() const { return m_data; }
  const KwString& GetComment() const { return m_comment; }
  KwXmlObject* GetParent() const { return m_parent; }
  int32_t GetSerial() const { return m_serial; }

  int GetChildCount() const { return m_children ? static_cast<int>(m_children->size()) : 0; }
  int GetAttrCount() const { return m_attrs ? static_cast<int>(m_attrs->size()) : 0; }
  KwXmlObject* GetChild(int index) const;
  KwString GetAttrName(int index) const;
  KwString GetAttrData(int index) const;
  void AddChild(std::unique_ptr<KwXmlObject> child);
  void AddAttr(const KwXmlAttr& attr);

  std::unique_ptr<KwXmlObject> Clone() const;
  int FromElement(const COXParserElement* element);
  int LoadStream(CFile* file, uint64_t length, KwString* errorText = nullptr);
  int LoadFile(const KwString& path, KwString* errorText = nullptr);
  int WriteKeyTree(KwXmlWrite* writer, int depth) const;
  int SaveKeyTree(CFile* file, int encoding = 0) const;
  int FromKeyTree(const COXParserElement* element);
  int LoadKeyTreeBuffer(const uint8_t* bytes, size_t length, KwString* errorText = nullptr);

 private:
  int32_t m_serial;
  KwString m_name;
  KwString m_data;
  KwString m_comment;
  KwXmlObject* m_parent = nullptr;
  std::unique_ptr<std::vector<std::unique_ptr<KwXmlObject>>> m_children;
  std::unique_ptr<std::vector<KwXmlAttr>> m_attrs;
};

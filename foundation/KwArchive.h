#pragma once
// The archive a serialisable class writes itself to and reads itself from: one object that
// either stores (over a binary writer) or loads (over a binary reader), so that a class's
// Serialize keeps its fields in one place for both directions. Values are little-endian,
// field by field (platform/KwBinary.h).
#include "platform/KwBinary.h"

class KwArchive {
 public:
  explicit KwArchive(KwBinaryWriter& writer) : m_writer(&writer) {}
  explicit KwArchive(KwBinaryReader& reader) : m_reader(&reader) {}

  bool IsStoring() const { return m_writer != nullptr; }
  bool IsLoading() const { return m_reader != nullptr; }
  // The writer of a storing archive, the reader of a loading one.
  KwBinaryWriter& Writer() { return *m_writer; }
  KwBinaryReader& Reader() { return *m_reader; }

 private:
  KwBinaryWriter* m_writer = nullptr;
  KwBinaryReader* m_reader = nullptr;
};

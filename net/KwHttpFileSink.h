#pragma once
// The sink that writes the body of a 200 answer into an open file; other answers are not
// kept. A failed write stops the transfer; `keepGoing`, when given, is asked between pieces.
#include <functional>
#include <utility>

#include "net/KwHttpTransport.h"
#include "platform/CFile.h"

class KwHttpFileSink : public KwHttpSink {
 public:
  explicit KwHttpFileSink(CFile& file, std::function<bool()> keepGoing = {})
      : m_file(file), m_keepGoing(std::move(keepGoing)) {}
  bool Begin(int32_t status, int64_t) override { return status == 200; }
  bool Piece(const uint8_t* data, size_t length) override {
    try {
      m_file.Write(data, static_cast<uint32_t>(length));
    } catch (const CFileException&) {
      return false;
    }
    return true;
  }
  bool KeepGoing() override { return !m_keepGoing || m_keepGoing(); }

 private:
  CFile& m_file;
  std::function<bool()> m_keepGoing;
};

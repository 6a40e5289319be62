#pragma once
// Sign records: who saved a signed model file and when. A signed file (see
// VltBase::WriteSignedFile) carries the list of its saves behind the enciphered body,
// together with the SHA-1 digest of the plain body, so that a reader can prove the body
// it deciphered is the one that was written.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/VltBlockData.h"
#include "platform/KwString.h"

class CFile;
class KwCryptEx;

// One save: two identity numbers, the time (seconds since 1970 UTC) and three identity
// texts. Plain form: a 32-byte head (32, 1, 3, 0, numbers, time), three 16-byte text
// entries, then the texts as text sections counted from the record's start.
class VltSign : public VltBlockData {
 public:
  static constexpr int32_t kHeadSize = 32;
  static constexpr int32_t kTextCount = 3;

  int ReadBlock(CFile& file, int64_t length) override;
  int WriteBlock(CFile& file) override;
  // Same identity: numbers and texts equal (exactly).
  bool SameIdentity(const VltSign& other) const {
    return number1 == other.number1 && number2 == other.number2 && texts == other.texts;
  }
  bool operator==(const VltSign& other) const { return SameIdentity(other) && time == other.time; }

  int32_t number1 = 0;
  int32_t number2 = 0;
  int64_t time = 0;
  std::array<KwString, kTextCount> texts;
};

// The identity new records take. This program leaves it at zero numbers and empty texts.
const VltSign& VltSignCurrentIdentity();

// The built-in key of sign parts written or read without the password's cipher. A
// deployment may set "SignKey" in section "SystemEnvMgr"; the default is the one the
// stored files have always used.
inline constexpr char kVltSignKeyDefault[] = "%*q+ve!k4731";
std::string VltSignKey();

class VltSignList {
 public:
  static constexpr int32_t kHeadSize = 112;
  using Digest = std::array<uint8_t, 20>;

  VltSignList() { Init(); }
  void Init() {
    m_records.clear();
    m_digest.fill(0);
  }
  void Assign(const VltSignList& other) {
    m_records = other.m_records;
    m_digest = other.m_digest;
  }
  // Writes the sign part at the file's position: the enciphered head, the directory of
  // the records and each record enciphered on its own. Null cipher: the built-in key.
  void Write(CFile& file, KwCryptEx* cipher) const;
  // Reads a sign part at the file's position; 1 when the head was read and names at
  // least one record. Records that do not read are skipped.
  int Read(CFile& file, int64_t length, KwCryptEx* cipher);
  // Records a save at `time` (0 = now): the last record's time is moved on when it has
  // the current identity and no new record is forced, otherwise a record is appended.
  int AddOrTouch(int64_t time, int32_t forceNew);

  const std::vector<VltSign>& GetRecords() const { return m_records; }
  std::vector<VltSign>& Records() { return m_records; }
  const Digest& GetDigest() const { return m_digest; }
  void SetDigest(const Digest& digest) { m_digest = digest; }
  bool operator==(const VltSignList& other) const { return m_records == other.m_records && m_digest == other.m_digest; }

 private:
  std::vector<VltSign> m_records;
  Digest m_digest{};
};

#include "model/project/legacy/VltProjectEnvelope.h"

#include <cstring>
#include <memory>
#include <vector>

#include "foundation/KwCryptEx.h"
#include "foundation/KwFile.h"
#include "foundation/KwProfile.h"
#include "foundation/KwProgress.h"
#include "foundation/KwScrambler.h"
#include "foundation/KwSha1.h"
#include "model/base/VltSign.h"
#include "model/project/VltMgr.h"
#include "model/project/legacy/VltOldRecords.h"
#include "platform/KwBinary.h"
#include "platform/KwLastError.h"

bool VltCryptFront::Parse(const uint8_t* bytes) {
  KwBinaryReader in({bytes, size_t(kSize)});
  size = in.I32();
  in.Skip(8);
  marker = in.I32();
  std::memcpy(digest.data(), bytes + 16, digest.size());
  KwBinaryReader dir({bytes + 52, kEntryCount * _FILEPTR_S::kSize});
  for (auto& entry : entries) entry.Read(dir);
  return size == kSize && marker == kMarker;
}

std::string VltProjectCheckText() {
  KwString text;
  KwGetProfileString(text, u"SystemEnvMgr", u"ProjectCheckText", u"", nullptr);
  if (text.empty()) return kVltProjectCheckTextDefault;
  return KwUtf16ToUtf8(text);
}

namespace {

using namespace vlt_old;

// Whether the deciphered check block proves the password. Our own check text proves it;
// a writer elsewhere may have chosen another text of the same form, and then the body's
// digest stands in for it: a wrong key turns the block into bytes that are almost never
// eleven printable characters, and a body deciphered with it fails the digest.
bool CheckTextAccepted(const uint8_t* text, size_t length) {
  const std::string ours = VltProjectCheckText();
  if (length == ours.size() && std::memcmp(text, ours.data(), length) == 0) return true;
  if (length != std::strlen(kVltProjectCheckTextDefault)) return false;
  for (size_t i = 0; i < length; ++i)
    if (text[i] < 0x20 || text[i] > 0x7e) return false;
  return true;
}

}  // namespace

int32_t VltMgr::ReadProjectFront(CFile& file, int32_t* error, KwProgress* progress) {
  VltNotifyLevelScope hold(0);
  const int64_t start = int64_t(file.GetPosition());
  uint8_t raw[VltCryptFront::kSize];
  const bool whole = file.Read(raw, VltCryptFront::kSize) == uint32_t(VltCryptFront::kSize);
  VltCryptFront front;
  const bool isFront = whole && front.Parse(raw);
  file.Seek(start, CFile::begin);
  if (isFront) return ReadEncryptedProject(file, error, progress);
  return ReadProjectOld(file, error, progress);
}

int32_t VltMgr::ReadEncryptedProject(CFile& file, int32_t* error, KwProgress* progress) {
  const int64_t start = int64_t(file.GetPosition());
  uint8_t raw[VltCryptFront::kSize] = {};
  VltCryptFront front;
  front.Init();
  if (file.Read(raw, VltCryptFront::kSize) != uint32_t(VltCryptFront::kSize) || !front.Parse(raw))
    return VltFail(error, kVltEnvelopeBadFront, u"encrypted project: the front block is damaged");
  const bool isSigned = front.IsSigned();
  const std::string password = NarrowPassword(*this, 255);
  KwCryptEx cipher;
  int64_t bodyLength = -1;  // -1: to the end of the file

  if (isSigned) {
    cipher.Init(password.data(), password.size());
    const _FILEPTR_S& check = front.entries[0];
    // A check block of 256 bytes or more cannot hold the check text: refuse it before
    // anything is sized by it.
    bool proved = false;
    if (check.count == 1 && check.size > 0 && check.size < 256) {
      uint8_t block[256] = {};
      if (ReadSectionV6(file, check, block, check.size, 1, start, 0)) {
        uint8_t text[256] = {};
        const uint64_t n = cipher.Decrypt(block, uint64_t(check.size), text, sizeof text - 1, nullptr);
        proved = n > 0 && n < 256 && CheckTextAccepted(text, size_t(n));
      }
    }
    if (!proved) return VltFail(error, kVltEnvelopeWrongPassword, u"encrypted project: the password is wrong");
    bodyLength = start + front.entries[1].offset - int64_t(file.GetPosition());
    if (bodyLength < 0) bodyLength = 0;
  } else {
    file.Seek(start + VltCryptFront::kSize, CFile::begin);
    KwString stored;
    const _FILEPTR_S& entry = front.entries[0];
    if (entry.size > 0 && entry.count > 0) ReadSectionStringV6(file, entry, stored, start, kVltSectionScrambled);
    if (stored != GetPassword())
      return VltFail(error, kVltEnvelopeWrongPassword, u"encrypted project: the password is wrong");
  }

  KwFile temp;
  temp.OpenTemp(KwFile::kTempRemoveOnClose);
  std::vector<uint8_t> buffer(kVltCryptChunk);
  KwSha1 digest;
  KwScrambler scrambler(password.data(), password.size(), 0);
  uint64_t done = 0;
  for (;;) {
    uint64_t chunk = kVltCryptChunk;
    if (isSigned) chunk = std::min<uint64_t>(chunk, uint64_t(bodyLength) - done);
    if (chunk < 1) break;
    if (progress && progress->IsCancelled())
      return VltFail(error, kVltEnvelopeCancelled, u"encrypted project: the read was cancelled");
    const uint32_t n = file.Read(buffer.data(), uint32_t(chunk));
    if (n < 1) break;
    done += n;
    if (isSigned)
      cipher._Decrypt(buffer.data(), n);  // a failure shows as a damaged body below
    else
      scrambler.Process(buffer.data(), n);
    digest.Add(buffer.data(), n);
    try {
      temp.Write(buffer.data(), n);
    } catch (const CFileException& e) {
      KwSetLastErrorFromErrno(e.m_lOsError > 0 ? int(e.m_lOsError) : EIO, u"encrypted project: the temporary file");
      return VltFail(error, kVltEnvelopeTempWrite);
    }
  }
  std::array<uint8_t, KwSha1::kLength> sum{};
  if (!digest.Finish(sum.data()) || sum != front.digest)
    return VltFail(error, kVltEnvelopeBadDigest, u"encrypted project: the body's digest does not match");

  temp.Seek(0, CFile::begin);
  const int32_t result = ReadProjectOld(temp, error, progress);
  temp.Close();

  if (isSigned) {
    // The sign records belong to the file even when its body turned out unreadable.
    const int64_t here = int64_t(file.GetPosition());
    VltSignList signs;
    const _FILEPTR_S& entry = front.entries[1];
    if (file.Seek(start + entry.offset, CFile::begin) == start + entry.offset) {
      cipher.Init(password.data(), password.size());
      signs.Read(file, entry.size, &cipher);
    }
    file.Seek(here, CFile::begin);
    SetSignList(signs);
  }
  return result;
}

#include "model/base/VltFileHeader.h"

#include <algorithm>

#include "foundation/KwScrambler.h"
#include "model/base/VltFileError.h"
#include "model/base/VltSection.h"
#include "platform/KwBinary.h"

bool VltFileHeader::ReadFrom(CFile& file) {
  std::array<uint8_t, kSize> buffer{};
  if (!VltReadExact(file, buffer.data(), kSize)) return false;
  bytes = buffer;
  return true;
}

bool VltFileHeader::FromBytes(std::span<const uint8_t> data) {
  if (data.size() < kSize) return false;
  std::copy_n(data.begin(), kSize, bytes.begin());
  return true;
}

std::string_view VltFileHeader::TextAt(size_t offset, size_t size) const {
  const char* p = reinterpret_cast<const char*>(bytes.data() + offset);
  size_t n = 0;
  while (n < size && p[n] != 0) ++n;
  return std::string_view(p, n);
}

FileStamp VltFileHeader::GetStamp() const {
  FileStamp stamp;
  KwBinaryReader in(std::span<const uint8_t>(bytes.data() + kStampOffset, FileStamp::kSize));
  stamp.Read(in);
  return stamp;
}

uint32_t VltFileHeader::Checksum(const uint8_t* data, size_t length) {
  uint32_t sum = 0;
  for (size_t i = 0; i < length; ++i) {
    uint32_t v = data[i];
    for (size_t k = 0; k < i; ++k) v = (v << 1) | ((v >> 7) & 1u);
    sum += v * uint32_t(i + 1);
  }
  return sum;
}

int VltFileHeader::Check(int32_t* error, const char* password) {
  if (GetHeaderSize() != kSize ||
      Checksum(bytes.data() + kIdentityOffset, kSize - kIdentityOffset) != GetStoredChecksum()) {
    return VltFail(error, kVltErrBadLegacyHeader, u"file header: the size or checksum is wrong");
  }
  const std::string_view identity = GetIdentity();
  if (identity == kIdentityVer5 || identity == kIdentityVer4) return 1;
  if (!password) {
    if (GetPasswordText().empty()) return 1;
    return VltFail(error, kVltErrPassword, u"file header: the file needs a password");
  }
  if (*password == 0) return VltFail(error, kVltErrPassword, u"file header: the file needs a password");

  const std::array<uint8_t, kSize> copy = bytes;
  KwUnscrambleBytes(bytes.data() + kIdentityOffset, kSize - kIdentityOffset, kHeaderKey);
  const std::string_view stored = GetPasswordText();
  if (GetIdentity() == kIdentityVer5 && (stored.empty() || stored == std::string_view(password))) return 1;
  bytes = copy;
  return VltFail(error, kVltErrPassword, u"file header: the password is wrong");
}

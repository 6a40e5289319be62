// The signed form of a model file: the object's plain body enciphered under its password,
// then the sign part (the save records with the digest of the plain body), then a 16-byte
// trailer: the sign part's length and the marker "%6-al#*" with its NUL.
#include <cstring>
#include <memory>

#include "foundation/KwCodePage.h"
#include "foundation/KwCryptEx.h"
#include "foundation/KwFile.h"
#include "foundation/KwPath.h"
#include "model/base/VltBase.h"
#include "model/base/VltFileError.h"
#include "model/base/VltSign.h"
#include "platform/KwBinary.h"
#include "platform/KwLastError.h"
#include "platform/KwReplaceFile.h"

namespace {

constexpr char kSignedMarker[8] = {'%', '6', '-', 'a', 'l', '#', '*', '\0'};
constexpr int64_t kTrailerSize = 16;
constexpr int kMaxPassPhraseBytes = 1023;

// The password's bytes in the program's 8-bit code page, without terminator.
std::unique_ptr<KwCryptEx> PasswordCipher(const KwString& password) {
  char bytes[kMaxPassPhraseBytes + 1] = {};
  const int length = KwWideToMultiByte(password.c_str(), static_cast<int>(password.size()), bytes, sizeof(bytes));
  return std::make_unique<KwCryptEx>(bytes, static_cast<size_t>(length > 0 ? length : 0));
}

}  // namespace

bool VltBase::WriteSignedFile(const KwString& path, int32_t /*flags*/, int32_t* error, KwProgress* progress) {
  if (m_password.empty()) return VltFail(error, kVltErrPassword, u"a signed file needs a password");
  // The target is replaced only by a complete signed file: the output goes to a unique
  // sibling that is renamed over the target at the end, and a failure removes it.
  const std::string target = KwToNativePath(KwGetFullPath(path));
  if (target.empty()) return VltFail(error, kVltErrCannotCreate, u"no file name to write");
  KwReplaceFile replace(target);
  if (!replace.Open()) return VltFail(error, kVltErrCannotCreate);
  KwFile out(KwFile::kBuffered);
  if (!out.Open(KwUtf8ToUtf16(replace.TempPath()), CFile::typeBinary | CFile::modeReadWrite))
    return VltFail(error, kVltErrCannotCreate);
  std::unique_ptr<KwFile> body = KwCreateTempFile(KwFile::kTempRemoveOnClose);
  if (!body) return VltFail(error, kVltErrCannotCreate, u"signed file: no temporary file for the body");
  try {
    if (!WriteBody(*body, error, progress)) {
      out.Abort();
      return false;  // the body writer has set its error
    }
    std::unique_ptr<KwCryptEx> cipher = PasswordCipher(m_password);
    body->Seek(0, CFile::begin);
    const uint64_t bodyLength = body->GetLength();
    if (cipher->EncryptFile(body.get(), &out, 0, progress) != bodyLength) {
      out.Abort();
      return VltFail(error, kVltErrWriteFailed, u"signed file: the body was not encrypted whole");
    }
    AddSign(0, 0);
    m_signList->SetDigest(cipher->GetDigest());
    const int64_t signStart = int64_t(out.GetPosition());
    m_signList->Write(out, cipher.get());
    const int64_t signLength = int64_t(out.GetPosition()) - signStart;
    KwBinaryWriter trailer;
    trailer.WriteU64(static_cast<uint64_t>(signLength));
    trailer.WriteBytes(kSignedMarker, sizeof(kSignedMarker));
    VltWriteBuffer(out, trailer);
    out.Close();
  } catch (const CFileException&) {
    out.Abort();
    return VltFail(error, kVltErrWriteFailed);
  }
  body->Abort();
  if (!replace.Commit()) return VltFail(error, kVltErrCannotCreate);
  return true;
}

int32_t VltBase::ReadSignedFile(CFile* file, const char16_t* password, int32_t /*flags*/, int32_t* error,
                                KwProgress* progress) {
  if (!file) return 0;
  const uint64_t length = file->GetLength();
  if (length < uint64_t(kTrailerSize)) return 0;
  uint8_t trailer[kTrailerSize];
  if (file->Seek(int64_t(length) - kTrailerSize, CFile::begin) < 0 || !VltReadExact(*file, trailer, kTrailerSize) ||
      std::memcmp(trailer + 8, kSignedMarker, sizeof(kSignedMarker)) != 0)
    return 0;
  if (!password || !*password) return -1;
  KwBinaryReader in({trailer, size_t(kTrailerSize)});
  const uint64_t signLength = in.U64();
  // A sign part longer than the file is never sought: that would land before its start.
  if (signLength > length - kTrailerSize) return -2;
  const uint64_t bodyLength = length - kTrailerSize - signLength;
  std::unique_ptr<KwCryptEx> cipher = PasswordCipher(password);
  VltSignList list;
  file->Seek(int64_t(bodyLength), CFile::begin);
  if (!list.Read(*file, int64_t(signLength), cipher.get())) return -2;

  std::unique_ptr<KwFile> body = KwCreateTempFile(KwFile::kTempRemoveOnClose);
  if (!body || !body->IsOpen()) {
    VltFail(error, kVltErrCannotCreate, u"signed file: no temporary file for the body");
    return -3;
  }
  file->Seek(0, CFile::begin);
  // A run with no limit would go on into the sign part; an empty body cannot match.
  if (bodyLength == 0 || cipher->DecryptFile(file, body.get(), bodyLength, progress) != bodyLength ||
      cipher->GetDigest() != list.GetDigest()) {
    body->Abort();
    VltFail(error, kVltErrSignature, u"signed file: the body's digest does not match its signature");
    return -4;
  }
  SetSignList(list);
  body->Seek(0, CFile::begin);
  try {
    const bool ok = ReadBody(*body, error, progress);
    body->Abort();
    return ok ? 1 : 0;
  } catch (const CFileException&) {
    body->Abort();
    VltFail(error, kVltErrReadFailed, u"signed file: the body is cut short");
    return 0;
  }
}

// The entry for project files that are not of the current form and carry no encrypted
// front: the version-6 form (checked here, read by the project reader), or one of the
// forms of the older frame.
#include <vector>

#include "foundation/KwScrambler.h"
#include "model/base/VltInfoBlock.h"
#include "model/project/VltMgr.h"
#include "model/project/legacy/VltOldRecords.h"
#include "model/project/legacy/VltProjectV5.h"
#include "platform/KwLastError.h"

namespace {

using namespace vlt_old;

}  // namespace

int32_t VltMgr::ReadProjectOld(CFile& file, int32_t* error, KwProgress* progress) {
  SetError(error, 0);
  const int64_t start = int64_t(file.GetPosition());
  auto older = [&](int32_t code) -> int32_t {
    SetError(error, code);
    file.Seek(start, CFile::begin);
    int32_t ownError = 0;
    if (!ReadProjectV5(file, &ownError, progress)) return VltFail(error, ownError ? ownError : kVltErrOtherKind);
    SetError(error, 0);
    return int32_t(1);
  };
  VltInfoBlockV6 block;
  int32_t blockError = 0;
  if (!block.Read(&file, &blockError)) return older(blockError);
  if (block.GetKind() != VltInfoBlock::kKindProject || block.GetFormat() < VltInfoBlock::kMinOlderFormat)
    return older(kVltErrOtherKind);
  std::vector<uint8_t> header(kVltV6HeaderSize);
  if (file.Read(header.data(), kVltV6HeaderSize) != uint32_t(kVltV6HeaderSize) || Word(header, 0) != kVltV6HeaderSize)
    return VltFail(error, kVltErrReadFailed, u"project file (version 6): the project header is cut short");
  if (!block.GetPassword().empty()) {
    auto refuse = [&] { return VltFail(error, kVltErrPassword, u"project file (version 6): the password is wrong"); };
    if (block.GetPassword() != GetPassword()) return refuse();
    std::vector<uint8_t> copy(kVltV6HeaderSize, 0);
    file.Read(copy.data(), kVltV6HeaderSize);
    const std::string narrow = NarrowPassword(*this, 1023);
    if (narrow.empty()) return refuse();
    KwUnscrambleBytes(copy.data(), copy.size(), narrow.data(), narrow.size());
    if (copy != header) return refuse();
  }
  file.Seek(start, CFile::begin);
  int32_t result = 0;
  switch (Word(header, 12)) {
    case 0:
      result = _Read(file, error, progress, 0xFFFFFFFFu);
      if (!result) file.Seek(start, CFile::begin);
      break;
    case 1:
      result = ReadLinkedProject(file, error, progress);
      break;
    default:
      return VltFail(error, kVltErrBroken, u"project file (version 6): the header names an unknown project kind");
  }
  if (!result) return 0;
  StampRead(VltNowDate());
  SetLockModeValue(Word(header, 8));
  SetFormatVersion(600);
  return result;
}

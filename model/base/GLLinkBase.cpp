#include "model/base/GLLinkBase.h"

#include "foundation/KwProfile.h"
#include "model/base/VltBase.h"
#include "model/base/VltBlockHead.h"
#include "platform/KwBinary.h"
#include "platform/KwSystemNames.h"

namespace {

// The data behind the head: user name, computer name, save time, spare.
void ReadData(CFile& file, int64_t at, GLLinkBase& link) {
  if (at < 0 || file.Seek(at, CFile::begin) != at) return;
  ReadString(file, link.UserName, 0);
  ReadString(file, link.ComputerName, 0);
  uint8_t tail[8];
  if (!VltReadExact(file, tail, sizeof(tail))) return;
  KwBinaryReader in({tail, sizeof(tail)});
  link.SaveTime = in.I32();
  link.Spare = in.I32();
}

}  // namespace

GLLinkBase::GLLinkBase() { Refresh(); }

bool GLLinkBase::Refresh() {
  const bool allowed = KwGetProfileInt(u"SystemEnvMgr", u"RecordUserNames", 0) != 0;
  UserName = allowed ? KwGetLoginName() : KwString();
  ComputerName = allowed ? KwGetComputerName() : KwString();
  SaveTime = static_cast<int32_t>(static_cast<uint32_t>(VltNowSeconds()));
  Valid = 1;
  return true;
}

void GLLinkBase::Write(CFile& file) const {
  VltBlockHead head(kHeadSize);
  head.PutI32(4, kFormat);
  VltWriteBlockWithParts(file, head, [&](int64_t start) {
    const int64_t offset = int64_t(file.GetPosition()) - start;
    WriteString(file, UserName, 0);
    WriteString(file, ComputerName, 0);
    KwBinaryWriter tail;
    tail.WriteI32(SaveTime);
    tail.WriteI32(Spare);
    VltWriteBuffer(file, tail);
    head.PutI32(32, 1);                                             // count
    head.PutI64(40, int64_t(file.GetPosition()) - start - offset);  // size
    head.PutI64(48, offset);
  });
}

bool GLLinkBase::Read(CFile& file, int64_t length) {
  const int64_t start = int64_t(file.GetPosition());
  VltBlockHead head(kHeadSize);
  if (!head.Read(file, length)) return false;
  const int64_t offset = head.I64(48);
  if (head.I32(32) == 1 && offset >= 0 && offset < length) ReadData(file, start + offset, *this);
  Valid = 1;
  return true;
}

bool GLLinkBase::ReadOld(CFile& file, int64_t length) {
  const int64_t start = int64_t(file.GetPosition());
  VltBlockHead head(kHeadSizeOld);
  if (!head.Read(file, length)) return false;
  const int64_t offset = head.I64(40);
  if (head.I32(36) == 1 && offset >= 0 && offset < length) ReadData(file, start + offset, *this);
  Valid = 1;
  return true;
}

#include "model/base/VltXmlBody.h"

#include "model/base/VltBase.h"
#include "model/base/VltXmlWrite.h"
#include "platform/CFile.h"

bool VltWriteXmlBody(VltBase& object, CFile& file, KwProgress* progress) {
  VltXmlWrite writer;
  writer.SetEncoding(2);
  writer.SetFile(&file);
  writer.WriteDeclaration();
  if (!object.WriteXmlElement(writer, 0, progress)) return false;
  writer.WriteGeneratedOn();
  return true;
}

bool VltReadXmlBody(VltBase& object, CFile& file, KwProgress* progress) {
  const uint64_t at = file.GetPosition();
  const uint64_t length = file.GetLength();
  const bool ok = object.ReadXmlFileStream(file, int64_t(length > at ? length - at : 0), progress, nullptr);
  object.ClearModified();
  return ok;
}

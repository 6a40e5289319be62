#include "render/layout/VltPrintInfo.h"

#include <algorithm>
#include <mutex>

#include "model/base/VltBaseParser.h"
#include "model/base/VltBlockHead.h"
#include "model/base/VltSection.h"
#include "model/base/VltXmlWrite.h"
#include "model/project/VltMgr.h"
#include "platform/CFile.h"
#include "platform/KwFormat.h"
#include "xml/KwXmlValue.h"

namespace {

// The live objects, for ListAll and FromWinPrintInfo.
std::mutex& LiveLock() {
  static std::mutex lock;
  return lock;
}
std::vector<VltPrintInfo*>& Live() {
  static std::vector<VltPrintInfo*> live;
  return live;
}

}  // namespace

VltPrintInfo::VltPrintInfo() {
  VltBase::SetName(KwFormat(u"PrintInfo-%d", int32_t(GetId())).c_str());
  std::lock_guard<std::mutex> hold(LiveLock());
  Live().push_back(this);
}

VltPrintInfo::~VltPrintInfo() {
  std::lock_guard<std::mutex> hold(LiveLock());
  std::erase(Live(), this);
}

std::unique_ptr<VltBase> VltPrintInfo::CreateObject() { return std::make_unique<VltPrintInfo>(); }

int32_t VltPrintInfo::ListAll(std::vector<VltPrintInfo*>& out) {
  std::lock_guard<std::mutex> hold(LiveLock());
  out.insert(out.end(), Live().begin(), Live().end());
  return int32_t(Live().size());
}

VltPrintInfo* VltPrintInfo::FromWinPrintInfo(const WinPrintInfo* block) {
  std::vector<VltPrintInfo*> all;
  ListAll(all);
  for (VltPrintInfo* info : all)
    if (&info->Win == block) return info;
  return nullptr;
}

void VltPrintInfo::Copy(const VltPrintInfo& o) {
  if (this == &o) return;
  PrintView = o.PrintView;
  CurType = o.CurType;
  Win.Copy(o.Win);
  Image.Assign(o.Image);
  Aux.Assign(o.Aux);
  VltBase::SetName(o.GetName().c_str());
}

const _ROTRECT* VltPrintInfo::GetCurrentQRect() const {
  switch (CurType) {
    case kWinPrint: return &Win.PrintViewRect;
    case kImagePrint: return &Image.GetPrintArea();
    case kAuxPrint: return &Aux.GetPrintArea();
    default: return nullptr;
  }
}

int VltPrintInfo::GetCurrentPaperSize(double& width, double& height) const {
  switch (CurType) {
    case kWinPrint: width = Win.SizeX, height = Win.SizeY; return 1;
    case kImagePrint: width = Image.SizeX, height = Image.SizeY; return 1;
    case kAuxPrint: width = Aux.GetOutputWidth(), height = Aux.GetOutputHeight(); return 1;
    default: return 0;
  }
}

void VltPrintInfo::SetModified(int32_t flag) {
  if (IsReadOnly()) return;
  const bool before = IsModified();
  VltBase::SetModified(flag);
  if (before != IsModified()) {
    VltMgr* owner = GetOwner();
    NotifyModelEvent(20, int32_t(GetId()), owner ? int32_t(owner->GetId()) : 0, 1, 0, 0);
  }
}

bool VltPrintInfo::WriteBody(CFile& file, int32_t* error, KwProgress*) {
  try {
    VltBlockHead head(kHeadSize);
    VltWriteBlockWithParts(file, head, [&](int64_t start) {
      _FILEPTR_S entry;
      WriteSectionStringV6(file, entry, GetName(), start, 0);
      head.PutEntry(84, entry);
      WriteSectionObjectV6(file, entry, &Win, start, 0);
      head.PutEntry(36, entry);
      WriteSectionObjectV6(file, entry, &Image, start, 0);
      head.PutEntry(52, entry);
      WriteSectionObjectV6(file, entry, &Aux, start, 0);
      head.PutEntry(68, entry);
      head.PutU8(16, uint8_t(PrintView));
      head.PutI32(20, CurType);
    });
  } catch (const CFileException&) {
    if (error) *error = 103;
    return false;
  }
  VltBase::SetModified(0);
  return true;
}

bool VltPrintInfo::ReadBody(CFile& file, int32_t*, KwProgress*) {
  const int64_t start = int64_t(file.GetPosition());
  VltBlockHead head(kHeadSize);
  if (!head.Read(file, int64_t(VltBytesLeft(file)))) return false;
  PrintView = head.U8(16);
  CurType = head.I32(20);
  KwString name;
  if (ReadSectionStringV6Key7(file, head.Entry(84), name, start, 0) && !name.empty()) VltBase::SetName(name.c_str());
  ReadSectionObjectV6Key7(file, head.Entry(36), &Win, start, 0);
  ReadSectionObjectV6Key7(file, head.Entry(52), &Image, start, 0);
  ReadSectionObjectV6Key7(file, head.Entry(68), &Aux, start, 0);
  VltBase::SetModified(0);
  return true;
}

bool VltPrintInfo::WriteXmlElement(KwXmlWrite& writer, int32_t d, KwProgress*) {
  writer.PrintLine(d, u"<VltPrintInfo>");
  writer.WriteVltExVersion(d + 1);
  writer.PrintLine(d + 1, u"<Title>%s</Title>", XmlEscape(GetName()));
  writer.PrintLine(d + 1, u"<Flags PrintView=\"%d\" CurType=\"%d\" />", PrintView, CurType);
  Win.WriteXml(writer, d + 1);
  writer.PrintLine(d, u"</VltPrintInfo>");
  return true;
}

int32_t VltPrintInfo::ReadXmlElement(const COXParserElement* element, VltBaseParser* parser) {
  if (!element || element->GetName().empty()) return 0;
  const KwString& name = element->GetName();
  if (name == u"VltPrintInfo") {
    XmlEndObject(parser);
    return 1;
  }
  // Only direct children of the object's element are its own.
  if (!parser || !parser->IsInElement(u"VltPrintInfo", 1)) return 0;
  if (name == u"Title") {
    VltBase::SetName(KwXmlGetText(element).c_str());
    return 1;
  }
  if (name == u"Flags") {
    element->ForEachAttribute([&](const KwString& a, const COXAttribute* v) {
      if (a == u"PrintView") PrintView = KwXmlGetAttrInt(v);
      else if (a == u"CurType") CurType = KwXmlGetAttrInt(v);
    });
    return 1;
  }
  if (name == u"WinPrintInfo") {
    Win.ReadXml(*parser, element);
    return 1;
  }
  return 0;
}

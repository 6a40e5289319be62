// The project XML form: one <VltProject> document holding the project's layers, tables and
// both their folder shapes, rendering-parameter sets, display modes, system palette,
// script and background-project references. Every contained object writes and reads its
// own element; the project writes the sections around them and, while reading, creates
// the objects that read the elements inside it.
#include <deque>

#include "foundation/KwPath.h"
#include "foundation/KwProfile.h"
#include "foundation/KwProgress.h"
#include "foundation/KwTextCodec.h"
#include "model/base/VltBaseParser.h"
#include "model/base/VltKeptObject.h"
#include "model/base/VltLinkedFiles.h"
#include "model/base/VltXmlWrite.h"
#include "model/eshape/VltEShape.h"
#include "model/project/VltFolderXml.h"
#include "model/project/VltMgr.h"
#include "net/NetConnectParams.h"
#include "xml/KwXmlValue.h"

namespace {

// The key the project script is scrambled with in the XML form, shared by the writer and
// the reader. It only hides the text from a casual look; a deployment may set its own
// ("ScriptKey" in section "ProjectXml"), and files it writes then need the same setting.
KwString ProjectScriptKey() {
  KwString key;
  KwGetProfileString(key, u"ProjectXml", u"ScriptKey", u"");
  return key.empty() ? KwString(u"VltPrjScr") : key;
}

// Nesting bounds of the sections that hold projects in projects (written on the main
// thread only).
constexpr int32_t kMaxSectionDepth = 5;
int32_t g_pictureDepth = 0;
int32_t g_areaMapDepth = 0;

class DepthScope {
 public:
  explicit DepthScope(int32_t& depth) : m_depth(depth) { ++m_depth; }
  ~DepthScope() { --m_depth; }

 private:
  int32_t& m_depth;
};

// An object written into the form comes back only when it has an XML element of its own:
// a body kept for a class this build does not hold was read from a binary file and has none.
bool CarriesXml(const VltBase* object) {
  const auto* kept = dynamic_cast<const VltKeptObject*>(object);
  return !kept || kept->HasElement();
}

// A held object for an element: the class registered for it, else a keeper of the element.
template <class T = VltBase>
T* NewHandoff(KwStringView className) {
  std::unique_ptr<VltBase> object = VltCreateHandoff(className);
  if (auto* typed = dynamic_cast<T*>(object.get())) {
    object.release();
    return typed;
  }
  if constexpr (std::is_same_v<T, VltBase>)
    return nullptr;
  else
    return new T();
}

// Connection texts of a background project: the codec's letter form under a key from the
// settings (no key is built into the program).
KwString EncodeText(const KwString& text, const KwString& key) {
  if (text.empty()) return {};
  KwTextCodec codec;
  codec.m_compress = 0;
  if (!key.empty()) codec.SetKey(key);
  KwString out;
  codec.EncodeToString(text.data(), int64_t(text.size() * sizeof(char16_t)), out, 0);
  return out;
}

void WriteBkSource(KwXmlWrite& w, int32_t level, VltMgr& bk) {
  NetConnectParams* net = bk.IsNetProject() ? bk.GetNetParams(false) : nullptr;
  if (!net) {
    w.PrintLine(level, u"<FilePath>%s</FilePath>", XmlEscape(bk.GetPathName()));
    return;
  }
  KwString bkKey, passwordKey;
  KwGetProfileString(bkKey, u"ProjectXml", u"BkConnectKey", u"");
  KwGetProfileString(passwordKey, u"ProjectXml", u"BkPasswordKey", u"");
  const KwString password =
      bkKey.empty() || passwordKey.empty() ? KwString() : EncodeText(EncodeText(net->m_password, passwordKey), bkKey);
  w.PrintLine(level, u"<HttpConnect Url=\"%s\" UserName=\"%s\" Password=\"%s\" HttpOrgPath=\"%s\" />",
              XmlEscapeAttr(net->m_serverUrl), XmlEscapeAttr(EncodeText(net->m_user, bkKey)), XmlEscapeAttr(password),
              XmlEscapeAttr(net->m_refPath));
}

const COXAttribute* FindAttribute(const COXParserElement* element, KwStringView name) {
  for (size_t i = 0; i < element->NumAttributes(); ++i)
    if (XmlNameIs(element->GetAttribute(i)->GetName(), name)) return element->GetAttribute(i);
  return nullptr;
}

// Takes every item out of the tree (flat order) without deleting it.
template <class T>
std::deque<T*> TakeAllItems(VltFolder<T>& root) {
  std::deque<T*> pending;
  while (root.GetItemCount(kVltFolderWholeTree) > 0) {
    T* item = root.GetItemAt(0);
    if (!root.RemoveItemAt(0, false)) break;
    pending.push_back(item);
  }
  return pending;
}

// Rebuilds a tree's shape from its folder element. Items the description does not claim
// stay in the root, after the claimed ones, rather than being lost.
template <class T>
void RebuildTree(const COXParserElement* element, VltFolder<T>& root, const char16_t* childElement) {
  std::deque<T*> pending = TakeAllItems(root);
  ReadFolderXml(*element, root, pending, childElement);
  for (T* item : pending)
    if (item && !root.AddItem(item) && root.GetOwnsItems()) delete item;
  root.SetModifiedTree(0, true, kVltFolderWholeTree);
}

// Brackets the writer's "Picture" option for a section and puts the old value back.
class OptionScope {
 public:
  OptionScope(KwXmlWrite& writer, const char16_t* name, int32_t value)
      : m_writer(writer), m_name(name), m_saved(writer.GetOption(name)) {
    writer.SetOption(m_name, value);
  }
  ~OptionScope() { m_writer.SetOption(m_name, m_saved); }

 private:
  KwXmlWrite& m_writer;
  KwString m_name;
  int32_t m_saved;
};

void WriteScript(KwXmlWrite& w, int32_t level, const KwString& text, int32_t encode) {
  w.PrintLine(level + 1, u"<ProjectScript>");
  w.PrintLine(level + 2, u"<Script Encode=\"%d\">", encode);
  w.PrintLine(level, u"<!--  ***************** ProjectScript Data ******************* -->");
  if (encode) {
    w.WriteBinary(text.data(), text.size() * sizeof(char16_t), true, ProjectScriptKey(), 40);
  } else {
    w.WriteCData(level + 2, text);
  }
  w.PrintLine(level, u"<!--  ***************** ProjectScript Data ******************* -->");
  w.PrintLine(level + 2, u"</Script>");
  w.PrintLine(level + 1, u"</ProjectScript>\r\n");
}

}  // namespace

// ---- writing ---------------------------------------------------------------------------------

bool VltMgr::WriteXmlElement(KwXmlWrite& w, int32_t level, KwProgress* progress) {
  auto* model = dynamic_cast<VltXmlWrite*>(&w);
  const int32_t d = level + 1;
  w.PrintLine(level, u"<VltProject>");
  w.WriteVltExVersion(d);
  w.PrintLine(d, u"<Title>%s</Title>", XmlEscape(GetName()));
  if (model) model->WriteMemo(d, GetMemo());

  if (GetKeyList().GetCount() > 0) WriteKeyListXml(w, d);

  // A layer or table whose data lives in a file of its own stays a link: its element
  // carries the file's path and none of its data (the file is read again on opening).
  auto writeLinked = [&w, d, progress](VltBase& object) {
    if (object.GetPathName().empty()) return object.WriteXmlElement(w, d + 1, progress);
    OptionScope noData(w, u"NoData", 1);
    OptionScope linked(w, u"LinkedPath", 1);
    return object.WriteXmlElement(w, d + 1, progress);
  };
  const std::vector<VltLayer*> layers = CollectLayers();
  w.PrintLine(d, u"<VltLayers CurLayerPos=\"%d\">", GetCurrentLayerIndex());
  for (size_t i = 0; i < layers.size(); ++i) {
    if (progress) progress->SetPos(int64_t(i), int64_t(layers.size()));
    writeLinked(*layers[i]);
  }
  w.PrintLine(d, u"</VltLayers>\r\n");
  WriteFolderXml(w, d, *m_layers, u"RootLayerFolder", u"LayerFolder", u"LayerItem");

  std::vector<VltDb*> dbs;
  m_dbs->CollectItems(dbs);
  w.PrintLine(d, u"<VltDbs>");
  for (size_t i = 0; i < dbs.size(); ++i) {
    if (progress) progress->SetPos(int64_t(i), int64_t(dbs.size()));
    writeLinked(*dbs[i]);
  }
  w.PrintLine(d, u"</VltDbs>\r\n");
  WriteFolderXml(w, d, *m_dbs, u"RootDbFolder", u"DbFolder", u"DbItem");

  if (!w.GetOption(u"NoRenderParams")) {
    OptionScope picture(w, u"Picture", 0);
    std::vector<RenderParams*> sets;
    m_renderParams->CollectItems(sets);
    w.PrintLine(d, u"<VltRenderParams>");
    for (RenderParams* set : sets) set->WriteXmlElement(w, d + 1, progress);
    w.PrintLine(d, u"</VltRenderParams>\r\n");
  }

  if (!w.GetOption(u"NoDispMode")) {
    w.PrintLine(d, u"<VltDispModes>");
    if (m_dispMode) {
      m_dispMode->StoreFromProject(nullptr, false);
      m_dispMode->WriteXmlElement(w, d + 1, progress);
    }
    std::vector<VltDispMode*> modes;
    m_dispModes->CollectItems(modes);
    for (VltDispMode* mode : modes) mode->WriteXmlElement(w, d + 1, progress);
    w.PrintLine(d, u"</VltDispModes>\r\n");
  }

  RenderParams* palette = w.GetOption(u"NoSysPal") ? nullptr : GetDefaultRenderParams(this);
  if (palette) {
    w.PrintLine(d, u"<SystemPalette>");
    w.SetOption(u"SysPal", 1);
    palette->WriteXmlElement(w, d + 1, progress);
    w.SetOption(u"SysPal", 0);
    w.PrintLine(d, u"</SystemPalette>\r\n");
  }

  if (m_sysEnv) m_sysEnv->WriteXml(w, d);
  const bool noData = w.GetOption(u"NoData") != 0;
  if (!noData && m_held.indexMap) {
    w.PrintLine(d, u"<IndexMap>");
    m_held.indexMap->WriteXmlElement(w, d + 1, progress);
    w.PrintLine(d, u"</IndexMap>\r\n");
  }
  if (m_held.wideAreaImages) m_held.wideAreaImages->WriteXmlElement(w, d, progress);
  if (m_held.wideAreaLines) m_held.wideAreaLines->WriteXmlElement(w, d, progress);
  if (VltHMeshItem* mesh = GetHMeshMgr()) mesh->WriteXmlElement(w, d, progress);
  if (GetPictureCount() > 0 && g_pictureDepth < kMaxSectionDepth) {
    OptionScope picture(w, u"Picture", 1);
    DepthScope depth(g_pictureDepth);
    w.PrintLine(d, u"<VltPictures>");
    for (int32_t i = 0; i < GetPictureCount(); ++i)
      if (VltPictureItem* item = GetPictureBy(i, true)) item->WriteXmlElement(w, d + 1, progress);
    w.PrintLine(d, u"</VltPictures>\r\n");
  }
  if (VltTinItem* tin = GetTin()) tin->WriteXmlElement(w, d, progress);
  if (!noData && m_held.thumbnail) {
    w.PrintLine(d, u"<ThumbnailImage>");
    m_held.thumbnail->WriteXmlElement(w, d + 1, progress);
    w.PrintLine(d, u"</ThumbnailImage>\r\n");
  }
  std::vector<VltPrintInfoItem*> prints;
  m_printSets->CollectItems(prints);
  if (!prints.empty()) {
    w.PrintLine(d, u"<VltPrintInfos>");
    for (VltPrintInfoItem* print : prints) print->WriteXmlElement(w, d + 1, progress);
    w.PrintLine(d, u"</VltPrintInfos>\r\n");
  }
  if (!GetScriptText().empty()) WriteScript(w, level, GetScriptText(), GetScriptFlags());
  if (!noData && m_areaMap && g_areaMapDepth < kMaxSectionDepth) {
    DepthScope depth(g_areaMapDepth);
    w.PrintLine(d, u"<AreaMap>");
    m_areaMap->WriteXmlElement(w, d + 1, progress);
    w.PrintLine(d, u"</AreaMap>\r\n");
  }
  if (!noData && m_held.quickShapes) {
    // A set is written only when its list is not empty.
    VltUndoShapeLink* shapes = VltUndoGetShapeLink();
    if (!shapes || shapes->GetQShapeCount(*this) != 0) m_held.quickShapes->WriteXmlElement(w, d, progress);
  }

  if (m_backgrounds && m_backgrounds->GetItemCount(kVltFolderWholeTree) > 0) {
    std::vector<VltMgr*> backgrounds;
    m_backgrounds->CollectItems(backgrounds);
    w.PrintLine(d, u"<BkProjects>");
    for (VltMgr* bk : backgrounds) {
      w.PrintLine(d + 1, u"<BkProject>");
      w.PrintLine(d + 2, u"<Status>%d</Status>", bk->GetStatus());
      WriteBkSource(w, d + 2, *bk);
      w.PrintLine(d + 2, u"<BkProjectDispModes>");
      if (bk->m_dispMode) {
        bk->m_dispMode->StoreFromProject(nullptr, false);
        bk->m_dispMode->WriteXmlElement(w, d + 3, progress);
      }
      std::vector<VltDispMode*> modes;
      bk->m_dispModes->CollectItems(modes);
      for (VltDispMode* mode : modes) mode->WriteXmlElement(w, d + 3, progress);
      w.PrintLine(d + 2, u"</BkProjectDispModes>\r\n");
      w.PrintLine(d + 1, u"</BkProject>\r\n");
    }
    w.PrintLine(d, u"</BkProjects>\r\n");
  }
  w.PrintLine(level, u"</VltProject>\r\n");
  return true;
}

std::vector<KwString> VltMgr::ListXmlLosses() const {
  std::vector<KwString> losses;
  for (VltLayer* layer : CollectLayers())
    if (KwString loss = layer ? layer->XmlGridLossText() : KwString(); !loss.empty()) losses.push_back(std::move(loss));
  if (m_backgrounds && m_backgrounds->GetItemCount(kVltFolderWholeTree) > 0) losses.emplace_back(u"背景プロジェクト");
  const std::pair<const VltBase*, const char16_t*> held[] = {{m_held.indexMap.get(), u"索引図"},
                                                             {m_held.thumbnail.get(), u"サムネイル画像"},
                                                             {m_held.wideAreaImages.get(), u"広域画像"},
                                                             {m_held.wideAreaLines.get(), u"広域ベクタ"},
                                                             {m_held.quickShapes.get(), u"クイック図形"},
                                                             {GetHMeshMgr(), u"標高メッシュ"},
                                                             {GetTin(), u"TIN"}};
  for (const auto& [object, name] : held)
    if (object && !CarriesXml(object)) losses.emplace_back(name);
  for (int32_t i = 0; i < GetPictureCount(); ++i)
    if (!CarriesXml(GetPictureBy(i, true))) {
      losses.emplace_back(u"画像");
      break;
    }
  std::vector<VltPrintInfoItem*> prints;
  m_printSets->CollectItems(prints);
  for (VltPrintInfoItem* print : prints)
    if (!CarriesXml(print)) {
      losses.emplace_back(u"印刷設定");
      break;
    }
  if (GetHMeshMgrCount() > 1) losses.emplace_back(u"2番目以降の標高メッシュ");
  if (GetTinCount() > 1) losses.emplace_back(u"2番目以降のTIN");
  // An empty free-drawing layer loses nothing; one kept unread is content of its own.
  const VltEShape* drawing = GetEShape();
  const bool drawn = drawing ? drawing->HasContent() : m_held.freeDrawing != nullptr;
  if (m_held.webTiles || !m_held.shapes.empty() || !m_held.cjShapes.empty() || drawn || GetWClpCount() > 0 ||
      m_shadowDbs->GetItemCount(kVltFolderWholeTree) > 0)
    losses.emplace_back(u"背景地図・作図・点群などXML形式にない内容");
  if (m_renderParams->GetChildCount() > 0 || m_dispModes->GetChildCount() > 0 || m_pictures->GetChildCount() > 0)
    losses.emplace_back(u"描画パラメータ・表示モード・画像のフォルダ構成");
  return losses;
}

// ---- reading ---------------------------------------------------------------------------------

void VltMgr::XmlBeginChild(const COXParserElement* element, VltBaseParser* parser) {
  if (!element || !parser) return;
  const KwString& name = element->GetName();
  if (XmlNameIs(name, u"VltLayer")) {
    auto* layer = new VltLayer();
    if (!m_layers->AddItem(layer)) {
      delete layer;
      return;
    }
    parser->PushTarget(layer);
  } else if (XmlNameIs(name, u"VltDb")) {
    auto* db = new VltDb();
    if (!m_dbs->AddItem(db)) {
      delete db;
      return;
    }
    parser->PushTarget(db);
  } else if (XmlNameIs(name, u"RenderParams")) {
    auto* set = new RenderParams();
    if (!AddRenderParams(set)) {
      delete set;
      return;
    }
    parser->PushTarget(set);
  } else if (XmlNameIs(name, u"VltDispMode")) {
    if (!parser->IsInElement(u"VltProject", 2)) return;
    auto* mode = new VltDispMode();
    AddDispMode(mode, false);
    parser->PushTarget(mode);
  } else if (XmlNameIs(name, u"SystemPalette")) {
    m_palette = std::make_unique<RenderParams>();
    m_palette->SetOwner(this);
    parser->PushTarget(m_palette.get());
  } else if (XmlNameIs(name, u"IndexMap") || XmlNameIs(name, u"ThumbnailImage")) {
    std::unique_ptr<VltBase> image = VltCreateHandoff(u"VltImage");
    // Without the image class the <VltImage> inside is kept instead of the wrapper, so
    // that writing it back inside a new wrapper gives the same document.
    if (dynamic_cast<VltKeptObject*>(image.get())) return;
    std::unique_ptr<VltBase>& slot = XmlNameIs(name, u"IndexMap") ? m_held.indexMap : m_held.thumbnail;
    slot = std::move(image);
    slot->SetOwner(this);
    parser->PushTarget(slot.get());
  } else if (XmlNameIs(name, u"VltImage") &&
             (parser->IsInElement(u"IndexMap", 1) || parser->IsInElement(u"ThumbnailImage", 1))) {
    std::unique_ptr<VltBase>& slot = parser->IsInElement(u"IndexMap", 1) ? m_held.indexMap : m_held.thumbnail;
    slot = std::make_unique<VltKeptObject>(u"VltImage");
    slot->SetOwner(this);
    parser->PushTarget(slot.get());
  } else if (XmlNameIs(name, u"VltQShape")) {
    m_held.quickShapes = VltCreateHandoff(u"VltQShape");
    parser->PushTarget(m_held.quickShapes.get());
    m_held.quickShapes->SetOwner(this);
  } else if (XmlNameIs(name, u"VltWaLine") || XmlNameIs(name, u"VltWai")) {
    const bool lines = XmlNameIs(name, u"VltWaLine");
    std::unique_ptr<VltBase>& slot = lines ? m_held.wideAreaLines : m_held.wideAreaImages;
    if (!slot) slot = VltCreateHandoff(lines ? u"VltWaLine" : u"VltWai");
    slot->SetOwner(this);
    parser->PushTarget(slot.get());
  } else if (XmlNameIs(name, u"VltPicture")) {
    auto* picture = NewHandoff<VltPictureItem>(u"VltPicture");
    parser->PushTarget(picture);
    picture->SetOwner(this);
    if (!AddPicture(picture)) {
      parser->PopTarget();
      delete picture;
    }
  } else if (XmlNameIs(name, u"VltPrintInfo")) {
    // Saved print settings come back into the print-setting folder.
    if (!parser->IsInElement(u"VltPrintInfos", 1)) return;
    auto* print = NewHandoff<VltPrintInfoItem>(u"VltPrintInfo");
    if (!m_printSets->AddItem(print)) {
      delete print;
      return;
    }
    parser->PushTarget(print);
  } else if (XmlNameIs(name, u"AreaMap")) {
    // The area map owns the tables read into it, as one read from the binary form does.
    auto* area = new VltMgr(1);
    parser->PushTarget(area);
    SetAreaMap(area);
  } else if (XmlNameIs(name, u"VltHMeshProject")) {
    auto* mesh = NewHandoff<VltHMeshItem>(u"VltHMeshMgr");
    parser->PushTarget(mesh);
    ReplaceHMeshMgr(mesh);
  } else if (XmlNameIs(name, u"VltTin")) {
    auto* tin = NewHandoff<VltTinItem>(u"VltTin");
    parser->PushTarget(tin);
    ReplaceTin(tin);
  }
}

int32_t VltMgr::ReadXmlElement(const COXParserElement* element, VltBaseParser* parser) {
  if (!element || element->GetType() != kOxElement) return 0;
  const KwString& name = element->GetName();
  if (XmlNameIs(name, u"VltProject")) {
    XmlEndObject(parser);
    return 1;
  }
  if (parser && parser->IsInElement(u"VltProject", 1)) {
    if (XmlNameIs(name, u"Title")) {
      VltBase::SetName(KwXmlGetText(element).c_str());
      return 1;
    }
    if (XmlNameIs(name, u"Memo")) {
      KwString memo;
      KwXmlGetTextMultiline(element, memo);
      SetMemo(memo);
      return 1;
    }
    if (XmlNameIs(name, u"VltKeyList")) {
      ReadKeyListXml(element);
      return 1;
    }
  }
  if (XmlNameIs(name, u"VltLayers")) {
    for (size_t i = 0; i < element->NumAttributes(); ++i)
      if (XmlNameIs(element->GetAttribute(i)->GetName(), u"CurLayerPos"))
        SetCurrentLayer(KwXmlGetAttrInt(element->GetAttribute(i)), true);
    return 0;
  }
  if (XmlNameIs(name, u"RootLayerFolder")) {
    RebuildTree(element, *m_layers, u"LayerFolder");
    return 1;
  }
  if (XmlNameIs(name, u"RootDbFolder")) {
    RebuildTree(element, *m_dbs, u"DbFolder");
    return 1;
  }
  if (XmlNameIs(name, u"VltRenderParams")) {
    m_renderParams->SetModifiedTree(0, false, kVltFolderWholeTree);
    return 1;
  }
  if (XmlNameIs(name, u"VltDispModes")) {
    if (m_dispModes->GetItemCount(kVltFolderWholeTree) > 0) {
      // The first mode written is the current one.
      std::unique_ptr<VltDispMode> first(m_dispModes->GetItemAt(0));
      RemoveDispMode(0, true, false);
      CopyDispMode(this, first.get());
      m_dispModes->SetModifiedTree(0, false, kVltFolderWholeTree);
    }
    return 1;
  }
  if (XmlNameIs(name, u"SystemEnvParams")) {
    if (m_sysEnv) m_sysEnv->ReadXml(element);
    return 0;
  }
  if (XmlNameIs(name, u"SystemPalette")) return 1;
  if (XmlNameIs(name, u"ProjectScript")) {
    for (size_t i = 0; i < element->NumObjects(); ++i) {
      const COXParserObject* object = element->GetObject(i);
      if (object->GetType() != kOxElement) continue;
      const auto* script = static_cast<const COXParserElement*>(object);
      if (!XmlNameIs(script->GetName(), u"Script")) continue;
      const COXAttribute* encodeAttr = FindAttribute(script, u"Encode");
      const int32_t encode = encodeAttr ? KwXmlGetAttrInt(encodeAttr) : 0;
      KwString text;
      if (encode)
        KwXmlGetTextBinaryString(script, 1, ProjectScriptKey(), text);
      else
        KwXmlGetTextMultiline(script, text);
      // The flag comes back with the text, so a saved encoded script stays encoded.
      SetScriptText(text.c_str(), encode);
    }
    return 1;
  }
  if (XmlNameIs(name, u"VltPictures") || XmlNameIs(name, u"BkProjects") || XmlNameIs(name, u"VltPrintInfos")) return 1;
  return 0;
}

namespace {

// Reads the file of a layer or table that the document links, from where the document's
// folder allows (or the user approved); else it stays a placeholder that keeps its path
// and is never written over its file.
template <class T>
void LoadXmlLinks(const std::vector<T*>& objects, const KwString& documentPath) {
  for (T* object : objects) {
    if (!object || object->GetLinkMode() != VltBase::kLinkNotLoaded || object->GetPathName().empty()) continue;
    const KwString stored = object->GetPathName();
    const KwString resolved = KwResolveExisting(stored, documentPath, true);
    int32_t code = 0;
    if (!documentPath.empty() && VltMayReadLinked(documentPath, resolved) &&
        object->LoadFile(resolved, &code, nullptr)) {
      object->SetLinkMode(VltBase::kLinkLoaded);
    } else {
      object->SetLinkUnread(true);
    }
    object->SetPathName(stored);
    object->SetModified(0);
  }
}

}  // namespace

void VltMgr::XmlEndObject(VltBaseParser* parser) {
  const KwString document = parser ? parser->GetBasePath() : KwString();
  LoadXmlLinks(CollectLayers(), document);
  std::vector<VltDb*> dbs;
  m_dbs->CollectItems(dbs);
  LoadXmlLinks(dbs, document);
  UpdateLayerOrder();
  if (m_palette) m_palette->SetModified(0);
  SetModified(0);
}

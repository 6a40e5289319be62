#pragma once
// The titled folder tree in which a project keeps its model objects of one kind (layers,
// databases, rendering parameters, display modes ...). Every folder has a title, its own
// ordered items, ordered child folders and a link to the object that owns the whole tree.
// Folder ids come from the process-wide folder registry of the kind (from 1, never reused
// within a process; unique per kind only).
//
// Two flat orders are used by the index operations: the item order lists a folder's own
// items, then the item order of each child in turn; the folder order lists the direct
// children, then the folder order of each child in turn (the folder itself is not part of
// it). Depths count levels below the folder (0 = this folder only; 9999 = all). The path
// of a root is "\", of a child the parent's path + title + "\"; an item's path is its
// folder's path + the item's name.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "foundation/KwClassRegistry.h"
#include "foundation/KwIdRegistry.h"
#include "foundation/KwStartup.h"
#include "platform/KwString.h"
#include "platform/Runtime.h"

class VltBase;

// The folder registry kind of an item class: T::kFolderFamily unless specialised.
template <class T>
struct VltFolderFamilyOf {
  static constexpr KwFolderFamily value = T::kFolderFamily;
};

// The folder registry of a kind in the current Runtime; throws std::logic_error when no
// Runtime holds the folder registries.
inline KwIdRegistry& VltFolderRegistryOf(KwFolderFamily family) {
  Runtime* runtime = Runtime::Current();
  KwFolderRegistries* registries = runtime ? runtime->Find<KwFolderRegistries>() : nullptr;
  if (!registries) throw std::logic_error("VltFolderRegistryOf: the folder registries have not been started");
  return registries->Of(family);
}

// Depth that reaches the whole tree.
inline constexpr int32_t kVltFolderWholeTree = 9999;

template <class T>
class VltFolder : public KwObject, public KwIdObject {
 public:
  // Construction flag: the folder keeps no companion object of its own.
  static constexpr int32_t kNoCompanion = 1;

  explicit VltFolder(int32_t flags = 0) : m_companion((flags & kNoCompanion) ? nullptr : std::make_unique<T>()) {
    m_id = VltFolderRegistryOf(Family()).Register(this);
  }

  ~VltFolder() override {
    if (Runtime* runtime = Runtime::Current())
      if (auto* registries = runtime->Find<KwFolderRegistries>()) registries->Of(Family()).Unregister(this);
    m_children.clear();
    m_companion.reset();
    if (m_ownsItems)
      for (T* item : m_items) delete item;
  }

  VltFolder(const VltFolder&) = delete;
  VltFolder& operator=(const VltFolder&) = delete;

  static constexpr KwFolderFamily Family() { return VltFolderFamilyOf<T>::value; }

  uint32_t GetId() const override { return m_id; }
  void SetId(uint32_t id) override { m_id = id; }

  // ---- fields ----
  const KwString& GetTitle() const { return m_title; }
  VltFolder* GetParent() const { return m_parent; }
  VltBase* GetOwner() const { return m_owner; }
  T* GetCompanion() const { return m_companion.get(); }
  int32_t IsModified() const { return m_modified; }
  void SetModified(int32_t flag) { m_modified = flag; }
  int32_t GetOwnsItems() const { return m_ownsItems; }
  // The project sets it over a whole tree; a folder that does not own its items leaves
  // them alive when it is destroyed.
  void SetOwnsItems(int32_t flag) { m_ownsItems = flag; }
  void SetOwnsItemsAll(int32_t flag) {
    m_ownsItems = flag;
    for (auto& child : m_children) child->SetOwnsItemsAll(flag);
  }
  int32_t GetOwnItemCount() const { return static_cast<int32_t>(m_items.size()); }
  int32_t GetChildCount() const { return static_cast<int32_t>(m_children.size()); }

  // ---- changes ----
  void SetTitle(const char16_t* text) {
    m_title = text ? KwString(text) : KwString();
    if (m_companion) m_companion->SetName(m_title.c_str());
    m_modified = 1;
  }

  // Appends the item (ownership passes to the folder) and gives it the folder's owner; 0
  // for null or an item whose id is already held in this folder or below it.
  int32_t AddItem(T* item) {
    if (!item || FindItemById(item->GetId())) return 0;
    m_items.push_back(item);
    item->SetOwner(m_owner);
    m_modified = 1;
    return 1;
  }

  // Appends a child (a new one for null); the child takes this folder's owns-items flag and
  // owner, and this folder as parent; ownership passes here. Returns the child's id, or 0
  // (nothing changes, the caller keeps the folder) when its id is already in this subtree.
  // A folder that still sits in another parent's list must be taken out of it first.
  uint32_t AddFolder(VltFolder* folder) {
    if (folder && FindFolderById(folder->GetId())) return 0;
    std::unique_ptr<VltFolder> child(folder ? folder : new VltFolder());
    child->m_ownsItems = m_ownsItems;
    child->m_parent = this;
    child->SetOwnerAll(m_owner);
    const uint32_t id = child->GetId();
    m_children.push_back(std::move(child));
    m_modified = 1;
    return id;
  }

  void SetOwnerAll(VltBase* owner) {
    m_owner = owner;
    for (T* item : m_items) item->SetOwner(owner);
    for (auto& child : m_children) child->SetOwnerAll(owner);
  }

  // ---- queries ----
  int32_t GetItemCount(int32_t depth) const {
    int32_t count = GetOwnItemCount();
    if (depth > 0)
      for (const auto& child : m_children) count += child->GetItemCount(depth - 1);
    return count;
  }

  int32_t GetFolderCount(int32_t depth) const {
    int32_t count = GetChildCount();
    if (depth > 0)
      for (const auto& child : m_children) count += child->GetFolderCount(depth - 1);
    return count;
  }

  T* GetItemAt(int32_t index) const {
    if (index < 0) return nullptr;
    if (index < GetOwnItemCount()) return m_items[size_t(index)];
    index -= GetOwnItemCount();
    for (const auto& child : m_children) {
      if (T* item = child->GetItemAt(index)) return item;
      index -= child->GetItemCount(kVltFolderWholeTree);
      if (index < 0) return nullptr;
    }
    return nullptr;
  }

  VltFolder* GetFolderAt(int32_t index) const {
    if (index < 0) return nullptr;
    if (index < GetChildCount()) return m_children[size_t(index)].get();
    index -= GetChildCount();
    for (const auto& child : m_children) {
      if (VltFolder* folder = child->GetFolderAt(index)) return folder;
      index -= child->GetFolderCount(kVltFolderWholeTree);
      if (index < 0) return nullptr;
    }
    return nullptr;
  }

  T* GetItem(int32_t number, bool byIndex) const {
    return byIndex ? GetItemAt(number) : FindItemById(static_cast<uint32_t>(number));
  }

  T* FindItemById(uint32_t id) const {
    for (T* item : m_items)
      if (item->GetId() == id) return item;
    for (const auto& child : m_children)
      if (T* item = child->FindItemById(id)) return item;
    return nullptr;
  }

  const VltFolder* FindFolderOfItem(uint32_t id) const {
    for (T* item : m_items)
      if (item->GetId() == id) return this;
    for (const auto& child : m_children)
      if (const VltFolder* folder = child->FindFolderOfItem(id)) return folder;
    return nullptr;
  }

  VltFolder* FindFolderById(uint32_t id) {
    if (id == m_id) return this;
    for (auto& child : m_children)
      if (child->m_id == id) return child.get();
    for (auto& child : m_children)
      if (VltFolder* folder = child->FindFolderById(id)) return folder;
    return nullptr;
  }

  VltFolder* GetFolder(int32_t number, bool byIndex) {
    if (!byIndex) return FindFolderById(static_cast<uint32_t>(number));
    return number >= 0 && number < GetChildCount() ? m_children[size_t(number)].get() : nullptr;
  }

  // Exact comparison (case and character width count); all direct children are compared
  // before any is entered.
  VltFolder* FindFolderByTitle(const char16_t* title, int32_t depth) const {
    if (!title) return nullptr;
    for (const auto& child : m_children)
      if (child->m_title == title) return child.get();
    if (depth > 0)
      for (const auto& child : m_children)
        if (VltFolder* folder = child->FindFolderByTitle(title, depth - 1)) return folder;
    return nullptr;
  }

  T* FindItemByTitle(const char16_t* name, int32_t depth) const {
    if (!name) return nullptr;
    for (T* item : m_items)
      if (item->GetName() == name) return item;
    if (depth > 0)
      for (const auto& child : m_children)
        if (T* item = child->FindItemByTitle(name, depth - 1)) return item;
    return nullptr;
  }

  KwString GetFolderPath() const {
    if (!m_parent) return u"\\";
    return m_parent->GetFolderPath() + m_title + u"\\";
  }

  KwString GetItemPath(uint32_t id) const {
    const VltFolder* folder = FindFolderOfItem(id);
    if (!folder) return {};
    return folder->GetFolderPath() + FindItemById(id)->GetName();
  }

  // Each part but the last selects a direct child by exact title; the last names an item
  // held directly in the folder reached.
  T* FindItemByPath(const char16_t* path) const {
    if (!path || !*path) return nullptr;
    std::vector<KwString> parts;
    KwString part;
    for (const char16_t* p = path; *p; ++p) {
      if (*p == u'\\') {
        if (!part.empty()) parts.push_back(std::move(part));
        part.clear();
      } else {
        part += *p;
      }
    }
    if (!part.empty()) parts.push_back(std::move(part));
    if (parts.empty()) return nullptr;
    const VltFolder* folder = this;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
      folder = folder->FindFolderByTitle(parts[i].c_str(), 0);
      if (!folder) return nullptr;
    }
    return folder->FindItemByTitle(parts.back().c_str(), 0);
  }

  const std::vector<T*>& GetOwnItems() const { return m_items; }

  // ---- modified state over the tree ----
  // Depth -1 looks at the folder's flag and its companion only.
  bool IsModifiedTree(int32_t depth) const {
    if (m_modified) return true;
    if (depth >= 0)
      for (T* item : m_items)
        if (item && item->IsModified()) return true;
    if (depth > 0)
      for (const auto& child : m_children)
        if (child->IsModifiedTree(depth - 1)) return true;
    return m_companion && m_companion->IsModified();
  }

  // Setting marks this folder only; clearing spreads down to the depth (items only with
  // withItems) and always reaches the companions.
  void SetModifiedTree(int32_t value, bool withItems, int32_t depth) {
    m_modified = value;
    if (value) return;
    if (withItems && depth >= 0)
      for (T* item : m_items)
        if (item) item->SetModified(0);
    if (depth > 0)
      for (auto& child : m_children) child->SetModifiedTree(0, withItems, depth - 1);
    if (m_companion) m_companion->SetModified(0);
  }

  void ClearModifiedTree() {
    m_modified = 0;
    for (T* item : m_items)
      if (item) item->ClearModified();
    for (auto& child : m_children) child->ClearModifiedTree();
    if (m_companion) m_companion->ClearModified();
  }

  // ---- flat-order operations ----
  T* FirstItem() const {
    if (!m_items.empty()) return m_items.front();
    for (const auto& child : m_children)
      if (T* item = child->FirstItem()) return item;
    return nullptr;
  }

  // Removes the first item with the id (deleting it with doDelete); the folder that held it
  // is marked modified, its parents are not.
  bool RemoveItemById(uint32_t id, bool doDelete) {
    for (size_t i = 0; i < m_items.size(); ++i) {
      if (m_items[i] && m_items[i]->GetId() == id) {
        T* item = m_items[i];
        m_items.erase(m_items.begin() + std::ptrdiff_t(i));
        if (doDelete) delete item;
        m_modified = 1;
        return true;
      }
    }
    for (auto& child : m_children)
      if (child->RemoveItemById(id, doDelete)) return true;
    return false;
  }

  bool RemoveItemAt(int32_t index, bool doDelete) {
    if (index < 0) return false;
    if (index < GetOwnItemCount()) {
      T* item = m_items[size_t(index)];
      m_items.erase(m_items.begin() + index);
      if (doDelete) delete item;
      m_modified = 1;
      return true;
    }
    index -= GetOwnItemCount();
    for (auto& child : m_children) {
      if (child->RemoveItemAt(index, doDelete)) return true;
      index -= child->GetItemCount(kVltFolderWholeTree);
      if (index < 0) return false;
    }
    return false;
  }

  bool RemoveItem(int32_t key, bool byIndex, bool doDelete) {
    return byIndex ? RemoveItemAt(key, doDelete) : RemoveItemById(static_cast<uint32_t>(key), doDelete);
  }

  // Puts the new object where the first item with the id was; the old one is left to the
  // caller (neither deleted nor told), and so is the new one's owner.
  bool ReplaceItem(uint32_t id, T* replacement) {
    for (T*& item : m_items) {
      if (item && item->GetId() == id) {
        item = replacement;
        m_modified = 1;
        return true;
      }
    }
    for (auto& child : m_children)
      if (child->ReplaceItem(id, replacement)) return true;
    return false;
  }

  int32_t IndexOf(uint32_t id) const {
    for (size_t i = 0; i < m_items.size(); ++i)
      if (m_items[i] && m_items[i]->GetId() == id) return static_cast<int32_t>(i);
    int32_t base = GetOwnItemCount();
    for (const auto& child : m_children) {
      const int32_t position = child->IndexOf(id);
      if (position >= 0) return base + position;
      base += child->GetItemCount(kVltFolderWholeTree);
    }
    return -1;
  }

  // Appends the tree's items in flat order (the array is not emptied); its new size.
  int32_t CollectItems(std::vector<T*>& out) const {
    out.insert(out.end(), m_items.begin(), m_items.end());
    for (const auto& child : m_children) child->CollectItems(out);
    return static_cast<int32_t>(out.size());
  }

  // Moves one of the folder's own items; positions outside the own items change nothing.
  int32_t MoveItem(int32_t target, int32_t source) {
    const int32_t count = GetOwnItemCount();
    if (source < 0 || source >= count || target < 0 || target >= count) return 1;
    T* item = m_items[size_t(source)];
    m_items.erase(m_items.begin() + source);
    m_items.insert(m_items.begin() + target, item);
    return 1;
  }

  VltFolder* GetChild(int32_t index) const {
    return index >= 0 && index < GetChildCount() ? m_children[size_t(index)].get() : nullptr;
  }

  // ---- direct subfolders (the layers panel reorders and removes groups with these) ----
  // Index of the direct child with the id; -1 when none.
  int32_t IndexOfSubfolder(uint32_t id) const {
    for (size_t i = 0; i < m_children.size(); ++i)
      if (m_children[i]->m_id == id) return static_cast<int32_t>(i);
    return -1;
  }

  // Takes the folder with the id out of the list that holds it (this folder's own children
  // first, then each child's tree in order); deletes it when asked (otherwise the caller
  // owns it) and marks the holding folder modified. 0 when no such folder is below.
  int32_t RemoveSubfolderById(uint32_t id, bool doDelete) {
    for (size_t i = 0; i < m_children.size(); ++i) {
      if (m_children[i]->m_id != id) continue;
      std::unique_ptr<VltFolder> child = std::move(m_children[i]);
      m_children.erase(m_children.begin() + std::ptrdiff_t(i));
      child->m_parent = nullptr;
      if (!doDelete) child.release();
      m_modified = 1;
      return 1;
    }
    for (auto& child : m_children)
      if (child->RemoveSubfolderById(id, doDelete)) return 1;
    return 0;
  }

  // Takes the subfolder at `index` of the folder order out of the list that holds it and
  // deletes it when asked (otherwise the caller owns it); the holding folder is marked
  // modified. 1 when a subfolder was removed, 0 for an index outside the tree.
  int32_t RemoveFolderAt(int32_t index, bool doDelete) {
    if (index < 0) return 0;
    if (index < GetChildCount()) return RemoveSubfolderById(m_children[size_t(index)]->m_id, doDelete);
    index -= GetChildCount();
    for (auto& child : m_children) {
      if (child->RemoveFolderAt(index, doDelete)) return 1;
      index -= child->GetFolderCount(kVltFolderWholeTree);
      if (index < 0) return 0;
    }
    return 0;
  }

  // Moves the direct child at `source` to `target` (clamped to the children); 1 when it
  // moved. A source outside the children or equal indexes change nothing. The folder is
  // not marked modified: the order of groups is a matter of display.
  int32_t MoveSubfolder(int32_t target, int32_t source) {
    const int32_t count = GetChildCount();
    if (source < 0 || source >= count) return 0;
    target = std::clamp(target, 0, count - 1);
    if (target == source) return 0;
    std::unique_ptr<VltFolder> child = std::move(m_children[size_t(source)]);
    m_children.erase(m_children.begin() + source);
    m_children.insert(m_children.begin() + target, std::move(child));
    return 1;
  }

  // The folder reached from `folder` by the "\"-separated parts of the path, each naming a
  // direct child by title without regard to case; null for a missing folder, an empty path
  // or a part that matches nothing.
  static VltFolder* FindByPath(VltFolder* folder, const char16_t* path) {
    if (!folder || !path) return nullptr;
    std::vector<KwString> parts;
    KwString part;
    for (const char16_t* p = path;; ++p) {
      if (!*p || *p == u'\\') {
        if (!part.empty()) parts.push_back(std::move(part));
        part.clear();
        if (!*p) break;
      } else {
        part += *p;
      }
    }
    if (parts.empty()) return nullptr;
    for (const KwString& title : parts) {
      VltFolder* next = nullptr;
      for (auto& child : folder->m_children)
        if (KwAsciiEqualNoCase(child->m_title, title)) {
          next = child.get();
          break;
        }
      if (!next) return nullptr;
      folder = next;
    }
    return folder;
  }

 private:
  int32_t m_ownsItems = 1;
  uint32_t m_id = 0;
  KwString m_title;
  VltFolder* m_parent = nullptr;
  int32_t m_modified = 0;
  std::vector<T*> m_items;
  std::vector<std::unique_ptr<VltFolder>> m_children;
  VltBase* m_owner = nullptr;
  std::unique_ptr<T> m_companion;
};

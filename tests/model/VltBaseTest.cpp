#include <gtest/gtest.h>

#include "foundation/KwClassRegistry.h"
#include "foundation/KwFile.h"
#include "foundation/KwStartup.h"
#include "model/base/VltBase.h"
#include "model/project/VltModelStartup.h"
#include "platform/KwString.h"
#include "platform/Runtime.h"
#include "support/TestSupport.h"

namespace {

KwString U16(const std::filesystem::path& p) { return KwUtf8ToUtf16(p.string()); }

std::unique_ptr<KwMemFile> MemOf(size_t bytes) {
  auto file = std::make_unique<KwMemFile>();
  std::vector<uint8_t> data(bytes, 7);
  if (bytes) file->Write(data.data(), static_cast<uint32_t>(bytes));
  return file;
}

}  // namespace

TEST(VltBase, NewObjectHasItsDefaults) {
  const DATE before = VltNowDate();
  VltBase object;
  EXPECT_EQ(object.GetStatus(), 1);
  EXPECT_EQ(object.GetId(), 0u);
  EXPECT_EQ(object.GetLockMode(1), 0);
  EXPECT_TRUE(object.IsNoFile());
  EXPECT_EQ(object.GetFormatVersion(), 700);
  EXPECT_GE(object.GetTimeStamp(0), before);
  EXPECT_LE(object.GetTimeStamp(0), VltNowDate());
  EXPECT_EQ(object.GetTimeStamp(1), 0);
  EXPECT_EQ(object.GetRuntimeClass().name, u"VltBase");
  EXPECT_EQ(object.GetRuntimeClass().schema, 0xFFFFu);
  EXPECT_EQ(object.GetOwner(), nullptr);
}

TEST(VltBase, PathRulesKeepExistingPathsFromBackupNamesAndCanonicalise) {
  struct Case {
    const char16_t* existing;
    const char16_t* given;
    const char16_t* expected;  // GetPathName afterwards
  } cases[] = {
      {u"C:\\maps\\town.nav", u"C:\\maps\\town~bk~.nav", u"C:\\maps\\town.nav"},
      {u"", u"C:\\maps\\town~bk~.nav", u"C:\\maps\\town~bk~.nav"},
      {u"C:\\maps\\town.nav", u"C:\\maps\\~bk~.nav", u"C:\\maps\\~bk~.nav"},  // name of 4 characters
      {u"", u"C:\\maps\\..\\data\\a.nav", u"C:\\data\\a.nav"},
      {u"", u".\\a.nav", u".\\a.nav"},
      {u"", u"/srv/maps/./x/../b.nav", u"/srv/maps/b.nav"},
      {u"C:\\maps\\town.nav", u"", u""},
  };
  for (const Case& c : cases) {
    VltBase object;
    object.SetPathName(c.existing);
    object.SetPathName(c.given);
    EXPECT_EQ(object.GetPathName(), c.expected) << KwUtf16ToUtf8(c.given);
    if (*c.expected) {
      EXPECT_EQ(object.GetRawPathName(), c.expected);  // the canonical form is stored
    }
  }
  VltBase object;
  object.SetPathName(u"C:\\maps\\a.nav");
  EXPECT_FALSE(object.IsNoFile());
  object.SetPathName(u"");
  EXPECT_TRUE(object.IsNoFile());
}

TEST(VltBase, ChangeSerialsOrderModificationsAndSkipRenamesAndReadOnly) {
  VltBase first, second;
  first.SetModified(1);
  second.SetModified(1);
  EXPECT_GT(second.GetChangeSerial(), first.GetChangeSerial());
  EXPECT_NE(second.GetModifyTime(), 0);
  const uint32_t serial = second.GetChangeSerial();
  second.SetModified(0);
  EXPECT_EQ(second.GetChangeSerial(), serial);
  EXPECT_FALSE(second.IsModified());

  second.SetName(u"Roads");
  EXPECT_TRUE(second.IsModified());
  EXPECT_EQ(second.GetChangeSerial(), serial);  // a rename takes no serial
  second.ClearModified();
  second.SetName(u"Roads");
  EXPECT_FALSE(second.IsModified());
  second.SetName(nullptr);
  EXPECT_TRUE(second.IsModified());
  EXPECT_EQ(second.GetName(), u"");

  VltBase frozen;
  frozen.SetReadOnly(1);
  frozen.SetModified(1);
  EXPECT_FALSE(frozen.IsModified());
  EXPECT_EQ(frozen.GetChangeSerial(), 0u);
}

TEST(VltBase, LockModesBetweenTwoHandles) {
  trh_test::TempDir dir;
  trh_test::WriteFileBytes(dir / "town.nav", "data");
  const KwString path = U16(dir / "town.nav");
  VltBase holder, other;
  holder.SetPathName(path);
  other.SetPathName(path);

  ASSERT_TRUE(holder.Lock(2));
  EXPECT_EQ(holder.GetLockMode(0), 2);
  EXPECT_EQ(KwOpenWithType(path, 1), nullptr);  // exclusive: not even a reader
  EXPECT_FALSE(other.Lock(1));
  EXPECT_EQ(other.GetLockMode(1), 1);  // requested ...
  EXPECT_EQ(other.GetLockMode(0), 0);  // ... but not held

  ASSERT_TRUE(holder.Lock(1));
  EXPECT_NE(KwOpenWithType(path, 1), nullptr);  // deny-write lets readers in
  EXPECT_EQ(KwOpenWithType(path, 2), nullptr);
  EXPECT_FALSE(other.Lock(2));

  EXPECT_FALSE(holder.Lock(3));  // an unknown mode keeps the lock
  EXPECT_EQ(holder.GetLockMode(0), 1);
  holder.SetNoFile(1);  // becoming file-less releases it
  EXPECT_EQ(holder.GetLockMode(0), 0);
  EXPECT_TRUE(other.Lock(2));
  other.Unlock();
  EXPECT_EQ(other.GetLockModeValue(), 0);

  VltBase missing;
  missing.SetPathName(U16(dir / "absent.nav"));
  EXPECT_TRUE(missing.Lock(1));
  EXPECT_EQ(missing.GetLockMode(1), 0);
  VltBase pathless;
  EXPECT_FALSE(pathless.Lock(1));
}

TEST(VltBase, NamedBlobsAndTextsFollowTheNameRules) {
  VltBase object;
  object.SetNamedBlob(
      u"\x1f"
      u"bad",
      MemOf(3));
  EXPECT_EQ(object.GetNamedBlob(u"\x1f"
                                u"bad"),
            nullptr);
  object.SetNamedBlob(u"A", nullptr);
  EXPECT_EQ(object.GetNamedBlob(u"A"), nullptr);
  object.SetNamedBlob(u"A", MemOf(3));
  ASSERT_NE(object.GetNamedBlob(u"A"), nullptr);
  EXPECT_EQ(object.GetNamedBlob(u"A")->GetLength(), 3u);
  object.SetNamedBlob(u"A", MemOf(5));
  EXPECT_EQ(object.GetNamedBlob(u"A")->GetLength(), 5u);
  object.SetNamedBlob(u"A", nullptr);
  EXPECT_EQ(object.GetNamedBlob(u"A"), nullptr);

  KwString out = u"untouched";
  EXPECT_FALSE(object.GetNamedText(u"", out));
  object.SetNamedText(u"k", nullptr);
  EXPECT_FALSE(object.GetNamedText(u"k", out));
  EXPECT_EQ(out, u"untouched");
  object.SetNamedText(u"k", u"v");
  EXPECT_TRUE(object.GetNamedText(u"k", out));
  EXPECT_EQ(out, u"v");
  object.SetNamedText(u"k", nullptr);
  EXPECT_FALSE(object.GetNamedText(u"k", out));

  object.SetAttachedFile(4, MemOf(2));
  object.GetAttachedFile(4)->Seek(0, CFile::end);
  EXPECT_EQ(object.GetAttachedFile(4)->GetPosition(), 0u);  // handed out rewound
  EXPECT_EQ(object.GetAttachedFile(5), nullptr);
}

TEST(VltBase, ScriptValuesAndTextMarkTheObjectOnlyWhenTheyChange) {
  VltBase object;
  object.SetScriptValue(5, 0);
  EXPECT_FALSE(object.IsModified());
  object.SetScriptValue(5, 7);
  EXPECT_TRUE(object.IsModified());
  EXPECT_EQ(object.GetScriptValue(5), 7);
  object.ClearModified();
  object.SetScriptText(u"x = 1", 1);
  EXPECT_TRUE(object.IsModified());
  object.ClearModified();
  object.SetScriptText(u"x = 1", 0);
  EXPECT_FALSE(object.IsModified());
  EXPECT_EQ(object.GetScriptFlags(), 0);  // the flags are taken in every case
}

TEST(VltBase, AccessLevelsGuardTheDenyFlags) {
  VltBase object;
  object.SetDenyFlags(0, 3);
  EXPECT_EQ(object.GetDenyFlags(), 3);
  EXPECT_FALSE(object.IsAllowedA(255));
  EXPECT_FALSE(object.IsAllowedB(255));
  object.SetAllowedA(0, 1);
  EXPECT_TRUE(object.IsAllowedA(0));
  EXPECT_FALSE(object.IsAllowedB(0));

  object.SetRequiredLevels({0, 10, 20, 201}, 0);
  object.SetDenyFlags(200, 0);
  EXPECT_EQ(object.GetDenyFlags(), 2);
  object.SetAllowedB(19, 1);  // below level 2: nothing
  EXPECT_EQ(object.GetDenyFlags(), 2);
  EXPECT_FALSE(object.IsAllowedA(9));
  EXPECT_TRUE(object.IsAllowedA(10));
  EXPECT_EQ(object.GetRequiredLevel3(), 201);
}

namespace {
int g_hookCalls = 0;
int64_t CountingHook(int32_t, int32_t, int32_t, int32_t, int64_t, int64_t) { return ++g_hookCalls; }
}  // namespace

TEST(VltBase, NotificationLevelGatesTheModelEventHook) {
  EXPECT_EQ(NotifyModelEvent(2, 1, 0, 1, 0, 0), 0);  // no hook: nothing
  VltModelEventHook previous = VltSetModelEventHook(&CountingHook);
  g_hookCalls = 0;
  EXPECT_EQ(NotifyModelEvent(2, 1, 0, 1, 0, 0), 1);
  EXPECT_EQ(NotifyModelEvent33(1, 0, 0, 0), 0);  // event level 33 above the current 1
  {
    VltNotifyLevelScope reading(0);
    EXPECT_EQ(NotifyModelEvent(2, 1, 0, 1, 0, 0), 0);
    EXPECT_EQ(NotifyModelEvent(2, 1, 0, 0, 0, 0), 0);  // level 0 delivers nothing
  }
  EXPECT_EQ(NotifyLevelCurrent(), 1);
  NotifyLevelPush(41);
  EXPECT_NE(NotifyModelEvent41(1, 0, 0, 0), 0);
  NotifyLevelPop();
  NotifyLevelPop();  // empty stack: no change
  EXPECT_EQ(NotifyLevelCurrent(), 1);
  EXPECT_EQ(g_hookCalls, 2);
  VltSetModelEventHook(previous);
}

namespace {
struct FakeProjects : VltOwnerLookup {
  VltMgr* FromId(uint32_t id) override { return id == 9 ? reinterpret_cast<VltMgr*>(this) : nullptr; }
};
}  // namespace

TEST(VltBase, OwnerLookupGoesThroughTheInstalledInterface) {
  VltBase object;
  object.SetOwnerId(9);
  EXPECT_EQ(object.GetOwner(), nullptr);  // no Runtime
  Runtime runtime;
  KwStartupSlots slots;
  slots.model = VltModelStartup;
  KwFoundationStartup(runtime, slots);
  EXPECT_EQ(object.GetOwner(), nullptr);  // no lookup installed
  FakeProjects projects;
  runtime.Find<VltOwnerLookups>()->SetProjectLookup(&projects);
  EXPECT_EQ(object.GetOwner(), reinterpret_cast<VltMgr*>(&projects));
  object.SetOwner(nullptr);
  EXPECT_EQ(object.GetOwnerId(), 0u);

  std::unique_ptr<KwObject> made = runtime.Find<KwClassRegistry>()->Create(u"VltBase", 0xFFFF);
  ASSERT_NE(dynamic_cast<VltBase*>(made.get()), nullptr);
}

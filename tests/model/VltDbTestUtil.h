#pragma once
// A Runtime with its own settings file for attribute-table tests, and stand-ins for the
// layer, the projects and the calculator that higher libraries supply.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "foundation/KwProfile.h"
#include "foundation/KwStartup.h"
#include "model/db/VltDb.h"
#include "platform/Runtime.h"
#include "support/TestSupport.h"

namespace db_test {

class DbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KwFoundationStartup(runtime);
    const KwString ini = KwUtf8ToUtf16((dir / "App.ini").string());
    KwSetProfilePath(ini.c_str());
  }
  static void Setting(const char16_t* key, int32_t value) { KwWriteProfileInt(u"SystemEnvMgr", key, value); }
  VltDbServices& Services() { return *VltDbServicesFind(); }

  Runtime runtime;
  trh_test::TempDir dir;
};

// A table with named fields of the given types.
inline std::unique_ptr<VltDb> MakeDb(std::initializer_list<std::pair<const char16_t*, int32_t>> fields) {
  auto db = std::make_unique<VltDb>();
  for (const auto& [name, type] : fields) db->AddFieldNamed(type, name, 0, 16);
  return db;
}

// A cell's canonical text.
inline KwString Cell(VltDb& db, int32_t field, int32_t row) {
  KwString out;
  db.GetValueText(field, row, out, 1000, false);
  return out;
}

// A layer with a fixed set of live item ids per kind.
class FakeLayer : public VltDbOwnerLayer {
 public:
  VltBase& GetLayerBase() override { return base; }
  bool IsItemAlive(int32_t kind, int32_t id) const override { return Live(kind).count(id) != 0; }
  bool HasItems(int32_t kind) const override { return !Live(kind).empty(); }
  void ListLiveIdsVec(int32_t kind, std::vector<int32_t>& out) const override {
    for (int32_t id : Live(kind)) out.push_back(id);
  }
  int32_t GetItemCount(int32_t kind) const override { return Live(kind).empty() ? 0 : *Live(kind).rbegin(); }
  bool IsRegistered() const override { return registered; }
  VltDb* GetItemDb(int32_t kind) const override {
    auto it = dbs.find(kind);
    return it == dbs.end() ? nullptr : it->second;
  }
  const std::set<int32_t>& Live(int32_t kind) const {
    static const std::set<int32_t> none;
    auto it = live.find(kind);
    return it == live.end() ? none : it->second;
  }

  VltBase base;
  std::map<int32_t, std::set<int32_t>> live;
  std::map<int32_t, VltDb*> dbs;
  bool registered = true;
};

// Projects in memory: one project base per id, item paths by object.
class FakeProjects : public VltDbProjectLink {
 public:
  VltBase* GetProjectBase(uint32_t id) override {
    auto it = projects.find(id);
    return it == projects.end() ? nullptr : it->second;
  }
  VltDb* FindDb(uint32_t, KwStringView) override { return findDb; }
  VltDb* FindDbByName(uint32_t, KwStringView) override { return findDbByName; }
  KwString GetDbItemPath(uint32_t, const VltDb& db) override {
    auto it = dbPaths.find(&db);
    return it == dbPaths.end() ? KwString() : it->second;
  }
  KwString GetLayerItemPath(uint32_t, const VltDbOwnerLayer& layer) override {
    auto it = layerPaths.find(&layer);
    return it == layerPaths.end() ? KwString() : it->second;
  }
  int ListLayers(std::vector<VltDbOwnerLayer*>& out, bool, KwProgress*) override {
    out.insert(out.end(), layers.begin(), layers.end());
    return 1;
  }

  std::map<uint32_t, VltBase*> projects;
  std::map<const VltDb*, KwString> dbPaths;
  std::map<const VltDbOwnerLayer*, KwString> layerPaths;
  std::vector<VltDbOwnerLayer*> layers;
  VltDb* findDb = nullptr;
  VltDb* findDbByName = nullptr;
};

// A calculator whose expression results and link matches the test sets.
class FakeCalculator : public VltDbCalculator {
 public:
  int EvalCalc(VltDb&, int32_t, int32_t row, double& number, KwString& text) override {
    ++evaluations;
    number = 0;
    text.clear();
    return eval ? eval(row, number, text) : 0;
  }
  int32_t FindLinkedRecord(VltDb&, int32_t, int32_t row, int32_t* end) override {
    auto it = matches.find(row);
    if (it == matches.end()) {
      if (end) *end = 0;
      return 0;
    }
    if (end) *end = it->second.second;
    return it->second.first;
  }
  // Compiles a non-empty text into one item per character unless the text is "bad".
  bool CompileCalcExpr(VltDb&, const KwString& text, bool calcMode, std::vector<uint8_t>& items,
                       int32_t& count) override {
    lastMode = calcMode;
    items.clear();
    count = 0;
    if (text.empty() || text == u"bad") return false;
    items.assign(text.size() * 4, uint8_t(text.size()));
    count = static_cast<int32_t>(text.size());
    return true;
  }
  std::function<int(int32_t row, double& number, KwString& text)> eval;
  bool lastMode = false;
  std::map<int32_t, std::pair<int32_t, int32_t>> matches;  // row -> [first, end)
  int evaluations = 0;
};

}  // namespace db_test

#include "geometry/georef/GeoKeyDirectory.h"

#include <algorithm>

namespace {
enum : int { kShorts = 1, kDoubles = 2, kText = 3 };
constexpr size_t kEntryShorts = 4;
}  // namespace

int GeoKeyDirectory::Parse(std::span<const uint16_t> directory, std::span<const double> doubles,
                           std::string_view ascii) {
  m_keys.clear();
  if (directory.size() < kEntryShorts || directory[0] != 1) return kParseBadHeader;
  // The count is trusted only as far as the table really reaches.
  const size_t count = std::min<size_t>(directory[3], directory.size() / kEntryShorts - 1);
  for (size_t i = 1; i <= count; ++i) {
    const uint16_t* e = directory.data() + i * kEntryShorts;
    const uint16_t key = e[0], location = e[1], n = e[2], offset = e[3];
    Value v;
    if (location == 0) {
      v.kind = kShorts;
      v.shorts.push_back(offset);
    } else if (location == kTagGeoKeyDirectory) {
      if (n == 0 || size_t(offset) + n > directory.size()) continue;
      v.kind = kShorts;
      v.shorts.assign(directory.begin() + offset, directory.begin() + offset + n);
    } else if (location == kTagGeoDoubleParams) {
      if (n == 0 || size_t(offset) + n > doubles.size()) continue;
      v.kind = kDoubles;
      v.doubles.assign(doubles.begin() + offset, doubles.begin() + offset + n);
    } else if (location == kTagGeoAsciiParams) {
      if (size_t(offset) + n > ascii.size()) continue;
      v.kind = kText;
      v.text.assign(ascii.substr(offset, n));
      // The writer closes every value with "|" (and some with a terminating zero).
      while (!v.text.empty() && (v.text.back() == '|' || v.text.back() == '\0')) v.text.pop_back();
    } else {
      continue;
    }
    m_keys.insert_or_assign(key, std::move(v));
  }
  return kParseOk;
}

bool GeoKeyDirectory::GetShort(uint16_t key, uint32_t& out) const {
  const auto it = m_keys.find(key);
  if (it == m_keys.end() || it->second.kind != kShorts) return false;
  out = it->second.shorts.front();
  return true;
}

bool GeoKeyDirectory::GetDouble(uint16_t key, double& out) const {
  const auto it = m_keys.find(key);
  if (it == m_keys.end() || it->second.kind != kDoubles) return false;
  out = it->second.doubles.front();
  return true;
}

int GeoKeyDirectory::GetDoubles(uint16_t key, double* out, int capacity) const {
  const auto it = m_keys.find(key);
  if (it == m_keys.end() || it->second.kind != kDoubles) return 0;
  const auto& values = it->second.doubles;
  std::copy_n(values.begin(), std::min<size_t>(values.size(), std::max(capacity, 0)), out);
  return static_cast<int>(values.size());
}

bool GeoKeyDirectory::GetAscii(uint16_t key, std::string& out) const {
  const auto it = m_keys.find(key);
  if (it == m_keys.end() || it->second.kind != kText) return false;
  out = it->second.text;
  return true;
}

void GeoKeyDirectory::SetShort(uint16_t key, uint16_t value) {
  Value v;
  v.kind = kShorts;
  v.shorts.push_back(value);
  m_keys.insert_or_assign(key, std::move(v));
}

void GeoKeyDirectory::SetDoubles(uint16_t key, std::span<const double> values) {
  if (values.empty()) return;
  Value v;
  v.kind = kDoubles;
  v.doubles.assign(values.begin(), values.end());
  m_keys.insert_or_assign(key, std::move(v));
}

void GeoKeyDirectory::SetAscii(uint16_t key, std::string_view text) {
  Value v;
  v.kind = kText;
  // "|" separates values in the shared parameter text, so it cannot be part of one.
  for (char c : text) v.text.push_back(c == '|' ? '/' : c);
  m_keys.insert_or_assign(key, std::move(v));
}

void GeoKeyDirectory::Build(std::vector<uint16_t>& directory, std::vector<double>& doubles, std::string& ascii) const {
  directory = {1, 1, 0, static_cast<uint16_t>(m_keys.size())};
  doubles.clear();
  ascii.clear();
  for (const auto& [key, v] : m_keys) {
    if (v.kind == kShorts && v.shorts.size() == 1) {
      directory.insert(directory.end(), {key, 0, 1, v.shorts.front()});
    } else if (v.kind == kDoubles) {
      directory.insert(directory.end(), {key, kTagGeoDoubleParams, static_cast<uint16_t>(v.doubles.size()),
                                         static_cast<uint16_t>(doubles.size())});
      doubles.insert(doubles.end(), v.doubles.begin(), v.doubles.end());
    } else if (v.kind == kText) {
      const std::string value = v.text.substr(0, 0xFFFE) + "|";
      directory.insert(directory.end(), {key, kTagGeoAsciiParams, static_cast<uint16_t>(value.size()),
                                         static_cast<uint16_t>(ascii.size())});
      ascii += value;
    }
  }
}

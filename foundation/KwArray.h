#pragma once
// The growable array of plain records (points, ids, codes) used throughout the program.
// It keeps the classic array operations the model code is written against; element
// access outside the array throws CInvalidArgException instead of reading stray memory.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/CFile.h"

// ARG is the argument type of the setters: a constant reference for records, the
// value itself for numbers, as the instances choose.
template <class T, class ARG = const T&>
class KwArray {
 public:
  using value_type = T;
  using iterator = typename std::vector<T>::iterator;
  using const_iterator = typename std::vector<T>::const_iterator;

  KwArray() = default;
  KwArray(std::initializer_list<T> init) : m_data(init) {}
  KwArray(const KwArray&) = default;
  KwArray(KwArray&&) noexcept = default;
  KwArray& operator=(const KwArray&) = default;
  KwArray& operator=(KwArray&&) noexcept = default;
  virtual ~KwArray() = default;

  intptr_t GetSize() const { return static_cast<intptr_t>(m_data.size()); }
  intptr_t GetCount() const { return GetSize(); }
  bool IsEmpty() const { return m_data.empty(); }
  intptr_t GetUpperBound() const { return GetSize() - 1; }

  // New elements are value-initialised (zero for plain records and numbers).
  void SetSize(intptr_t newSize) {
    if (newSize < 0) throw CInvalidArgException("KwArray::SetSize: negative size");
    m_data.resize(static_cast<size_t>(newSize));
  }
  void FreeExtra() { m_data.shrink_to_fit(); }
  void RemoveAll() { m_data.clear(); }

  const T& GetAt(intptr_t index) const { return m_data[Checked(index)]; }
  T& ElementAt(intptr_t index) { return m_data[Checked(index)]; }
  void SetAt(intptr_t index, ARG value) { m_data[Checked(index)] = value; }
  T& operator[](intptr_t index) { return ElementAt(index); }
  const T& operator[](intptr_t index) const { return GetAt(index); }

  T* GetData() { return m_data.empty() ? nullptr : m_data.data(); }
  const T* GetData() const { return m_data.empty() ? nullptr : m_data.data(); }

  // Grows the array to index + 1 when needed.
  void SetAtGrow(intptr_t index, ARG value) {
    if (index < 0) throw CInvalidArgException("KwArray::SetAtGrow: negative index");
    if (static_cast<size_t>(index) >= m_data.size()) m_data.resize(static_cast<size_t>(index) + 1);
    m_data[static_cast<size_t>(index)] = value;
  }
  // Returns the new element's index.
  intptr_t Add(ARG value) {
    m_data.push_back(value);
    return GetSize() - 1;
  }
  // Returns the index of the first appended element.
  intptr_t Append(const KwArray& other) {
    const intptr_t first = GetSize();
    m_data.insert(m_data.end(), other.m_data.begin(), other.m_data.end());
    return first;
  }
  void Copy(const KwArray& other) {
    if (&other != this) m_data = other.m_data;
  }
  // Inserts count copies at index; an index beyond the end grows the array first.
  void InsertAt(intptr_t index, ARG value, intptr_t count = 1) {
    if (index < 0 || count < 0) throw CInvalidArgException("KwArray::InsertAt: negative argument");
    if (static_cast<size_t>(index) > m_data.size()) m_data.resize(static_cast<size_t>(index));
    m_data.insert(m_data.begin() + index, static_cast<size_t>(count), value);
  }
  void RemoveAt(intptr_t index, intptr_t count = 1) {
    if (index < 0 || count < 0 || static_cast<size_t>(index) + static_cast<size_t>(count) > m_data.size())
      throw CInvalidArgException("KwArray::RemoveAt: range outside the array");
    m_data.erase(m_data.begin() + index, m_data.begin() + index + count);
  }

  iterator begin() { return m_data.begin(); }
  iterator end() { return m_data.end(); }
  const_iterator begin() const { return m_data.begin(); }
  const_iterator end() const { return m_data.end(); }

  // The storage, for code that hands the elements to a standard algorithm.
  std::vector<T>& Vector() { return m_data; }
  const std::vector<T>& Vector() const { return m_data; }

 private:
  size_t Checked(intptr_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_data.size())
      throw CInvalidArgException("KwArray: index " + std::to_string(index) + " outside 0.." +
                                  std::to_string(GetSize() - 1));
    return static_cast<size_t>(index);
  }

  std::vector<T> m_data;
};

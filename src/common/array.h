#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "common/fail.h"

// A bounds-checked array of Rank dimensions with the first index varying fastest. Each dimension
// runs from its lower bound (1 unless given) to its upper bound; an index outside them ends the
// run naming the array, the dimension and the index. Storage is allocated on construction or by
// resize() and is zero-filled.
template <typename T, int Rank>
class Array {
 public:
  using Bounds = std::array<int, Rank>;

  explicit Array(const char* name) : name_(name) {
    lower_.fill(1);
    upper_.fill(0);
    reshape();
  }
  Array(const char* name, const Bounds& upper) : name_(name), upper_(upper) {
    lower_.fill(1);
    reshape();
  }
  Array(const char* name, const Bounds& lower, const Bounds& upper)
      : name_(name), lower_(lower), upper_(upper) {
    reshape();
  }

  // Gives the array new upper bounds (lower bounds kept); every element becomes zero.
  void resize(const Bounds& upper) {
    upper_ = upper;
    reshape();
  }
  void resize(const Bounds& lower, const Bounds& upper) {
    lower_ = lower;
    upper_ = upper;
    reshape();
  }

  template <typename... Index>
  T& operator()(Index... index) {
    return values_[offset(index...)];
  }
  template <typename... Index>
  const T& operator()(Index... index) const {
    return values_[offset(index...)];
  }

  void fill(const T& value) { values_.assign(values_.size(), value); }

  int lower(int dimension) const { return lower_[dimension - 1]; }
  int upper(int dimension) const { return upper_[dimension - 1]; }
  std::size_t size() const { return values_.size(); }
  const char* name() const { return name_; }

  // Contiguous storage, first index fastest; for code that has checked its own range.
  T* data() { return values_.data(); }
  const T* data() const { return values_.data(); }

  // Ends the run unless lower(d) <= index <= upper(d).
  void check(int dimension, long index) const {
    if (index < lower_[dimension - 1] || index > upper_[dimension - 1])
      out_of_range(dimension, index);
  }

 private:
  void reshape() {
    std::size_t count = 1;
    for (int d = 0; d < Rank; ++d) {
      stride_[d] = static_cast<long>(count);
      long extent = static_cast<long>(upper_[d]) - lower_[d] + 1;
      count *= static_cast<std::size_t>(extent > 0 ? extent : 0);
    }
    values_.assign(count, T());
  }

  template <typename... Index>
  std::size_t offset(Index... index) const {
    static_assert(sizeof...(Index) == Rank, "wrong number of indices");
    const long indices[Rank] = {static_cast<long>(index)...};
    long at = 0;
    for (int d = 0; d < Rank; ++d) {
      if (indices[d] < lower_[d] || indices[d] > upper_[d]) out_of_range(d + 1, indices[d]);
      at += (indices[d] - lower_[d]) * stride_[d];
    }
    return static_cast<std::size_t>(at);
  }

  [[noreturn]] void out_of_range(int dimension, long index) const {
    fail(std::string("index ") + std::to_string(index) + " of dimension " +
         std::to_string(dimension) + " of " + name_ + " is outside " +
         std::to_string(lower_[dimension - 1]) + " to " + std::to_string(upper_[dimension - 1]));
  }

  const char* name_;
  Bounds lower_{};
  Bounds upper_{};
  std::array<long, Rank> stride_{};
  std::vector<T> values_;
};

using IntVector = Array<int, 1>;
using IntMatrix = Array<int, 2>;
using RealVector = Array<float, 1>;
using RealMatrix = Array<float, 2>;
using DoubleVector = Array<double, 1>;
using DoubleMatrix = Array<double, 2>;
// A data set indexed (variable, year index, month, day); monthly data use day 1 only.
using DataArray = Array<float, 4>;

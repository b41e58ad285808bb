// The byte buffer behind a decoded log. Unlike std::string, growing it leaves
// the new bytes unwritten, so that the decoders fill a gigabyte of fresh
// memory once (and on two threads) instead of clearing it first; and its
// bytes never move while it is only appended to within its capacity.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace vigilog {

class TextBytes {
 public:
  TextBytes() = default;
  TextBytes(TextBytes&&) noexcept = default;
  TextBytes& operator=(TextBytes&&) noexcept = default;

  const char* data() const { return data_.get(); }
  char* data() { return data_.get(); }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  char back() const { return data_[size_ - 1]; }
  operator std::string_view() const { return {data_.get(), size_}; }

  // Room for `n` bytes in all; the bytes held are kept.
  void reserve(std::size_t n) {
    if (n <= capacity_) return;
    // new char[] leaves the bytes uninitialised: untouched pages cost
    // address space only.
    std::unique_ptr<char[]> grown(new char[n]);
    if (size_ > 0) std::memcpy(grown.get(), data_.get(), size_);
    data_ = std::move(grown);
    capacity_ = n;
  }

  // Makes the text `n` bytes longer and returns where the new bytes go; the
  // caller writes all of them.
  char* Extend(std::size_t n) {
    if (capacity_ - size_ < n)
      reserve(std::max(size_ + n, capacity_ + capacity_ / 2));
    char* at = data_.get() + size_;
    size_ += n;
    return at;
  }

  void append(std::string_view s) {
    if (!s.empty()) std::memcpy(Extend(s.size()), s.data(), s.size());
  }
  TextBytes& operator+=(std::string_view s) {
    append(s);
    return *this;
  }

  void clear() { size_ = 0; }
  // Gives back the room past the text (the bytes move).
  void shrink_to_fit() {
    if (capacity_ == size_) return;
    TextBytes exact;
    exact.reserve(size_);
    exact.append(*this);
    *this = std::move(exact);
  }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace vigilog

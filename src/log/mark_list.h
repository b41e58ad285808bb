// MarkList: the scan's SuspectMarks ("killer=", "killed=", "hims=" + nick,
// in order, duplicates kept), held back to back in one text with the end of
// each mark. A scan of a modded server marks every shot: millions of marks,
// which as strings of their own cost an allocation each and twice the memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "log/index_iterator.h"

namespace vigilog {

class MarkList {
 public:
  MarkList() = default;
  MarkList(std::initializer_list<std::string_view> marks);
  // From separate strings (tests, and callers that collect them so).
  MarkList(const std::vector<std::string>& marks);  // NOLINT: a plain list

  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  std::string_view operator[](std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : static_cast<std::size_t>(ends_[i - 1]);
    return std::string_view(text_).substr(
        begin, static_cast<std::size_t>(ends_[i]) - begin);
  }

  void push_back(std::string_view mark) {
    text_.append(mark);
    ends_.push_back(text_.size());
  }
  // `word` + `nick` as one mark, without a string between.
  void Add(std::string_view word, std::string_view nick) {
    text_.append(word).append(nick);
    ends_.push_back(text_.size());
  }
  // Every mark of `other` after these.
  void Append(const MarkList& other);
  // The marks from `first` on, as a list of their own.
  MarkList Tail(std::size_t first) const;
  void clear() {
    text_.clear();
    ends_.clear();
  }
  void reserve(std::size_t marks, std::size_t bytes) {
    ends_.reserve(marks);
    text_.reserve(bytes);
  }
  std::size_t text_bytes() const { return text_.size(); }
  // Marks and bytes of text the list holds without growing.
  std::size_t capacity() const { return ends_.capacity(); }
  std::size_t text_capacity() const { return text_.capacity(); }

  std::vector<std::string> Texts() const;

  using const_iterator = IndexIterator<MarkList>;
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  bool operator==(const MarkList& o) const {
    return ends_ == o.ends_ && text_ == o.text_;
  }

 private:
  std::string text_;
  std::vector<std::uint64_t> ends_;  // end of mark i in text_
};

}  // namespace vigilog

// The iterator of a list that hands out its items by index as
// std::string_view values (LineViews, MarkList): the list and a position.
#pragma once

#include <compare>
#include <cstddef>
#include <iterator>
#include <string_view>

namespace vigilog {

// Random-access iterator over any List whose const operator[] takes an index and gives a
// std::string_view. Dereferencing reads the item through the list at the current index, so the
// list must outlive the iterator. The reference type is a plain value and pointer is void, so
// there is no operator->.
template <typename List>
class IndexIterator {
 public:
  using iterator_category = std::random_access_iterator_tag;
  using value_type = std::string_view;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = std::string_view;

  IndexIterator() = default;
  IndexIterator(const List* list, std::size_t i) : list_(list), i_(i) {}
  std::string_view operator*() const { return (*list_)[i_]; }
  std::string_view operator[](difference_type n) const { return *(*this + n); }
  IndexIterator& operator++() { ++i_; return *this; }
  IndexIterator operator++(int) { IndexIterator old = *this; ++i_; return old; }
  IndexIterator& operator--() { --i_; return *this; }
  IndexIterator operator--(int) { IndexIterator old = *this; --i_; return old; }
  IndexIterator& operator+=(difference_type n) {
    // The index is moved through the signed difference_type, so a negative step is allowed here.
    i_ = static_cast<std::size_t>(static_cast<difference_type>(i_) + n);
    return *this;
  }
  IndexIterator& operator-=(difference_type n) { return *this += -n; }
  friend IndexIterator operator+(IndexIterator a, difference_type n) { return a += n; }
  friend IndexIterator operator+(difference_type n, IndexIterator a) { return a += n; }
  friend IndexIterator operator-(IndexIterator a, difference_type n) { return a -= n; }
  friend difference_type operator-(const IndexIterator& a, const IndexIterator& b) {
    return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
  }
  // Equality and ordering look only at the index, never at the list, so only iterators over the
  // same list compare meaningfully.
  friend bool operator==(const IndexIterator& a, const IndexIterator& b) { return a.i_ == b.i_; }
  friend auto operator<=>(const IndexIterator& a, const IndexIterator& b) { return a.i_ <=> b.i_; }

 private:
  // A default-constructed iterator has no list and must not be dereferenced.
  const List* list_ = nullptr;
  std::size_t i_ = 0;
};

}  // namespace vigilog

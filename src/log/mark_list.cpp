// MarkList: building, joining and taking the tail of a list of marks.
#include "log/mark_list.h"

namespace vigilog {

MarkList::MarkList(std::initializer_list<std::string_view> marks) {
  for (std::string_view m : marks) push_back(m);
}

MarkList::MarkList(const std::vector<std::string>& marks) {
  for (const std::string& m : marks) push_back(m);
}

void MarkList::Append(const MarkList& other) {
  const std::uint64_t shift = text_.size();
  text_.append(other.text_);
  // No reserve to the exact size: joined batch by batch, the list must grow
  // geometrically.
  for (const std::uint64_t e : other.ends_) ends_.push_back(e + shift);
}

MarkList MarkList::Tail(std::size_t first) const {
  MarkList tail;
  if (first >= size()) return tail;
  const std::uint64_t begin = first == 0 ? 0 : ends_[first - 1];
  tail.text_.assign(text_, static_cast<std::size_t>(begin));
  tail.ends_.reserve(size() - first);
  for (std::size_t i = first; i < size(); ++i)
    tail.ends_.push_back(ends_[i] - begin);
  return tail;
}

std::vector<std::string> MarkList::Texts() const {
  std::vector<std::string> out;
  out.reserve(size());
  for (std::string_view m : *this) out.emplace_back(m);
  return out;
}

}  // namespace vigilog

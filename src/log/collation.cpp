#include "log/collation.h"

#include <unicode/ucol.h>
#include <unicode/uloc.h>

#include <algorithm>

namespace vigilog {

Collator::Collator(const std::string& locale) {
  UErrorCode status = U_ZERO_ERROR;
  UCollator* c =
      ucol_open(locale.empty() ? uloc_getDefault() : locale.c_str(), &status);
  if (U_FAILURE(status) || c == nullptr) {
    status = U_ZERO_ERROR;
    c = ucol_open("", &status);  // the root collation is always there
  }
  ucol_setStrength(c, UCOL_TERTIARY);
  collator_ = c;
}

Collator::~Collator() { ucol_close(static_cast<UCollator*>(collator_)); }

int Collator::Compare(std::string_view a, std::string_view b) const {
  constexpr std::size_t kMax = 0x7FFFFFFF;
  if (a.size() > kMax || b.size() > kMax) return a.compare(b);
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult r =
      ucol_strcollUTF8(static_cast<const UCollator*>(collator_), a.data(),
                       static_cast<int32_t>(a.size()), b.data(),
                       static_cast<int32_t>(b.size()), &status);
  if (U_FAILURE(status)) return a.compare(b);
  return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

std::vector<std::string_view> CollatedUnique(
    const Collator& collator, std::vector<std::string_view> first_seen) {
  std::stable_sort(first_seen.begin(), first_seen.end(),
                   [&](std::string_view a, std::string_view b) {
                     return collator.Compare(a, b) < 0;
                   });
  std::vector<std::string_view> out;
  out.reserve(first_seen.size());
  for (std::string_view s : first_seen) {
    if (out.empty() || collator.Compare(out.back(), s) != 0) out.push_back(s);
  }
  return out;
}

}  // namespace vigilog

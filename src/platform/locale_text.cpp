// Collation and letter classes: ICU on Linux; on Windows the system's own
// NLS functions, so that names sort as the user's other programs sort them.
#include "platform/locale_text.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <vector>
#else
#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/uloc.h>
#endif

namespace vigilog {

#ifdef _WIN32

namespace {

// UTF-8 to UTF-16 into `out`; malformed bytes become U+FFFD.
void Widen(std::string_view utf8, std::wstring& out) {
  out.clear();
  if (utf8.empty()) return;
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                    nullptr, 0);
  out.resize(static_cast<std::size_t>(n));
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
}

// The locale name CompareStringEx takes ("ru-RU"); empty for the user's.
std::wstring WindowsLocaleName(const std::string& locale) {
  std::wstring name;
  for (char c : locale) {
    if (c == '.' || c == '@') break;  // "ru_RU.UTF-8" names no Windows locale
    name.push_back(c == '_' ? L'-' : static_cast<wchar_t>(static_cast<unsigned char>(c)));
  }
  if (!name.empty() && !IsValidLocaleName(name.c_str())) name.clear();
  return name;
}

}  // namespace

Collator::Collator(const std::string& locale) : collator_(new std::wstring(WindowsLocaleName(locale))) {}

Collator::~Collator() { delete static_cast<std::wstring*>(collator_); }

int Collator::Compare(std::string_view a, std::string_view b) const {
  constexpr std::size_t kMax = 0x3FFFFFFF;
  if (a.size() > kMax || b.size() > kMax) return a.compare(b);
  std::wstring wa, wb;
  Widen(a, wa);
  Widen(b, wb);
  const std::wstring& name = *static_cast<const std::wstring*>(collator_);
  // SORT_STRINGSORT: punctuation sorts as symbols instead of being nearly
  // ignored (the "word sort"), as ICU's default does.
  const int r = CompareStringEx(name.empty() ? LOCALE_NAME_USER_DEFAULT : name.c_str(),
                                SORT_STRINGSORT, wa.data(), static_cast<int>(wa.size()),
                                wb.data(), static_cast<int>(wb.size()), nullptr, nullptr, 0);
  if (r == 0) return a.compare(b);
  return r == CSTR_LESS_THAN ? -1 : r == CSTR_GREATER_THAN ? 1 : 0;
}

bool IsLetterOrDigit(char32_t cp) {
  wchar_t units[2];
  int count = 1;
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  if (cp >= 0x10000) {
    units[0] = static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10));
    units[1] = static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    count = 2;
  } else {
    units[0] = static_cast<wchar_t>(cp);
  }
  WORD types[2] = {0, 0};
  if (!GetStringTypeW(CT_CTYPE1, units, count, types)) return false;
  return (types[0] & (C1_ALPHA | C1_DIGIT)) != 0;
}

#else

Collator::Collator(const std::string& locale) {
  UErrorCode status = U_ZERO_ERROR;
  UCollator* c = ucol_open(locale.empty() ? uloc_getDefault() : locale.c_str(), &status);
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
  const UCollationResult r = ucol_strcollUTF8(
      static_cast<const UCollator*>(collator_), a.data(), static_cast<int32_t>(a.size()),
      b.data(), static_cast<int32_t>(b.size()), &status);
  if (U_FAILURE(status)) return a.compare(b);
  return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

bool IsLetterOrDigit(char32_t cp) { return u_isalnum(static_cast<UChar32>(cp)); }

#endif

}  // namespace vigilog

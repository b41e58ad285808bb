// Private-profile text: line splitting in the file's encoding, the read index
// and in-place writes.
#include "tables/ini_file.h"

#include <utility>

#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "text/cp1251.h"
#include "text/strings.h"

namespace vigilog {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";


char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// A value as a read returns it: trimmed, one pair of equal quotes dropped,
// cut to kIniMaxValueChars UTF-16 units (never inside a character).
std::string ReadValue(std::string_view raw_value) {
  std::string_view v = TrimBlanks(raw_value);
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    v = v.substr(1, v.size() - 2);
  }
  std::size_t units = 0;
  std::size_t i = 0;
  while (i < v.size()) {
    const auto b = static_cast<unsigned char>(v[i]);
    const std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    const std::size_t need = len == 4 ? 2 : 1;
    if (units + need > kIniMaxValueChars) break;
    units += need;
    i += len;
  }
  return std::string(v.substr(0, std::min(i, v.size())));
}

// What a line of decoded text is to a reader.
struct LineInfo {
  enum Kind { kOther, kSection, kKey } kind = kOther;
  std::string_view name;   // section name or key, trimmed
  std::string_view value;  // raw value text after the first "="
};

LineInfo Classify(std::string_view text) {
  LineInfo info;
  std::string_view t = TrimBlanks(text);
  if (t.empty() || t.front() == ';') return info;
  if (t.front() == '[') {
    t.remove_prefix(1);
    const std::size_t close = t.find(']');
    info.kind = LineInfo::kSection;
    info.name = TrimBlanks(close == std::string_view::npos ? t : t.substr(0, close));
    return info;
  }
  const std::size_t eq = t.find('=');
  if (eq == std::string_view::npos) return info;
  info.kind = LineInfo::kKey;
  info.name = TrimBlanks(t.substr(0, eq));
  info.value = t.substr(eq + 1);
  return info;
}

void AppendUtf16Le(std::string_view utf8, std::string& out) {
  // Decoding here trusts our own UTF-8 (the core's strings); a broken
  // sequence becomes U+FFFD.
  std::size_t i = 0;
  auto put = [&out](char16_t u) {
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
  };
  while (i < utf8.size()) {
    const auto b0 = static_cast<unsigned char>(utf8[i]);
    char32_t cp = 0xFFFD;
    std::size_t len = 1;
    if (b0 < 0x80) {
      cp = b0;
    } else {
      len = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 1;
      if (len > 1 && i + len <= utf8.size() && IsValidUtf8(utf8.substr(i, len))) {
        cp = len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
        for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
      } else {
        len = 1;
      }
    }
    i += len;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      put(static_cast<char16_t>(0xD800 + (cp >> 10)));
      put(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      put(static_cast<char16_t>(cp));
    }
  }
}

std::string Utf16LeToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  const std::size_t n = bytes.size() / 2;
  auto unit = [&bytes](std::size_t k) {
    return static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * k]) |
                                 (static_cast<unsigned char>(bytes[2 * k + 1]) << 8));
  };
  for (std::size_t k = 0; k < n; ++k) {
    const char16_t u = unit(k);
    if (u >= 0xD800 && u <= 0xDBFF && k + 1 < n && unit(k + 1) >= 0xDC00 && unit(k + 1) <= 0xDFFF) {
      AppendUtf8(0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (unit(k + 1) - 0xDC00), out);
      ++k;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      AppendUtf8(0xFFFD, out);
    } else {
      AppendUtf8(u, out);
    }
  }
  if (bytes.size() % 2) AppendUtf8(0xFFFD, out);
  return out;
}

bool FitsCp1251(std::string_view utf8) {
  for (char c : utf8) {
    if (static_cast<unsigned char>(c) >= 0x80) return Cp1251ToUtf8(Utf8ToCp1251(utf8)) == utf8;
  }
  return true;
}

}  // namespace

IniWriteError::IniWriteError(fs::path path, std::string reason)
    : std::runtime_error("Unable to write to " + PathToUtf8(path)),
      path_(std::move(path)),
      reason_(std::move(reason)) {}

std::size_t IniNameHash::operator()(std::string_view s) const noexcept {
  std::size_t h = 14695981039346656037ull;
  for (char c : s) {
    h ^= static_cast<unsigned char>(FoldAscii(c));
    h *= 1099511628211ull;
  }
  return h;
}

bool IniNameEqual::operator()(std::string_view a, std::string_view b) const noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

IniDocument::IniDocument() = default;

IniDocument IniDocument::Parse(std::string_view bytes) {
  IniDocument doc;
  if (bytes.starts_with(kUtf16LeBom)) {
    doc.encoding_ = IniEncoding::kUtf16LeBom;
    bytes.remove_prefix(kUtf16LeBom.size());
  } else if (bytes.starts_with(kUtf8Bom)) {
    doc.encoding_ = IniEncoding::kUtf8Bom;
    bytes.remove_prefix(kUtf8Bom.size());
  }
  // Lines end at CR LF, LF or a lone CR; the step is one code unit.
  const std::size_t unit = doc.encoding_ == IniEncoding::kUtf16LeBom ? 2 : 1;
  auto code = [&](std::size_t i) -> int {
    if (i + unit > bytes.size()) return -1;
    if (unit == 2 && bytes[i + 1] != '\0') return -1;
    return static_cast<unsigned char>(bytes[i]);
  };
  std::size_t start = 0;
  std::size_t i = 0;
  while (i + unit <= bytes.size()) {
    const int c = code(i);
    if (c == '\r' || c == '\n') {
      std::size_t end = i + unit;
      if (c == '\r' && code(end) == '\n') end += unit;
      doc.lines_.push_back(doc.MakeLine(std::string(bytes.substr(start, i - start)),
                                        std::string(bytes.substr(i, end - i))));
      start = i = end;
    } else {
      i += unit;
    }
  }
  if (start < bytes.size()) doc.lines_.push_back(doc.MakeLine(std::string(bytes.substr(start)), ""));
  doc.Reindex();
  return doc;
}

std::string IniDocument::Decode(std::string_view raw) const {
  switch (encoding_) {
    case IniEncoding::kCp1251:
      return Cp1251ToUtf8(raw);
    case IniEncoding::kUtf8Bom:
      return std::string(raw);
    case IniEncoding::kUtf16LeBom:
      return Utf16LeToUtf8(raw);
  }
  return std::string(raw);
}

std::string IniDocument::Encode(std::string_view utf8) const {
  switch (encoding_) {
    case IniEncoding::kCp1251:
      return Utf8ToCp1251(utf8);
    case IniEncoding::kUtf8Bom:
      return std::string(utf8);
    case IniEncoding::kUtf16LeBom: {
      std::string out;
      AppendUtf16Le(utf8, out);
      return out;
    }
  }
  return std::string(utf8);
}

IniDocument::Line IniDocument::MakeLine(std::string raw, std::string ending) const {
  std::string text = Decode(raw);
  return {std::move(raw), std::move(ending), std::move(text)};
}

void IniDocument::Terminate(Line& line, const std::string& crlf) const {
  // A UTF-16 file cut inside a code unit: complete the unit, or every later
  // line would be read one byte off. The lone byte read as U+FFFD, and is
  // written so, which keeps the line's text as every read saw it.
  if (encoding_ == IniEncoding::kUtf16LeBom && line.raw.size() % 2) {
    line.raw.back() = '\xFD';
    line.raw.push_back('\xFF');
    line.text = Decode(line.raw);
  }
  line.ending = crlf;
}

void IniDocument::Reindex() {
  index_.clear();
  KeyIndex* current = nullptr;  // keys before the first section are unreachable
  for (const Line& line : lines_) {
    const LineInfo info = Classify(line.text);
    if (info.kind == LineInfo::kSection) {
      // Only the first section of a name is ever searched.
      auto [it, inserted] = index_.try_emplace(std::string(info.name));
      current = inserted ? &it->second : nullptr;
    } else if (info.kind == LineInfo::kKey && current && !info.name.empty()) {
      current->try_emplace(std::string(info.name), ReadValue(info.value));
    }
  }
}

std::optional<std::string_view> IniDocument::Find(std::string_view section,
                                                  std::string_view key) const {
  if (section.empty() || key.empty()) return std::nullopt;
  const auto s = index_.find(section);
  if (s == index_.end()) return std::nullopt;
  const auto k = s->second.find(key);
  if (k == s->second.end()) return std::nullopt;
  return std::string_view(k->second);
}

std::string IniDocument::Get(std::string_view section, std::string_view key,
                             std::string_view def) const {
  const auto v = Find(section, key);
  return std::string(v ? *v : def);
}

bool IniDocument::HasSection(std::string_view section) const {
  return !section.empty() && index_.contains(section);
}

void IniDocument::SwitchToUtf16() {
  // Windows-1251 cannot hold the text to be written; UTF-16 with its mark
  // can, and Windows reads it as well as we do. Every line is re-encoded
  // from its exact decoded form, so nothing is lost.
  std::vector<Line> converted;
  converted.reserve(lines_.size());
  for (const Line& line : lines_) {
    std::string raw, end;
    AppendUtf16Le(line.text, raw);
    AppendUtf16Le(Decode(line.ending), end);
    converted.push_back({std::move(raw), std::move(end), line.text});
  }
  lines_ = std::move(converted);
  encoding_ = IniEncoding::kUtf16LeBom;
}

bool IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
  section = TrimBlanks(section);
  key = TrimBlanks(key);
  if (section.empty() || key.empty()) return false;
  // A name that a read could never find again (a "]" in a section name, an
  // "=" in a key or a key that reads as a section or comment, a line break
  // anywhere, bytes that are not UTF-8 and would be written as U+FFFD) would
  // only leave junk in the file.
  if (section.find_first_of("]\r\n") != std::string_view::npos ||
      key.find_first_of("=\r\n") != std::string_view::npos || key.front() == '[' ||
      key.front() == ';' || !IsValidUtf8(section) || !IsValidUtf8(key)) {
    return false;
  }
  // A line break in a value would start lines of its own (a value could
  // forge other keys); it becomes a space.
  std::string flat_value;
  if (value.find_first_of("\r\n") != std::string_view::npos) {
    flat_value = std::string(value);
    for (char& c : flat_value) {
      if (c == '\r' || c == '\n') c = ' ';
    }
    value = flat_value;
  }

  // Locate the first section of the name, its first line of the key and its
  // last key line.
  std::size_t header = std::string::npos;
  std::size_t key_line = std::string::npos;
  std::size_t last_key_line = std::string::npos;
  std::string key_spelling;
  std::string old_value;
  IniNameEqual equal;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const LineInfo info = Classify(lines_[i].text);
    if (info.kind == LineInfo::kSection) {
      if (header != std::string::npos) break;  // the section ends here
      if (equal(info.name, section)) header = i;
    } else if (info.kind == LineInfo::kKey && header != std::string::npos) {
      last_key_line = i;
      if (key_line == std::string::npos && equal(info.name, key)) {
        key_line = i;
        key_spelling = std::string(info.name);
        old_value = std::string(TrimBlanks(info.value));
      }
    }
  }

  if (key_line != std::string::npos && old_value == TrimBlanks(value)) return false;

  const std::string written_key = key_line != std::string::npos ? key_spelling : std::string(key);
  const std::string entry = written_key + "=" + std::string(value);
  if (encoding_ == IniEncoding::kCp1251 &&
      !(FitsCp1251(entry) && (header != std::string::npos || FitsCp1251(section)))) {
    SwitchToUtf16();
  }
  const std::string crlf = Encode("\r\n");

  std::size_t written_at = lines_.size() + 1;  // the entry's line
  if (key_line != std::string::npos) {
    written_at = key_line;
    lines_[key_line] = MakeLine(Encode(entry), crlf);
  } else if (header != std::string::npos) {
    const std::size_t after = last_key_line != std::string::npos ? last_key_line : header;
    if (lines_[after].ending.empty()) Terminate(lines_[after], crlf);
    written_at = after + 1;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(written_at),
                  MakeLine(Encode(entry), crlf));
  } else {
    if (!lines_.empty() && lines_.back().ending.empty()) Terminate(lines_.back(), crlf);
    std::string header_text(1, '[');
    header_text.append(section).push_back(']');
    lines_.push_back(MakeLine(Encode(header_text), crlf));
    lines_.push_back(MakeLine(Encode(entry), crlf));
  }

  // Keep the index in step: the write went to the first section of its name
  // and to the first line of its key, which is what a read finds.
  // The value is indexed as the written line reads: a value that is not
  // valid UTF-8 was written with U+FFFD in place of its broken bytes.
  auto [s, inserted] = index_.try_emplace(std::string(section));
  s->second.insert_or_assign(std::string(written_key), ReadValue(Classify(lines_[written_at].text).value));
  return true;
}

std::string IniDocument::Serialize() const {
  std::string out;
  if (encoding_ == IniEncoding::kUtf8Bom) out += kUtf8Bom;
  if (encoding_ == IniEncoding::kUtf16LeBom) out += kUtf16LeBom;
  std::size_t size = out.size();
  for (const Line& l : lines_) size += l.raw.size() + l.ending.size();
  out.reserve(size);
  for (const Line& l : lines_) {
    out += l.raw;
    out += l.ending;
  }
  return out;
}

IniFile::IniFile(fs::path path) : path_(std::move(path)) {
  bool missing = false;
  if (auto bytes = ReadWholeFile(path_, &missing)) {
    original_ = std::move(*bytes);
  } else {
    unreadable_ = !missing;
  }
  doc_ = IniDocument::Parse(original_);
}

void IniFile::Commit() {
  std::string bytes = doc_.Serialize();
  if (bytes == original_) return;
  if (unreadable_) throw IniWriteError(path_, "the existing file could not be read");
  std::string reason;
  if (!ReplaceFileAtomically(path_, bytes, &reason)) throw IniWriteError(path_, reason);
  original_ = std::move(bytes);
}

}  // namespace vigilog

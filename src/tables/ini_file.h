// Private-profile INI files read and written as Windows' GetPrivateProfileStringW
// and WritePrivateProfileStringW do, so files made or edited on Windows keep
// working: names without regard to ASCII case, the first section and key win,
// edits in place that keep every other byte, Windows-1251 or UTF-16 text.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vigilog {

// A read value is cut to this many characters (the reader's 2048-unit buffer).
inline constexpr std::size_t kIniMaxValueChars = 2047;

enum class IniEncoding {
  kCp1251,     // no byte-order mark: the ANSI code page
  kUtf8Bom,    // our choice: an EF BB BF mark means UTF-8 (Windows ignores it)
  kUtf16LeBom  // FF FE mark
};

// A write the platform refused. what() is "Unable to write to <path>".
class IniWriteError : public std::runtime_error {
 public:
  IniWriteError(std::filesystem::path path, std::string reason);
  const std::filesystem::path& path() const { return path_; }
  // The system's own text (for logs; the user sees what()).
  const std::string& reason() const { return reason_; }

 private:
  std::filesystem::path path_;
  std::string reason_;
};

// Comparison of names without regard to the case of ASCII letters.
struct IniNameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept;
};
struct IniNameEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept;
};

// The text of one private-profile file. Every line keeps its original bytes
// until a write touches it; reads go through a hash index. Names and values
// are UTF-8 on this side. Not synchronised: share it as a const object.
class IniDocument {
 public:
  IniDocument();  // an empty Windows-1251 text
  static IniDocument Parse(std::string_view file_bytes);

  // The value of (section, key) as a read gives it (trimmed, one pair of
  // quotes dropped, at most 2047 characters); nullopt when absent. Empty
  // names never match.
  std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;
  std::string Get(std::string_view section, std::string_view key, std::string_view def) const;
  bool HasSection(std::string_view section) const;
  // Whether any line opens a section (a text with none holds no entry).
  bool HasAnySection() const { return !index_.empty(); }

  // Writes (section, key) = value as WritePrivateProfileStringW does: the
  // key's line is replaced in place, or a new line goes after the last key
  // line of the section, or a new section at the end. Blanks around the
  // names are dropped; the value is written exactly as given. Returns false
  // (and changes nothing) when the file already holds this value for the key
  // or when a name is empty after trimming.
  bool Set(std::string_view section, std::string_view key, std::string_view value);

  // The file's bytes, in the encoding it was read in.
  std::string Serialize() const;
  IniEncoding encoding() const { return encoding_; }

 private:
  struct Line {
    std::string raw;     // bytes as in the file, without the line end
    std::string ending;  // the line end as in the file; empty on a last line without one
    std::string text;    // `raw` decoded to UTF-8
  };
  using KeyIndex = std::unordered_map<std::string, std::string, IniNameHash, IniNameEqual>;

  void Reindex();
  std::string Decode(std::string_view raw) const;
  std::string Encode(std::string_view utf8) const;
  Line MakeLine(std::string raw, std::string ending) const;
  void Terminate(Line& line, const std::string& crlf) const;
  void SwitchToUtf16();

  IniEncoding encoding_ = IniEncoding::kCp1251;
  std::vector<Line> lines_;
  std::unordered_map<std::string, KeyIndex, IniNameHash, IniNameEqual> index_;
};

// A document bound to its file: read it, change it in memory, then Commit
// once, which replaces the file atomically only when the bytes changed.
class IniFile {
 public:
  // Reads `path`; a missing or unreadable file reads as empty.
  explicit IniFile(std::filesystem::path path);

  const std::filesystem::path& path() const { return path_; }
  const IniDocument& doc() const { return doc_; }
  IniDocument& doc() { return doc_; }

  // Writes the document back when it differs from what was read. Throws
  // IniWriteError when the platform refuses; the file is then as it was.
  // A file that exists but could not be read is never overwritten (that
  // would lose its content): committing a change to it throws as well.
  void Commit();

 private:
  std::filesystem::path path_;
  IniDocument doc_;
  std::string original_;
  bool unreadable_ = false;
};

}  // namespace vigilog

// Temporary output files beside their target, created exclusively.
#include "temp_output.h"

#include <cstdio>
#include <random>

#include "file_replace.h"
#include "platform/process.h"

namespace logproc {

std::filesystem::path CreateScratchFile(const std::filesystem::path& near,
                                        std::string* error) {
  std::random_device rd;
  const std::filesystem::path dir = near.parent_path().empty()
                                        ? std::filesystem::path(".")
                                        : near.parent_path();
  for (int attempt = 0; attempt < 50; ++attempt) {
    std::string name = ".";
    name += vigilog::PathToUtf8(near.filename());
    name += '.';
    name += std::to_string(rd());
    name += ".tmp";
    const std::filesystem::path p = dir / vigilog::PathFromUtf8(name);
    // "x": fail when it exists, so two runs never share a file.
    std::FILE* f = nullptr;
#ifdef _WIN32
    f = _wfopen(p.c_str(), L"wbx");
#else
    f = std::fopen(p.c_str(), "wbx");
#endif
    if (f) {
      std::fclose(f);
      return p;
    }
    std::error_code ec;
    if (!std::filesystem::exists(p, ec)) break;
  }
  if (error)
    *error = "cannot create a temporary file in " + vigilog::PathToUtf8(dir);
  return {};
}

TempOutput::~TempOutput() {
  if (!committed_) Abandon();
}

bool TempOutput::Create(const std::filesystem::path& target,
                        std::string* error) {
  target_ = target;
  // A link stays a link: the file it names is the one replaced.
  std::error_code ec;
  if (std::filesystem::is_symlink(target, ec)) {
    std::filesystem::path real = std::filesystem::canonical(target, ec);
    if (!ec) target_ = std::move(real);
  }
  // Refused before the work, not after it.
  if (!MayReplace(target_, error)) return false;
  // What killed runs left beside the target goes first: a disk filled by
  // leftovers gets its room back.
  RemoveStaleTemporaries(target_);
  for (int attempt = 0;; ++attempt) {
    temp_ = CreateScratchFile(target_, error);
    if (temp_.empty()) return false;
    if (in_use_.Mark(temp_)) break;
    // Another run's clean-up took it before it was marked.
    std::filesystem::remove(temp_, ec);
    temp_.clear();
    if (attempt == 10) {
      if (error) *error = "cannot keep a temporary file beside the target";
      return false;
    }
  }
  buffer_.resize(1 << 20);
  out_.rdbuf()->pubsetbuf(buffer_.data(),
                          static_cast<std::streamsize>(buffer_.size()));
  out_.open(temp_, std::ios::binary | std::ios::trunc);
  if (!out_) {
    if (error) *error = "cannot write " + vigilog::PathToUtf8(temp_);
    Abandon();
    return false;
  }
  return true;
}

bool TempOutput::Append(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::vector<char> buf(1 << 20);
  while (in) {
    in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
    out_.write(buf.data(), in.gcount());
  }
  return in.eof() && out_.good();
}

bool TempOutput::Commit(std::string* error) {
  out_.flush();
  const bool written = out_.good();
  out_.close();
  if (!written || out_.fail()) {
    if (error) *error = "cannot write " + vigilog::PathToUtf8(temp_);
    Abandon();
    return false;
  }
  std::string why;
  in_use_.Release();  // its handle would keep Windows from the rename
  if (!ReplaceWithTemporary(temp_, target_, &why)) {
    if (error) *error = "cannot replace " + why;
    Abandon();
    return false;
  }
  committed_ = true;
  return true;
}

void TempOutput::Abandon() {
  if (out_.is_open()) out_.close();
  in_use_.Release();
  if (!temp_.empty()) {
    std::error_code ec;
    std::filesystem::remove(temp_, ec);
  }
  committed_ = true;  // nothing left to clean
}

}  // namespace logproc

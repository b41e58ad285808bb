// Argument quoting for Windows command lines and the program lookup.
#include "platform/process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "test_util.h"

namespace vigilog {
namespace {

using testing::BinDir;
using testing::ScopedCurrentDir;
using testing::ScopedEnv;
using testing::SigningDir;

// How CommandLineToArgvW reads the arguments after the program name.
std::vector<std::string> SplitLikeWindows(const std::string& s) {
  std::vector<std::string> args;
  std::size_t i = 0;
  const std::size_t n = s.size();
  for (;;) {
    while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
    // Only blanks remain after the last argument, so no empty argument is added at the end. An
    // explicitly quoted empty string still yields one, because its quote characters enter the
    // inner loop.
    if (i >= n) break;
    std::string arg;
    bool quoted = false;
    while (i < n) {
      const char c = s[i];
      if (c == '\\') {
        std::size_t k = 0;
        while (i < n && s[i] == '\\') ++k, ++i;
        // A run of k backslashes stays literal unless a quote follows it. Before a quote the run
        // halves, and an odd count also escapes the quote. Example: three backslashes and then a
        // quote give one backslash and a literal quote, and quoting is not toggled.
        if (i < n && s[i] == '"') {
          arg.append(k / 2, '\\');
          if (k % 2 == 1) {
            arg.push_back('"');
            ++i;
          }
        } else {
          arg.append(k, '\\');
        }
      } else if (c == '"') {
        // Inside quotes, a doubled quote yields one literal quote and leaves the quoted state on.
        // A lone quote only toggles the state and adds nothing.
        if (quoted && i + 1 < n && s[i + 1] == '"') {
          arg.push_back('"');
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else if ((c == ' ' || c == '\t') && !quoted) {
        // An unquoted blank ends the argument; the outer loop then skips the rest of the blank
        // run.
        break;
      } else {
        arg.push_back(c);
        ++i;
      }
    }
    // Pushed even when empty, so a quoted "" reads back as one empty argument.
    args.push_back(arg);
  }
  return args;
}

// Quoting every argument, joining them and splitting the result must give the same list back. The
// list covers empty text, embedded quotes, backslashes before a quote or at the end, tabs and
// shell metacharacters.
TEST(QuoteWindowsArgument, EveryArgumentReadsBackAsItself) {
  const std::vector<std::string> args = {
      "",
      "server_2011.log",
      "a b.log",
      "Wolf \"77\"",
      "\"",
      "\"\"",
      "ends with backslash\\",
      "\\\\server\\share\\",
      "a\\\"b",
      "back\\\\\"slashes",
      "tab\there",
      "& | < > ^ % ! ; $ ` ( ) *",
      "\" --public-key x.pub \"",
      "D:\\reports\\Wolf_77.txt",
  };
  std::string line;
  for (const std::string& a : args) {
    // Each argument is preceded by a blank, and the splitter skips the leading one.
    line += ' ';
    line += QuoteWindowsArgument(a);
  }
  EXPECT_EQ(SplitLikeWindows(line), args);
}

#ifdef _WIN32
// A PATH entry that is ".", empty or relative resolves against the current folder. The probe is
// planted both there and under rel, so accepting any such entry would find it.
TEST(FindProgram, NeverTakesAProgramFromTheCurrentFolderOrARelativePathEntry) {
  SigningDir dir;
  const std::string name = "vigilog_planted_probe";
  std::filesystem::create_directories(dir / "rel");
  for (auto p : {dir / (name + ".exe"), dir / "rel" / (name + ".exe")})
    testing::WriteBytes(p, "MZ");
  ScopedCurrentDir cwd(dir.path());
  {
    ScopedEnv path("PATH", ".;;rel;C:\\nonexistent");
    EXPECT_EQ(FindProgram(name), std::filesystem::path());
  }
  {
    // The same rel folder given as an absolute entry is found. This shows that the empty result
    // before came from the entry kind, not from the file.
    ScopedEnv path("PATH", "C:\\nonexistent;" + PathToUtf8(dir / "rel"));
    EXPECT_EQ(FindProgram(name), dir / "rel" / (name + ".exe"));
  }
}

// A same-named program on PATH must lose to the one beside the test binary. Both sides are
// canonicalized so that different spellings of one folder compare equal.
TEST(FindProgram, PrefersTheFolderOfTheRunningProgramToThePath) {
  SigningDir dir;
  testing::WriteBytes(dir / "vigilog_fake_logproc.exe", "MZ");
  ScopedEnv path("PATH", PathToUtf8(dir.path()));
  EXPECT_EQ(std::filesystem::canonical(FindProgram("vigilog_fake_logproc")),
            std::filesystem::canonical(BinDir() / "vigilog_fake_logproc.exe"));
}
#else
TEST(FindProgram, NeverTakesAProgramFromTheCurrentFolderOrARelativePathEntry) {
  SigningDir dir;
  const std::string name = "vigilog_planted_probe";
  std::filesystem::create_directories(dir / "rel");
  // Both copies are made executable, so only the kind of PATH entry can keep them from being
  // found.
  for (auto p : {dir / name, dir / "rel" / name}) {
    testing::WriteBytes(p, "#!/bin/sh\n");
    ::chmod(p.c_str(), 0755);
  }
  ScopedCurrentDir cwd(dir.path());
  {
    // The empty field between the two colons stands for the current folder as well.
    ScopedEnv path("PATH", ".::rel:/nonexistent");
    EXPECT_EQ(FindProgram(name), std::filesystem::path());
  }
  {
    ScopedEnv path("PATH", "/nonexistent:" + (dir / "rel").string());
    EXPECT_EQ(FindProgram(name), dir / "rel" / name);
  }
}

// The decoy is executable and the only PATH entry, so only the preference for the running
// program's folder explains the result.
TEST(FindProgram, PrefersTheFolderOfTheRunningProgramToThePath) {
  SigningDir dir;
  const auto decoy = dir / "vigilog_fake_logproc";
  testing::WriteBytes(decoy, "#!/bin/sh\n");
  ::chmod(decoy.c_str(), 0755);
  ScopedEnv path("PATH", dir.path().string());
  EXPECT_EQ(FindProgram("vigilog_fake_logproc"),
            std::filesystem::canonical(BinDir()) / "vigilog_fake_logproc");
}

// The file matches by name but has no execute bit, so the lookup must pass it over even as the
// sole match.
TEST(FindProgram, SkipsFilesThatCannotRun) {
  SigningDir dir;
  testing::WriteBytes(dir / "vigilog_not_runnable", "text");
  ScopedEnv path("PATH", dir.path().string());
  EXPECT_EQ(FindProgram("vigilog_not_runnable"), std::filesystem::path());
}

#endif

}  // namespace
}  // namespace vigilog

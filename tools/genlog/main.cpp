// genlog: writes a seeded, realistic dedicated-server log for tests and
// benchmarks. See --help for the options.
#include <cstdio>
#include <iostream>
#include <string>

#include <CLI/CLI.hpp>

#include "gen_options.h"
#include "generator.h"
#include "sink.h"

namespace {

// Registers an option whose text is turned into `target` by `parse`, which returns an
// optional-like value. An empty result throws CLI11's ValidationError under the option's name, so
// CLI11_PARSE reports a bad value instead of storing it. The lambda holds `target` by reference,
// so the target must live until parsing ends, as main's locals do.
template <typename T, typename Parse>
CLI::Option* AddParsed(CLI::App& app, const std::string& name, T& target, Parse parse,
                       const std::string& help) {
  return app.add_option_function<std::string>(
      name,
      [&target, parse, name](const std::string& text) {
        const auto value = parse(text);
        if (!value) throw CLI::ValidationError(name, "invalid value '" + text + "'");
        target = *value;
      },
      help);
}

}  // namespace

int main(int argc, char** argv) {
  genlog::GenOptions options;
  std::string out_path;
  // Zero means the limit was not given, and the defaulting after parsing relies on that.
  std::uint64_t lines = 0, bytes = 0;

  CLI::App app{
      "genlog: writes a realistic S.T.A.L.K.E.R. dedicated-server console log (engine lines, "
      "connects, kill lines of the add-on's five dialects with console markers, special kills, "
      "sv_listplayers answers, chat, bans, shots at level objects). The same options and seed "
      "always give the same bytes. Without --lines or --bytes, 1000 lines are written.",
      "genlog"};
  app.add_option("-o,--out", out_path, "file to write (replaced when present)")->required();
  app.add_option("--seed", options.seed, "seed of the pseudo-random story (default 1)");
  AddParsed(app, "--lines", lines, genlog::ParseSize, "number of lines to write");
  AddParsed(app, "--bytes", bytes, genlog::ParseSize,
            "size to reach, e.g. 64K, 300M, 1G (binary units); the log ends at the first line end "
            "at or past it");
  AddParsed(app, "--edition", options.edition, genlog::ParseEdition,
            "soc | cs | cop | none: build line 3312, 3795, 3967, or no build line (default cs); "
            "weapons come from the edition's tables (Clear Sky's for none)");
  app.add_option("--build", options.build,
                 "write this build number in the build line instead of the edition's (an unknown game)");
  AddParsed(app, "--dialect", options.dialects, genlog::ParseDialects,
            "kill-line dialects, e.g. 3, 1,3 or 1-5 (default 3); the first is the usual one, "
            "the others appear now and then");
  AddParsed(app, "--encoding", options.encoding, genlog::ParseEncoding,
            "cp1251 (default) | utf8 | utf8-bom | utf16le | utf16be (both UTF-16 with their mark)");
  AddParsed(app, "--eol", options.line_end, genlog::ParseLineEnd,
            "line ends: crlf (default) | lf | cr | mixed");
  app.add_option("--players", options.players, "players on the server at once (default 16)")
      ->check(CLI::Range(2, 10000));
  app.add_option("--kill-share", options.kill_share, "share of kill lines among all lines (default 0.333)")
      ->check(CLI::Range(0.0, 0.9));
  app.add_option("--suspect-share", options.suspect_share,
                 "share of shots with a value above the weapon's limits or a piercing no ammunition "
                 "has (default 0.01)")
      ->check(CLI::Range(0.0, 1.0));
  app.add_flag("--signed", options.signed_tokens,
               "put the killer's \"[hash:<32 hex>]\" on kill lines of dialects 3 and 4 (same hash for "
               "the same killer), for a log that stalker_logproc sign is to sign");
  app.add_flag("--unknown-ammo", options.unknown_ammo,
               "write every piercing value with a third decimal, a key no shipped weapon table "
               "holds: every shot is unknown ammunition (a modded server), over the limit");
  // The leading "!" makes CLI11 store false when the flag is present, so --no-opening clears
  // options.opening and leaving it out keeps the default from GenOptions.
  app.add_flag("!--no-opening", options.opening,
               "leave out the first round that holds every line kind once");
  // On --help or a bad option this returns from main with CLI11's exit code, before any file is
  // opened or replaced.
  CLI11_PARSE(app, argc, argv);

  options.max_lines = lines;
  options.max_bytes = bytes;
  // The log falls back to 1000 lines only when neither limit was given; when both are given, both
  // go on to Generate.
  if (!lines && !bytes) options.max_lines = 1000;

  // Binary mode stops the C library from translating the line ends the Sink writes (crlf, lf, cr
  // or mixed) on platforms that would.
  std::FILE* file = std::fopen(out_path.c_str(), "wb");
  if (!file) {
    std::perror(out_path.c_str());
    return 1;
  }
  genlog::Sink sink(options.encoding, options.line_end, file, options.seed);
  const bool written = genlog::Generate(options, sink);
  // fclose runs first, so the file is closed even after a failed Generate. Its result counts as
  // well, since buffered bytes only reach the file when it is closed.
  if (std::fclose(file) != 0 || !written) {
    std::cerr << out_path << ": write failed\n";
    return 1;
  }
  return 0;
}

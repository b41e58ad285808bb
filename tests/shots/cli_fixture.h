// End-to-end fixture for the shot commands of vigilog-cli: the shared CLI
// fixture with files written as the Windows-1251 bytes a server or the table
// editor writes, and a small Clear Sky weapon table.
#pragma once

#include <string>

#include "support/cli_test.h"
#include "text/cp1251.h"

namespace vigilog::testing {

class ShotsCliTest : public CliTest {
 protected:
  // Writes UTF-8 text as Windows-1251 bytes.
  std::filesystem::path Write(const std::string& name, const std::string& utf8) {
    return CliTest::Write(name, Utf8ToCp1251(utf8));
  }
  void Options(const std::string& body) { Write("config/options.ini", "[options]\r\n" + body); }
  void ClearSkyTable(const std::string& body) { Write("config/SCSu.su", body); }
};

// (mp_wpn_abc, 0.10): HitPower "0.5; 0.55", HitImpulse "100.00", title
// "ABC-74".
inline const char* kClearSkyTable =
    "[wpn_CS]\r\n1=mp_wpn_abc\r\n"
    "[op_AP]\r\n1=0.10\r\n"
    "[mp_wpn_abc]\r\n0.10=0.5; 0.55\r\nmp_wpn_abc=ABC-74\r\n"
    "[0.10]\r\nmp_wpn_abc=100.00\r\n"
    "[mp_wpn_bad]\r\n0.10=abc\r\n";

}  // namespace vigilog::testing

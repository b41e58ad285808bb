// A nick as part of a file name the program proposes: it must never name
// another folder or a name the file system refuses.
#pragma once

#include <string>
#include <string_view>

namespace vigilog {

// The nick with every character a file name may not hold (\ / : * ? " < > |
// and control characters) replaced by "_".
std::string FileNameFromNick(std::string_view nick);

}  // namespace vigilog

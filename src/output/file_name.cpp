// File names made from nicks.
#include "output/file_name.h"

namespace vigilog {

std::string FileNameFromNick(std::string_view nick) {
  std::string name;
  name.reserve(nick.size());
  for (char c : nick) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Bytes below 0x20 and DEL count as control characters, while every byte from 0x80 up passes,
    // so the UTF-8 letters of a nick stay whole.
    const bool forbidden = u < 0x20 || u == 0x7F || c == '\\' || c == '/' ||
                           c == ':' || c == '*' || c == '?' || c == '"' ||
                           c == '<' || c == '>' || c == '|';
    name += forbidden ? '_' : c;
  }
  return name;
}

}  // namespace vigilog

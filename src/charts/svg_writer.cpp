// The SVG writer.
#include "charts/svg_writer.h"

#include <charconv>

namespace vigilog::charts {
namespace {

// Writes v with two decimals, then trims. Fixed format always has a dot, so zero trimming stops
// there and never eats integer zeros: "100.00" becomes "100".
void Num(std::string& out, double v) {
  char buffer[32];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v,
                               std::chars_format::fixed, 2);
  std::string_view text(buffer, r.ptr - buffer);
  // "12.50" -> "12.5", "3.00" -> "3"
  while (text.ends_with('0')) text.remove_suffix(1);
  if (text.ends_with('.')) text.remove_suffix(1);
  // -0.001 prints as "-0.00", which trims to "-0"; it is normalised to "0".
  if (text == "-0") text = "0";
  out += text;
}

// Writes '#' and the low 24 bits of c as six lowercase hex digits, highest nibble first.
void Hex(std::string& out, Colour c) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out += '#';
  for (int shift = 20; shift >= 0; shift -= 4) out += kDigits[(c >> shift) & 0xF];
}

// Bytes 0x80 and above pass through unchanged, so UTF-8 sequences stay whole.
void Escaped(std::string& out, std::string_view text) {
  for (char ch : text) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        // Control characters cannot stand in XML 1.0.
        if (static_cast<unsigned char>(ch) < 0x20) {
          out += ' ';
        } else {
          out += ch;
        }
    }
  }
}

}  // namespace

// Items are written rects, lines, dots, texts, so later kinds paint over earlier ones as the
// Scene's order requires.
std::string SceneToSvg(const Scene& s) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"";
  Num(out, s.width);
  out += "\" height=\"";
  Num(out, s.height);
  out += "\" viewBox=\"0 0 ";
  Num(out, s.width);
  out += ' ';
  Num(out, s.height);
  // The font-size on the root applies kTextSize to every text.
  out += "\" font-family=\"DejaVu Sans, Verdana, sans-serif\" font-size=\"";
  Num(out, kTextSize);
  out += "\">\n";
  for (const RectItem& r : s.rects) {
    if (r.opacity <= 0) continue;  // click targets draw nothing
    out += "<rect x=\"";
    Num(out, r.x);
    out += "\" y=\"";
    Num(out, r.y);
    out += "\" width=\"";
    Num(out, r.w);
    out += "\" height=\"";
    Num(out, r.h);
    out += "\" fill=\"";
    Hex(out, r.fill);
    // Full opacity writes no fill-opacity, since SVG's default is 1.
    if (r.opacity < 1) {
      out += "\" fill-opacity=\"";
      Num(out, r.opacity);
    }
    out += "\"/>\n";
  }
  for (const LineItem& l : s.lines) {
    out += "<line x1=\"";
    Num(out, l.x1);
    out += "\" y1=\"";
    Num(out, l.y1);
    out += "\" x2=\"";
    Num(out, l.x2);
    out += "\" y2=\"";
    Num(out, l.y2);
    out += "\" stroke=\"";
    Hex(out, l.colour);
    out += "\" stroke-width=\"";
    Num(out, l.width);
    // This closes the stroke-width value and opens the dash attribute. The closing quote below
    // ends whichever attribute comes last.
    if (l.dashed) out += "\" stroke-dasharray=\"5 3";
    out += "\"/>\n";
  }
  for (const DotItem& d : s.dots) {
    out += "<circle cx=\"";
    Num(out, d.x);
    out += "\" cy=\"";
    Num(out, d.y);
    out += "\" r=\"";
    Num(out, d.radius);
    out += "\" fill=\"";
    Hex(out, d.fill);
    out += "\"/>\n";
  }
  for (const TextItem& t : s.texts) {
    out += "<text x=\"";
    Num(out, t.x);
    out += "\" y=\"";
    Num(out, t.y);
    out += "\" fill=\"";
    Hex(out, t.colour);
    out += '"';
    // kStart writes no attribute, since start is SVG's default.
    if (t.anchor == Anchor::kMiddle) out += " text-anchor=\"middle\"";
    if (t.anchor == Anchor::kEnd) out += " text-anchor=\"end\"";
    if (t.bold) out += " font-weight=\"bold\"";
    out += '>';
    Escaped(out, t.text);
    out += "</text>\n";
  }
  out += "</svg>\n";
  return out;
}

// Standard base64 with padding. The reserve is ceil(n/3)*4 characters beyond the prefix.
std::string SvgDataAddress(std::string_view svg) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out = "data:image/svg+xml;base64,";
  out.reserve(out.size() + (svg.size() + 2) / 3 * 4);
  std::size_t i = 0;
  // Each full three-byte group becomes four characters of six bits each.
  for (; i + 2 < svg.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(svg[i]) << 16) |
                       (static_cast<unsigned char>(svg[i + 1]) << 8) |
                       static_cast<unsigned char>(svg[i + 2]);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // For one leftover byte "A" (0x41), v is 0x410000, which gives "Q", "Q" and then "==". Two
  // leftover bytes give three characters and one "=".
  if (i < svg.size()) {
    unsigned v = static_cast<unsigned char>(svg[i]) << 16;
    if (i + 1 < svg.size()) v |= static_cast<unsigned char>(svg[i + 1]) << 8;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < svg.size() ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace vigilog::charts

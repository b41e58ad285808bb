// Report writers. Texts are UTF-8 inside; the web page and the text go out in
// Windows-1251 ("?" for what it lacks), the document as RTF with Unicode
// escapes, so no character is lost there.
#include "output/report_writers.h"

#include <algorithm>
#include <filesystem>

#include "output/report_name.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "players/whole_value.h"
#include "text/cp1251.h"

namespace vigilog {
namespace {

constexpr std::string_view kCrLf = "\r\n";

// Escapes the four characters that could end a tag or a double-quoted attribute. A single quote
// passes as is, and every attribute written here uses double quotes.
void AppendHtmlEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
}

std::string HtmlEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendHtmlEscaped(out, text);
  return out;
}

// kDefaultColour marks the grid's default colour. It becomes white behind and black in front, so
// the marker itself is never written to a report.
Colour Resolved(Colour c, bool background) {
  if (c != kDefaultColour) return c;
  return background ? Rgb(255, 255, 255) : Rgb(0, 0, 0);
}

void Row(const RowProgress& on_row, std::size_t row) {
  if (on_row) on_row(row);
}

// "RRGGBB" of the colour as the report writes it.
void AppendHexColour(std::string& out, Colour colour, bool background) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const Colour c = Resolved(colour, background);
  // Takes the colour's low 24 bits as six hex digits, highest nibble first (shifts 20, 16, ...,
  // 0); any higher bits are dropped.
  for (int shift = 20; shift >= 0; shift -= 4) out += kDigits[(c >> shift) & 0xF];
}

}  // namespace

std::string ReportHexColour(Colour colour, bool background) {
  std::string hex;
  AppendHexColour(hex, colour, background);
  return hex;
}

std::string BuildHtmlReport(const ReportContent& content,
                            const RowProgress& on_row) {
  // content.table must point to a table; it is dereferenced without a check.
  const FragTable& t = *content.table;
  const std::string table_open =
      "<table width=\"auto\" border=\"0\" cellpadding=\"2\" style=\"font-size: "
      "8pt; font-family: "
      "Tahoma;\">";
  std::string page;
  auto line = [&page](std::string_view s) {
    page += s;
    page += kCrLf;
  };
  // The page declares windows-1251 because the whole page is converted to that code page at the
  // end.
  line(
      "<meta http-equiv=\"Content-Type\" content=\"text/html; "
      "charset=windows-1251\">");
  // The nick and every other text placed in the page go through HtmlEscaped, so a nick such as
  // "<b>" shows as text.
  line("<font size=\"3\">Данные на игрока: </font><font size=\"4\">" +
       HtmlEscaped(content.nick) + "</font>");
  line(table_open);
  for (std::size_t r = 0; r < t.rows(); ++r) {
    line("<tr>");
    for (std::size_t c = 0; c < t.columns; ++c) {
      // Appended piece by piece: a big table has millions of cells.
      page += "<td bgcolor=\"#";
      AppendHexColour(page, t.bg(r, c), true);
      page += "\"><font color=\"#";
      AppendHexColour(page, t.fg(r, c), false);
      page += "\">";
      AppendHtmlEscaped(page, t.text(r, c));
      page += "</font></td>";
      page += kCrLf;
    }
    line("</tr>");
    // Progress is reported once each row is complete, with the row index counted from 0.
    Row(on_row, r);
  }
  line("</table>");
  line("<br>" + table_open);
  for (const std::string& l : content.player_data)
    line("<tr><td>" + HtmlEscaped(l) + "</td></tr>");
  line("</table>");
  if (!content.chart_images.empty()) {
    line("<br><font size=\"3\">Графики</font><br>");
    for (const std::string& image : content.chart_images)
      line("<img src=\"" + HtmlEscaped(image) + "\"><br>");
  }
  // The page is built whole in UTF-8 and converted only here, so all the escaping above works on
  // UTF-8 bytes.
  return Utf8ToCp1251(page);
}

std::string BuildTextReport(const ReportContent& content,
                            const RowProgress& on_row) {
  const FragTable& t = *content.table;
  std::string text =
      "Данные на игрока: " + std::string(content.nick) + "\r\n\r\n";
  for (std::size_t r = 0; r < t.rows(); ++r) {
    for (std::size_t c = 0; c < t.columns; ++c) {
      // Every cell, the last one included, is followed by a space, so a row of n cells has n
      // spaces before its CR LF.
      text += t.text(r, c);
      text += ' ';
    }
    text += kCrLf;
    Row(on_row, r);
  }
  text += kCrLf;
  // The box's whole text, its lines joined by CR LF, ends with CR LF too.
  for (std::size_t i = 0; i < content.player_data.size(); ++i) {
    if (i > 0) text += kCrLf;
    text += content.player_data[i];
  }
  // This final CR LF closes the box text. With no player data, the table is followed by two more
  // CR LFs.
  text += kCrLf;
  return Utf8ToCp1251(text);
}

namespace {

// RTF text: ASCII as is (with "\", "{", "}" escaped), everything else as
// \uN? in UTF-16 units, so the file is plain ASCII and any code page reads it.
std::string RtfText(std::string_view utf8) {
  std::string out;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    std::size_t len = 1;
    // DecodeAt gives the code point at pos and its byte length in len, which is preset to 1 for
    // each character.
    char32_t cp = detail::DecodeAt(utf8, pos, &len);
    pos += len;
    if (cp == '\\' || cp == '{' || cp == '}') {
      out += '\\';
      out += static_cast<char>(cp);
    } else if (cp == '\t') {
      out += "\\tab ";
    } else if (cp == '\r' || cp == '\n') {
      // CR and LF are handled one code point at a time, so a CR LF pair yields two line breaks.
      out += "\\line ";
    } else if (cp < 0x20) {
      // Other control characters have no place in a document.
    } else if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else {
      auto unit = [&out](unsigned u) {
        out += "\\u" +
               std::to_string(static_cast<int>(static_cast<std::int16_t>(u))) +
               "?";
      };
      // Code points above U+FFFF become a UTF-16 surrogate pair: U+1F600 gives 0xD83D and then
      // 0xDE00.
      if (cp >= 0x10000) {
        unit(0xD800 + ((cp - 0x10000) >> 10));
        unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
      } else {
        unit(cp);
      }
    }
  }
  return out;
}

// A rough width of a text in 8-point Tahoma, in twips: columns are fitted to
// their content as the word processor's AutoFit would fit them.
int TextTwips(std::string_view utf8) {
  int twips = 0;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    std::size_t len = 1;
    char32_t cp = detail::DecodeAt(utf8, pos, &len);
    pos += len;
    // Narrow punctuation and the letters i and l count 50 twips, capital Latin letters 130, other
    // ASCII 100, and any non-ASCII character 120. "Ali" gives 130 + 50 + 50 = 230.
    if (cp == ' ' || cp == '.' || cp == ',' || cp == ':' || cp == ';' ||
        cp == 'i' || cp == 'l' || cp == '!' || cp == '|' || cp == '\'') {
      twips += 50;
    } else if (cp >= 'A' && cp <= 'Z') {
      twips += 130;
    } else if (cp < 0x80) {
      twips += 100;
    } else {
      twips += 120;
    }
  }
  return twips;
}

}  // namespace

std::string BuildRtfReport(const ReportContent& content,
                           const RowProgress& on_row) {
  const FragTable& t = *content.table;
  // Colour table: entry 0 is "auto"; font colours are numbered from 1.
  std::vector<Colour> colours;
  // Finds the colour by a linear search or appends it, and returns its position plus one, so the
  // first colour seen becomes \cf1.
  auto colour_index = [&colours](Colour c) {
    auto it = std::find(colours.begin(), colours.end(), c);
    if (it == colours.end()) {
      colours.push_back(c);
      return static_cast<int>(colours.size());
    }
    return static_cast<int>(it - colours.begin()) + 1;
  };
  // A first pass over every cell fits each column to its widest text and registers every text
  // colour. The colour table is therefore complete before any row is written.
  std::vector<int> widths(t.columns, 0);
  for (std::size_t r = 0; r < t.rows(); ++r) {
    for (std::size_t c = 0; c < t.columns; ++c) {
      widths[c] = std::max(widths[c], TextTwips(t.text(r, c)));
      colour_index(Resolved(t.fg(r, c), false));
    }
  }

  std::string body;
  body += "\\pard\\plain\\f0\\fs16 " + RtfText("Данные на игрока ") +
          RtfText(content.nick) + "\\par\n\\pard\\plain\\f0\\fs16\\par\n";
  // Paddings in twips (20 a point): 1 pt top, bottom and left, none right.
  std::string row_head =
      "\\trowd\\trgaph0\\trleft0\\trautofit1"
      "\\trpaddl20\\trpaddt20\\trpaddb20\\trpaddr0\\trpaddfl3\\trpaddft3\\trpad"
      "dfb3\\trpaddfr3";
  int edge = 0;
  std::string cells_def;
  for (std::size_t c = 0; c < t.columns; ++c) {
    // Cell edges are cumulative: each column adds its text width plus 60 twips, but never less
    // than 200. Widths 230 and 0 give edges 290 and 490.
    edge += std::max(widths[c] + 20 + 40, 200);
    cells_def +=
        "\\clpadl20\\clpadt20\\clpadb20\\clpadr0\\clpadfl3\\clpadft3\\clpadfb3"
        "\\clpadfr3";
    cells_def += "\\cellx" + std::to_string(edge);
  }
  // The row's head and cell definitions are the same for every row.
  const std::string row_start =
      row_head + cells_def + "\n\\pard\\plain\\intbl\\f0\\fs16 ";
  for (std::size_t r = 0; r < t.rows(); ++r) {
    body += row_start;
    for (std::size_t c = 0; c < t.columns; ++c) {
      body += "{\\cf";
      // Every colour was already added in the first pass, so this call only looks up the index.
      body += std::to_string(colour_index(Resolved(t.fg(r, c), false)));
      body += ' ';
      body += RtfText(t.text(r, c));
      body += "}\\cell ";
    }
    body += "\\row\n";
    Row(on_row, r);
  }
  body += "\\pard\\plain\\f0\\fs16\\par\n";
  for (const std::string& l : content.player_data) {
    body += "\\pard\\plain\\f0\\fs16 " + RtfText(l) + "\\par\n";
  }

  // \ansicpg1251 and \fcharset204 name the Cyrillic code page, although the body written by
  // RtfText is plain ASCII.
  std::string doc = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1\n";
  doc += "{\\fonttbl{\\f0\\fswiss\\fcharset204 Tahoma;}}\n";
  // The lone ";" right after \colortbl is entry 0, the auto colour. Each later entry lines up with
  // an index from colour_index.
  doc += "{\\colortbl;";
  for (Colour c : colours) {
    doc += "\\red" + std::to_string(Red(c)) + "\\green" +
           std::to_string(Green(c)) + "\\blue" + std::to_string(Blue(c)) + ";";
  }
  doc += "}\n\\viewkind4\\fs16\n";
  doc += body;
  doc += "}\n";
  return doc;
}

bool WriteHtmlReport(const std::string& path, const ReportContent& content,
                     std::string* error, const RowProgress& on_row) {
  return ReplaceFileAtomically(PathFromUtf8(path), BuildHtmlReport(content, on_row),
                               error);
}

bool WriteTextReport(const std::string& path, const ReportContent& content,
                     std::string* error, const RowProgress& on_row) {
  return ReplaceFileAtomically(PathFromUtf8(path), BuildTextReport(content, on_row),
                               error);
}

bool WriteWordReport(const std::string& path, const ReportContent& content,
                     std::string* written_path, std::string* error,
                     const RowProgress& on_row) {
  // The substring test means a name that already holds ".doc" anywhere, such as "a.doc.txt", is
  // written as given.
  std::string doc_path = EnsureExtension(path, ".doc");
  // written_path may be null. When it is set, it receives the name even if the write then fails.
  if (written_path) *written_path = doc_path;
  return ReplaceFileAtomically(PathFromUtf8(doc_path),
                               BuildRtfReport(content, on_row), error);
}

}  // namespace vigilog

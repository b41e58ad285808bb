// The core's UTF-8 text and RGB colours as Qt takes them.
#pragma once

#include <QColor>
#include <QString>

#include <string_view>

#include "settings/colour.h"

namespace vigilog::app {

inline QString Qs(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

inline QColor ToQColor(Colour c) { return QColor(Red(c), Green(c), Blue(c)); }

}  // namespace vigilog::app

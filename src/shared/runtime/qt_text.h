#pragma once

// UTF-8 text of the domain and state layers, as Qt's widgets take it.

#include <QString>

#include <string_view>

namespace bruneld {

inline QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace bruneld

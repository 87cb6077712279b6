#pragma once

#include <QString>

namespace bruneld {

// The system clipboard as the phone reads it.
class Clipboard
{
public:
    virtual ~Clipboard() = default;
    // Its plain text; "" when it holds none.
    virtual QString text() const = 0;

    // QClipboard.
    static Clipboard &system();
};

} // namespace bruneld

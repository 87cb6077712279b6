#pragma once

#include "platform/phone/clipboard.h"

namespace bruneld::test {

// A clipboard holding what the test put there, counting how often it was read.
class ScriptedClipboard final : public Clipboard
{
public:
    QString content;
    mutable int reads = 0;

    QString text() const override
    {
        ++reads;
        return content;
    }
};

} // namespace bruneld::test

#pragma once

#include "platform/url_opener.h"

#include <vector>

namespace bruneld::test {

// Records every address it was asked to open.
class RecordingUrlOpener final : public UrlOpener
{
public:
    bool openUrl(const QUrl &url) override
    {
        opened.push_back(url);
        return true;
    }
    std::vector<QUrl> opened;
};

} // namespace bruneld::test

#pragma once

#include "state/mobile/mobile_uploads.h"

#include <QByteArray>

#include <QCoro/QCoroTask>

#include <map>
#include <string>

namespace bruneld {

// The tests' uploads from memory and their reads of every upload's latest state.
struct MobileUploadsParts
{
    static QCoro::Task<TransferResult> sendBytes(MobileUploads &uploads, QByteArray bytes, std::string fileName,
                                                 std::string mediaType, TransferProgressCallback onProgress = {})
    {
        return uploads.sendBytes(std::move(bytes), std::move(fileName), std::move(mediaType), std::move(onProgress));
    }
    static const std::map<std::string, TransferProgress> &transfers(const MobileUploads &uploads)
    {
        return uploads.transfers();
    }
};

} // namespace bruneld

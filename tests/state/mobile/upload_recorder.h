#pragma once

// One upload started without waiting: its steps as the phone reported them, and its result.

#include "state/mobile/transfer_progress.h"

#include <QCoro/QCoroTask>

#include <algorithm>
#include <optional>
#include <vector>

namespace bruneld::test {

struct Upload
{
    std::vector<TransferProgress> steps;
    std::optional<TransferResult> result;

    TransferProgressCallback recorder()
    {
        return [this](const TransferProgress &progress) { steps.push_back(progress); };
    }
    int count(TransferProgressStatus status) const
    {
        return int(std::count_if(steps.begin(), steps.end(),
                                 [&](const TransferProgress &step) { return step.status == status; }));
    }
};

inline QCoro::Task<void> finishInto(QCoro::Task<TransferResult> task, Upload *upload)
{
    upload->result = co_await std::move(task);
}

} // namespace bruneld::test

#pragma once

// File reads and decoding for the tiles run on the global thread pool; the result comes back on
// the GUI thread, and only while its owner is still there.

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <utility>

namespace bruneld {

// `work` runs on a worker and must not throw; `deliver` runs on the GUI thread unless the
// owner token has gone by then. Both may capture raw pointers to the owner: `deliver` is only
// called while the token lives, and the token dies with the owner on the GUI thread.
template <typename Result>
void runInBackground(std::weak_ptr<void> owner, std::function<Result()> work, std::function<void(Result)> deliver)
{
    QThreadPool::globalInstance()->start(
        [owner = std::move(owner), work = std::move(work), deliver = std::move(deliver)] {
            auto result = std::make_shared<Result>(work());
            QCoreApplication *app = QCoreApplication::instance();
            if (!app)
                return;
            QMetaObject::invokeMethod(
                app,
                [owner, result, deliver] {
                    if (owner.lock())
                        deliver(std::move(*result));
                },
                Qt::QueuedConnection);
        });
}

} // namespace bruneld

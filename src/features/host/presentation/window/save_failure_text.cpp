/*
 * Words the host's current save problem in two languages and keeps the lasting bar in step with
 * it. syncSaveFailureBar() reads the problem from the scope at each call and keeps nothing itself,
 * so it has to be called again whenever that state may have changed.
 */
#include "features/host/presentation/window/save_failure_text.h"

#include "app/app_strings.h"
#include "features/host/presentation/window/message_bar.h"
#include "state/app_state_scope.h"
#include "state/host/workspace_store.h"
#include "state/state_views.h"

namespace bruneld {

QString saveFailureText(const AppStateScope &scope, const StoreProblem &problem)
{
    // Goes in just before the full stop: a folder "/data" becomes " (/data)", and an unknown
    // folder leaves the sentence whole without it.
    const QString where =
        problem.folder.empty() ? QString() : QStringLiteral(" (") + QString::fromStdString(problem.folder) + ')';
    switch (problem.kind) {
    case StoreProblem::Kind::notWritable:
        return pickText(scope,
                        QStringLiteral("Could not save your changes: the data folder cannot be written") + where
                            + QStringLiteral(". They are kept and saved as soon as it can."),
                        QStringLiteral("変更を保存できませんでした: データフォルダーに書き込めません") + where
                            + QStringLiteral("。変更は保持され、書き込めるようになりしだい保存されます。"));
    case StoreProblem::Kind::full:
        return pickText(scope,
                        QStringLiteral("Could not save your changes: the disk is full") + where
                            + QStringLiteral(". They are kept and saved as soon as there is room."),
                        QStringLiteral("変更を保存できませんでした: ディスクの空きがありません") + where
                            + QStringLiteral("。変更は保持され、空きができしだい保存されます。"));
    // Leaves the switch for the general wording below, which also gives a value outside the listed
    // kinds a text, so each path returns one.
    case StoreProblem::Kind::writeFailed:
        break;
    }
    return pickText(scope,
                    QStringLiteral("Could not save your changes: the data file could not be written") + where
                        + QStringLiteral(". They are kept and saved as soon as it can."),
                    QStringLiteral("変更を保存できませんでした: データファイルに書き込めませんでした") + where
                        + QStringLiteral("。変更は保持され、書き込めるようになりしだい保存されます。"));
}

void syncSaveFailureBar(QWidget *anchor, const AppStateScope &scope)
{
    const HostReading *host = scope.hostReading();
    // A missing host reading is treated like a host with nothing to report: the lasting bar goes.
    if (!host || !host->saveProblem()) {
        MessageBar::dismissLasting(anchor);
        return;
    }
    MessageBar::showLasting(anchor, saveFailureText(scope, *host->saveProblem()));
}

} // namespace bruneld

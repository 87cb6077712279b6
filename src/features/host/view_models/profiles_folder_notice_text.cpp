#include "features/host/view_models/profiles_folder_notice_text.h"

#include "domain/profile_bounds.h"
#include "state/host/profile_folder_sync.h"

#include <QFileInfo>

namespace bruneld {

namespace {

// A bar of one or two lines: the rest is in the log.
constexpr std::size_t kNamedFiles = 3;

QString reasonText(LeftOutProfileFile::Reason reason, const AppStrings &strings)
{
    using Reason = LeftOutProfileFile::Reason;
    switch (reason) {
    case Reason::notRegularFile:
        return strings.t(QStringLiteral("not a regular file"), QStringLiteral("通常のファイルではありません"));
    case Reason::tooLarge: {
        const QString size = QString::number(kMaxProfileFileBytes / (1024 * 1024));
        return strings.t(QStringLiteral("larger than %1 MiB").arg(size),
                         QStringLiteral("%1 MiB を超えています").arg(size));
    }
    case Reason::tooManyFiles: {
        const QString count = QString::number(kMaxProfileFiles);
        return strings.t(QStringLiteral("more than %1 files in the folder").arg(count),
                         QStringLiteral("フォルダー内のファイルが %1 を超えています").arg(count));
    }
    case Reason::tooManyActions:
        break;
    }
    const QString count = QString::number(kMaxProfileActions);
    return strings.t(QStringLiteral("more than %1 actions").arg(count),
                     QStringLiteral("アクションが %1 を超えています").arg(count));
}

} // namespace

QString profilesFolderNoticeText(const ProfileFolderNotice &notice, const AppStrings &strings)
{
    if (notice.files.empty())
        return {};
    QStringList named;
    for (std::size_t i = 0; i < notice.files.size() && i < kNamedFiles; ++i) {
        const LeftOutProfileFile &file = notice.files[i];
        named.push_back(QFileInfo(QString::fromStdString(file.path)).fileName() + QStringLiteral(" (")
                        + reasonText(file.reason, strings) + QLatin1Char(')'));
    }
    QString text = strings.t(QStringLiteral("Left out of the Profiles folder: "),
                             QStringLiteral("Profiles フォルダーから読み込まなかったファイル: "))
                   + named.join(strings.t(QStringLiteral(", "), QStringLiteral("、")));
    if (notice.files.size() > kNamedFiles) {
        const QString more = QString::number(notice.files.size() - kNamedFiles);
        text += strings.t(QStringLiteral(" and %1 more").arg(more), QStringLiteral(" ほか %1 件").arg(more));
    }
    return text;
}

} // namespace bruneld

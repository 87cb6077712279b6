/*
 * Turns the list of left-out files into one line of text. Files are grouped by reason, a group
 * names its first few files and counts the rest, and the groups are joined behind a fixed lead-in.
 * Phrases and separators are given in English and Japanese side by side.
 */
#include "features/host/view_models/profiles_folder_notice_text.h"

#include "domain/profile_bounds.h"
#include "state/host/profile_folder_sync.h"

#include <QFileInfo>

#include <map>
#include <vector>

namespace bruneld {

namespace {

// A bar of one or two lines: the files of each reason past these are counted, and named in the log.
constexpr std::size_t kNamedFiles = 3;

QString reasonText(LeftOutProfileFile::Reason reason, const AppStrings &strings)
{
    using Reason = LeftOutProfileFile::Reason;
    // The last reason leaves the switch and is worded below it, so the function ends in a return
    // on that path too.
    switch (reason) {
    case Reason::notRegularFile:
        return strings.t(QStringLiteral("not a regular file"), QStringLiteral("通常のファイルではありません"));
    case Reason::tooLarge: {
        // Integer division: a limit that is not a whole number of MiB would be shown rounded down.
        const QString size = QString::number(kMaxProfileFileBytes / (1024 * 1024));
        return strings.t(QStringLiteral("larger than %1 MiB").arg(size),
                         QStringLiteral("%1 MiB を超えています").arg(size));
    }
    case Reason::tooManyFiles: {
        const QString count = QString::number(kMaxProfileFiles);
        return strings.t(QStringLiteral("more than %1 files in the folder").arg(count),
                         QStringLiteral("フォルダー内のファイルが %1 を超えています").arg(count));
    }
    case Reason::cannotRead:
        return strings.t(QStringLiteral("cannot be read"), QStringLiteral("読み込めません"));
    case Reason::notUtf8:
        return strings.t(QStringLiteral("not UTF-8 text"), QStringLiteral("UTF-8 のテキストではありません"));
    case Reason::notProfile:
        return strings.t(QStringLiteral("not a profile in JSON"), QStringLiteral("JSON のプロファイルではありません"));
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
    // Each reason once, with its files after it, in the order the reasons first come.
    std::vector<LeftOutProfileFile::Reason> reasons;
    // The map sorts by enum value, so the order of first appearance has to be kept in the vector
    // beside it.
    std::map<LeftOutProfileFile::Reason, QStringList> names;
    for (const LeftOutProfileFile &file : notice.files) {
        // Must come before the push into names: operator[] creates the entry there, and the reason
        // would then look known already.
        if (!names.count(file.reason))
            reasons.push_back(file.reason);
        names[file.reason].push_back(QFileInfo(QString::fromStdString(file.path)).fileName());
    }
    QStringList groups;
    for (const LeftOutProfileFile::Reason reason : reasons) {
        const QStringList &files = names[reason];
        // mid() returns the whole list when it holds fewer names than asked for, so short groups
        // need no case of their own.
        QString group =
            reasonText(reason, strings) + QStringLiteral(": ")
            + files.mid(0, qsizetype(kNamedFiles)).join(strings.t(QStringLiteral(", "), QStringLiteral("、")));
        // Five files with one reason give three names and then " and 2 more".
        if (files.size() > qsizetype(kNamedFiles)) {
            const QString more = QString::number(files.size() - qsizetype(kNamedFiles));
            group += strings.t(QStringLiteral(" and %1 more").arg(more), QStringLiteral(" ほか %1 件").arg(more));
        }
        groups.push_back(group);
    }
    // Two groups read, for example, "Left out of the Profiles folder: cannot be read: a.json,
    // b.json; not UTF-8 text: c.json".
    return strings.t(QStringLiteral("Left out of the Profiles folder: "),
                     QStringLiteral("Profiles フォルダーから読み込まなかったファイル: "))
           + groups.join(strings.t(QStringLiteral("; "), QStringLiteral(" / ")));
}

} // namespace bruneld

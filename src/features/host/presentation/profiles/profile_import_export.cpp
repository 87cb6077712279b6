/*
 * Moves profiles between the host and JSON files. An export asks what to write and where, builds
 * the document from the host's state, then leaves the text and the writing to a worker. An import
 * asks for a file, reads and parses it on a worker, and merges the result in a detached coroutine
 * that no longer needs the object that started it. Errors travel as text, an empty string meaning
 * success, and end in the log and the message bar. The tab can go away during a wait, so it is
 * tested again before anything is shown on it.
 */
#include "features/host/presentation/profiles/profile_import_export.h"

#include "app/app_strings.h"
#include "domain/json_text.h"
#include "domain/profile_bounds.h"
#include "domain/profile_bundle.h"
#include "features/host/presentation/profiles/import_file.h"
#include "features/host/presentation/window/choice_card.h"
#include "features/host/presentation/window/host_file_dialogs.h"
#include "features/host/presentation/window/message_bar.h"
#include "features/host/presentation/window/save_failure_text.h"
#include "platform/memory_release.h"
#include "shared/off_thread.h"
#include "shared/runtime/detached_task.h"
#include "shared/runtime/log.h"
#include "shared/runtime/timer_source.h"
#include "state/app_state_scope.h"
#include "state/host/workspace_export.h"
#include "state/state_views.h"

#include <QSaveFile>

#include <algorithm>
#include <set>

namespace bruneld {

namespace {

constexpr const char *kTag = "Host";

// What a worker made of an import file.
struct ParsedImport
{
    // Kept beside the bundle because the two kinds of file are merged from different forms: a
    // workspace from this JSON, any other file from the bundle.
    Json root{};
    ProfileBundle bundle{};
    // Entries listed in the file, not profiles added or changed by the merge; the closing message
    // shows this number.
    std::size_t profileCount = 0;
    std::string failure{};
    bool notJson = false; // the failure is the parser's text, for the log only
};

// Runs on a worker, so it touches no state: the time comes in as an argument, and standard
// exceptions from parsing leave as text in the result.
ParsedImport parseImport(const ReadFile &read, TimePoint now)
{
    // A read failure keeps notJson false, so the user is told the real reason and not that the
    // file is no JSON.
    if (!read.failure.empty())
        return {.failure = read.failure};
    try {
        ParsedImport parsed;
        parsed.root = parseJsonText(read.text);
        if (!parsed.root.is_object())
            return {.failure = "Root JSON must be an object"};
        // Counted before anything is read: a file may be small and still list more than any
        // deck holds.
        checkImportBounds(parsed.root);
        // Every file is read as a bundle first, so a bad one changes nothing.
        parsed.bundle = ProfileBundle::fromJson(parsed.root, now);
        // A file with "profiles": [a, b] counts 2; one where the key is missing or holds something
        // other than an array counts 0.
        const auto profiles = parsed.root.find("profiles");
        parsed.profileCount = profiles != parsed.root.end() && profiles->is_array() ? profiles->size() : 0;
        return parsed;
    } catch (const JsonTextError &error) {
        // A text that breaks a bound may still be good JSON, so its message is shown to the user;
        // other parser errors only say that the file is not JSON.
        return {.failure = error.what(), .notJson = !error.overBound()};
    } catch (const std::exception &error) {
        return {.failure = error.what()};
    }
}

} // namespace

namespace profile_files {

// The id "abc" gives "profile-abc.json".
QString singleProfileFileName(const std::string &profileId)
{
    return QStringLiteral("profile-") + QString::fromStdString(profileId) + QStringLiteral(".json");
}

// The profile is also named as the active one, the id that an import hands to its showProfile
// callback.
Json singleProfileDocument(const Profile &profile, TimePoint now)
{
    return ProfileBundle{.version = 2, .exportedAt = now, .activeProfileId = profile.id, .profiles = {profile}}
        .toJson();
}

std::string documentText(const Json &document)
{
    return document.dump(2);
}

// QSaveFile collects the text in a temporary file and puts it in place on commit, so each early
// return here leaves an existing file at the path as it was.
std::string writeDocument(const QString &path, const std::string &text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString().toStdString();
    // A short write counts as a failure too. The error text is taken before the writing is
    // cancelled, so it is the one the write left.
    if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
        const std::string error = file.errorString().toStdString();
        file.cancelWriting();
        return error;
    }
    // Only here does the new text take the place of the old file; until commit succeeds nothing
    // may be reported as exported.
    if (!file.commit())
        return file.errorString().toStdString();
    return {};
}

} // namespace profile_files

ProfileImportExport::ProfileImportExport(QWidget *tab, AppStateScope &scope, HostFileDialogs &dialogs)
    : m_tab(tab)
    , m_scope(scope)
    , m_dialogs(dialogs)
{
}

ProfileImportExport::~ProfileImportExport() = default;

// Runs as a chain of callbacks: the card's answer opens the save dialog, and the dialog's path
// starts exportTo. Closing either one ends the export without a message.
void ProfileImportExport::exportProfiles(std::optional<std::string> selectedProfileId)
{
    if (!m_tab)
        return;
    const ChoiceQuestion question{
        .title = pickText(m_scope, QStringLiteral("Export profiles"), QStringLiteral("プロファイルを書き出し")),
        .text = pickText(m_scope, QStringLiteral("Export all profiles or only the currently selected profile?"),
                         QStringLiteral("全プロファイルを書き出すか、選択中のプロファイルのみを書き出しますか？")),
        .choices = {{.label = pickText(m_scope, QStringLiteral("All profiles"), QStringLiteral("全プロファイル")),
                     .objectName = QStringLiteral("exportAll"),
                     .look = Choice::Look::primary},
                    {.label = pickText(m_scope, QStringLiteral("Selected only"), QStringLiteral("選択中のみ")),
                     .objectName = QStringLiteral("exportSelected")},
                    {.label = pickText(m_scope, QStringLiteral("Cancel"), QStringLiteral("キャンセル")),
                     .objectName = QStringLiteral("exportCancel")}},
        .objectNamePrefix = QStringLiteral("exportChoice")};
    // Becomes null when this object is destroyed, as m_context goes with it. The callbacks below
    // must test it before they touch any member, m_tab included, because their captured this may
    // be dangling by then.
    const QPointer<QObject> alive = &m_context;
    askChoice(m_tab, question, [this, alive, selectedProfileId](std::optional<int> answer) {
        // The answer is an index into the choices above: 0 is all, 1 is the selected one, 2 is
        // Cancel. A new choice put before Cancel would need this bound moved.
        if (!alive || !m_tab || !answer || *answer > 1)
            return;
        const Scope scope = *answer == 0 ? Scope::all : Scope::selected;
        // "Selected only" with no profile selected gets the workspace's name, in step with
        // exportTo, which writes the whole workspace in that case.
        const QString name = scope == Scope::selected && selectedProfileId
                                 ? profile_files::singleProfileFileName(*selectedProfileId)
                                 : QString::fromLatin1(profile_files::workspaceFileName);
        m_dialogs.saveFile(
            m_tab, pickText(m_scope, QStringLiteral("Export profiles"), QStringLiteral("プロファイルを書き出し")), name,
            QStringLiteral("*.json"), [this, alive, scope, selectedProfileId](std::optional<QString> path) {
                if (alive && path && !path->isEmpty())
                    exportTo(scope, selectedProfileId, *path);
            });
    });
}

// Everything read from the state is read here, before the worker starts; the worker gets only the
// finished document and the path.
void ProfileImportExport::exportTo(Scope scope, std::optional<std::string> selectedProfileId, const QString &path)
{
    const HostReading *host = m_scope.hostReading();
    if (!host || !m_tab)
        return;
    Json document;
    if (scope == Scope::selected && selectedProfileId) {
        const auto &profiles = host->profiles();
        // Looked up afresh by id, since the profile may have been deleted while the card or the
        // save dialog was open.
        const auto found = std::find_if(profiles.begin(), profiles.end(),
                                        [&](const Profile &profile) { return profile.id == *selectedProfileId; });
        // A file named after one profile must hold that profile, never another.
        if (found == profiles.end()) {
            showExportFailure("the selected profile no longer exists");
            return;
        }
        document = profile_files::singleProfileDocument(*found, m_scope.timers().now());
    } else {
        document = m_scope.hostProfiles()->buildWorkspaceExport();
    }
    // Shared and const, so copying the worker's closure does not copy a document that may be
    // large.
    auto shared = std::make_shared<const Json>(std::move(document));
    offThreadThen(
        &m_context,
        [shared, path]() -> std::string {
            // Turning the document into text can throw as well as writing it; both end as the same
            // kind of error string, which the continuation below tests for emptiness.
            try {
                return profile_files::writeDocument(path, profile_files::documentText(*shared));
            } catch (const std::exception &error) {
                return error.what();
            }
        },
        [this, path](std::string error) {
            if (!m_tab)
                return;
            if (!error.empty()) {
                showExportFailure(error);
                return;
            }
            logLine(kTag, "Exported profiles to " + path.toStdString());
            MessageBar::show(
                m_tab,
                pickText(m_scope, QStringLiteral("Exported workspace to ") + path,
                         QStringLiteral("ワークスペース設定を ") + path + QStringLiteral(" に書き出しました")),
                MessageBar::Kind::info, m_scope.timers());
        },
        kTag);
}

// The log line comes before the test of the tab, so a failure leaves a trace even when there is
// nowhere left to show it.
void ProfileImportExport::showExportFailure(const std::string &error)
{
    logLine(kTag, "Could not export profiles: " + error);
    if (!m_tab)
        return;
    const QString text = QString::fromStdString(error);
    MessageBar::show(m_tab,
                     pickText(m_scope, QStringLiteral("Could not export profiles: ") + text,
                              QStringLiteral("プロファイルを書き出せませんでした: ") + text),
                     MessageBar::Kind::failure, m_scope.timers());
}

namespace {

// With notJson set the bar shows a fixed sentence and the parser's own text stays in the log;
// otherwise the error's text is appended to the message.
void showImportFailure(QWidget *tab, AppStateScope &scope, const std::string &error, bool notJson = false)
{
    logLine(kTag, "Could not import the profile file: " + error);
    if (!tab)
        return;
    if (notJson) {
        MessageBar::show(
            tab,
            pickText(scope, QStringLiteral("Could not import the profile file: it is not a JSON file."),
                     QStringLiteral("プロファイルファイルを読み込めませんでした: JSON ファイルではありません。")),
            MessageBar::Kind::failure, scope.timers());
        return;
    }
    const QString text = QString::fromStdString(error);
    MessageBar::show(tab,
                     pickText(scope, QStringLiteral("Could not import the profile file: ") + text,
                              QStringLiteral("プロファイルファイルを読み込めませんでした: ") + text),
                     MessageBar::Kind::failure, scope.timers());
}

// A free function with its arguments by value: they are copied into the coroutine's frame, so the
// ProfileImportExport may be destroyed while a merge is awaited. The scope and the host control
// are plain pointers and must outlive the merge.
QCoro::Task<void> mergeImport(QPointer<QWidget> tab, AppStateScope *scope, HostProfileControl *host,
                              std::shared_ptr<ParsedImport> parsed,
                              std::function<void(const std::string &)> showProfile)
{
    std::string failure;
    bool saved = true;
    // The devices new to this host, counted afterwards: they arrive untrusted.
    std::set<std::string> knownDevices;
    // Must be taken before the merge, or the imported devices would already be among the known
    // ones and the count would come out 0.
    if (const HostReading *reading = scope->hostReading())
        for (const Device &device : reading->devices())
            knownDevices.insert(device.id);
    try {
        if (!host)
            co_return;
        // The root is moved away here. What is needed afterwards, the active profile id and the
        // count, lives in other fields and stays valid.
        if (isWorkspaceDocument(parsed->root))
            co_await host->mergeWorkspaceExport(std::move(parsed->root));
        else
            co_await host->mergeProfileBundle(parsed->bundle);
    } catch (const SaveFailure &error) {
        // Imported all the same; it is kept and saved as soon as the store can be written.
        logLine(kTag, std::string("The imported profiles are not saved yet: ") + error.what());
        // The flow goes on as after a success, showing the active profile too; only the last
        // message differs.
        saved = false;
    } catch (const std::exception &error) {
        failure = error.what();
    }
    // The file was read on a pool thread, whose own heap the allocator keeps when the document
    // is freed: without a trim each import of a large file left the host larger.
    const std::optional<std::string> activeProfileId = parsed->bundle.activeProfileId;
    const std::size_t profileCount = parsed->profileCount;
    // The two values above are copied out first, as this lets go of the parsed file. The memory
    // release has to follow it, or the document would still be held when the heap is trimmed.
    parsed.reset();
    (void)offThread([] { releaseFreedMemory(); });
    // Tested only after the clean-up, so the memory is given back even when the tab was closed
    // during the merge.
    if (!tab)
        co_return;
    if (!failure.empty()) {
        showImportFailure(tab, *scope, failure);
        co_return;
    }
    if (activeProfileId && showProfile)
        showProfile(*activeProfileId);
    // The callback runs the caller's code, which may have closed the tab.
    if (!tab)
        co_return;
    if (!saved) {
        syncSaveFailureBar(tab, *scope);
        co_return;
    }
    // With a and b known before and a, b and c present now, this gives 1. Devices that the merge
    // merely updated keep their ids and are not counted.
    std::size_t newDevices = 0;
    if (const HostReading *reading = scope->hostReading())
        for (const Device &device : reading->devices())
            newDevices += knownDevices.count(device.id) ? 0 : 1;
    const QString count = QString::number(profileCount);
    const QString devices = QString::number(newDevices);
    MessageBar::show(
        tab,
        newDevices == 0
            ? pickText(*scope, QStringLiteral("Imported ") + count + QStringLiteral(" shared profiles."),
                       count + QStringLiteral(" 件の共有プロファイルを読み込みました。"))
            : pickText(*scope,
                       QStringLiteral("Imported %1 shared profiles and %2 devices. The devices must pair again on "
                                      "this computer before they can connect.")
                           .arg(count, devices),
                       QStringLiteral("%1 件の共有プロファイルと %2 台の端末を読み込みました。端末は接続する前に、"
                                      "このコンピューターでもう一度ペアリングしてください。")
                           .arg(count, devices)),
        MessageBar::Kind::info, scope->timers());
}

} // namespace

void ProfileImportExport::importProfiles(std::function<void(const std::string &profileId)> showProfile)
{
    if (!m_tab)
        return;
    const QPointer<QObject> alive = &m_context;
    m_dialogs.openFile(
        m_tab, pickText(m_scope, QStringLiteral("Import profiles"), QStringLiteral("プロファイルを読み込み")),
        {QStringLiteral("*.json")}, [this, alive, showProfile](std::optional<QString> path) {
            if (!alive || !path || path->isEmpty())
                return;
            const QString file = *path;
            // Read here and passed along as a value, so the worker never touches the timers.
            const TimePoint now = m_scope.timers().now();
            // Reading and parsing both happen on the worker; the result comes back behind a shared
            // pointer, so handing it on does not copy the document.
            offThreadThen(
                &m_context,
                [file, now] { return std::make_shared<ParsedImport>(parseImport(readImportFile(file), now)); },
                [this, showProfile](std::shared_ptr<ParsedImport> parsed) {
                    if (!m_tab)
                        return;
                    if (!parsed->failure.empty()) {
                        showImportFailure(m_tab, m_scope, parsed->failure, parsed->notJson);
                        return;
                    }
                    // From here on the import no longer depends on this object: the coroutine has
                    // its own guarded pointer to the tab and its own copy of the callback.
                    startDetached(mergeImport(m_tab, &m_scope, m_scope.hostProfiles(), std::move(parsed), showProfile),
                                  kTag);
                },
                kTag);
        });
}

} // namespace bruneld

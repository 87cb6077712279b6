#pragma once

// The profile bar's "Export JSON" and "Import JSON": the whole workspace or one profile out to
// a file, and either kind of file merged back into the host.

#include "domain/epoch_time.h"
#include "domain/json.h"
#include "domain/profile.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace bruneld {

class AppStateScope;
class HostFileDialogs;

namespace profile_files {

inline constexpr const char *workspaceFileName = "quillet-workspace.json";
QString singleProfileFileName(const std::string &profileId);
// A version-2 bundle of that one profile, active.
Json singleProfileDocument(const Profile &profile, TimePoint now);
// Two spaces per level, no newline at the end, UTF-8.
std::string documentText(const Json &document);
// Replaces the file only once the whole text is written; the error's text, or "" on success.
std::string writeDocument(const QString &path, const std::string &text);

} // namespace profile_files

class ProfileImportExport
{
public:
    // `tab` anchors the cards, dialogs and bars; a flow whose tab has gone shows nothing.
    ProfileImportExport(QWidget *tab, AppStateScope &scope, HostFileDialogs &dialogs);
    ~ProfileImportExport();

    void exportProfiles(std::optional<std::string> selectedProfileId);
    // `showProfile` gets the file's active profile id once the merge is done.
    void importProfiles(std::function<void(const std::string &profileId)> showProfile);

private:
    enum class Scope { all, selected };
    void exportTo(Scope scope, std::optional<std::string> selectedProfileId, const QString &path);
    void showExportFailure(const std::string &error);

    QPointer<QWidget> m_tab;
    AppStateScope &m_scope;
    HostFileDialogs &m_dialogs;
    // Dies with this object: a dialog answer or a background read that comes later is dropped.
    QObject m_context;
};

} // namespace bruneld

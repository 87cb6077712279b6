/*
 * Assembles the settings page and carries the user's choices to the stored settings and to the
 * host. The constructor builds the cards in a scroll area; showSnapshot then updates them in place
 * and creates, orders and deletes device rows to match the host's visible devices. In the other
 * direction, widget signals reach handlers here that store a setting, call the host, or do both in
 * that order. Settings, host reading and host control are fetched from the scope at the time of
 * use and may be null, so handlers check them first. Questions, file dialogs and file reading
 * answer through callbacks, which look the host up again when they run.
 */
#include "features/host/presentation/settings/settings_tab.h"

#include "app/app_strings.h"
#include "app/app_theme.h"
#include "app/card_frame.h"
#include "app/flow_layout.h"
#include "app/wheel_guard.h"
#include "domain/profile_bundle.h"
#include "features/common/view_models/author_address.h"
#include "features/host/presentation/profiles/import_file.h"
#include "features/host/presentation/settings/device_row.h"
#include "features/host/presentation/settings/settings_parts.h"
#include "features/host/presentation/tiles/material_icon_view.h"
#include "features/host/presentation/window/ask_yes_no.h"
#include "features/host/presentation/window/host_file_dialogs.h"
#include "features/host/presentation/window/message_bar.h"
#include "features/host/presentation/window/section_header.h"
#include "features/host/presentation/window/widget_task.h"
#include "features/host/view_models/settings_view_model.h"
#include "platform/url_opener.h"
#include "shared/off_thread.h"
#include "shared/runtime/log.h"
#include "shared/runtime/timer_source.h"
#include "state/app_state_scope.h"
#include "state/settings/ui_settings_state.h"
#include "state/state_views.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace bruneld {

namespace {

constexpr const char *kTag = "Host";

// Returns the frame and, through the reference, the layout the caller has to fill. The layout
// belongs to the card and has no spacing, so callers put in their own gaps with addSpacing.
QFrame *makeCard(QWidget *parent, const QString &name, int margin, QVBoxLayout *&layout)
{
    auto *card = new CardFrame(parent);
    card->setObjectName(name);
    layout = new QVBoxLayout(card);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    return card;
}

QLabel *mutedLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(AppTheme::font(TextStyle::bodyMedium));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(AppColors::muted).name()));
    // Lets a long text grow downwards instead of setting the width of its card.
    label->setWordWrap(true);
    return label;
}

// A heading at the left and a control at the right, or the control under the heading when the
// row is too narrow for both: a narrow window never needs to scroll sideways for it.
class HeadingRow final : public QWidget
{
public:
    using QWidget::QWidget;

    // Call this before the row is measured: sizeHint and heightForWidth need both parts. The parts
    // must be children of this row, because place sets their geometry in the row's own
    // coordinates.
    void setParts(QWidget *heading, QWidget *control)
    {
        m_heading = heading;
        m_control = control;
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        updateGeometry();
    }

    bool hasHeightForWidth() const override { return true; }
    // A heading of 120 x 24 and a control of 200 x 36 need 120 + 18 + 200 = 338 px side by side.
    // At a width of 400 the row is 36 high; at 300 the parts are stacked and it is 24 + 18 + 36 =
    // 78.
    int heightForWidth(int width) const override
    {
        const QSize heading = m_heading->sizeHint();
        const QSize control = m_control->sizeHint();
        return fitsBeside(width) ? std::max(heading.height(), control.height())
                                 : heading.height() + kSpacing + control.height();
    }
    // Asks for the size of the one-line form; the stacked form is a fallback that comes from
    // heightForWidth.
    QSize sizeHint() const override
    {
        const QSize heading = m_heading->sizeHint();
        const QSize control = m_control->sizeHint();
        return {heading.width() + kSpacing + control.width(), std::max(heading.height(), control.height())};
    }
    QSize minimumSizeHint() const override
    {
        // The parts can be stacked, so the wider of the two sets the minimum width, not their sum.
        // The height is the one needed at the current width.
        return {std::max(m_heading->minimumSizeHint().width(), m_control->minimumSizeHint().width()),
                heightForWidth(width())};
    }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }
    bool event(QEvent *event) override
    {
        // A part's new text or style changes its size: lay the row out again. A hidden row hears
        // of it only when it is shown.
        if ((event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show) && m_heading) {
            updateGeometry();
            place();
        }
        return QWidget::event(event);
    }

private:
    void place()
    {
        // A resize can arrive before setParts, when there is nothing to place yet.
        if (!m_heading)
            return;
        const QSize heading = m_heading->sizeHint();
        const QSize control = m_control->sizeHint();
        if (fitsBeside(width())) {
            const int row = std::max(heading.height(), control.height());
            // The heading takes the width the control leaves, and the lower part is centred on the
            // taller one: a 24 px heading beside a 36 px control starts at y = 6.
            m_heading->setGeometry(0, (row - heading.height()) / 2, width() - control.width() - kSpacing,
                                   heading.height());
            m_control->setGeometry(width() - control.width(), (row - control.height()) / 2, control.width(),
                                   control.height());
        } else {
            m_heading->setGeometry(0, 0, width(), heading.height());
            // Stacked, the control keeps its own width and is narrowed only when the row is
            // narrower than that.
            m_control->setGeometry(0, heading.height() + kSpacing, std::min(width(), control.width()),
                                   control.height());
        }
        // Parts grown since the row was given its height (a segment styled after the first layout)
        // ask the card for the height they need now.
        if (height() != heightForWidth(width()))
            updateGeometry();
    }

    static constexpr int kSpacing = 18;
    // Asked by both heightForWidth and place, so the height given and the arrangement chosen
    // agree. An exact fit counts as fitting: parts that need 338 px stand side by side at 338.
    bool fitsBeside(int width) const
    {
        return m_heading->sizeHint().width() + kSpacing + m_control->sizeHint().width() <= width;
    }

    QWidget *m_heading = nullptr;
    QWidget *m_control = nullptr;
};

} // namespace

SettingsTab::SettingsTab(AppStateScope &scope, HostFileDialogs &fileDialogs, UrlOpener &urls, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_fileDialogs(fileDialogs)
    , m_urls(urls)
{
    setObjectName(QStringLiteral("settingsTab"));
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("settingsScroll"));
    // The column takes the width of the viewport, which is what makes wrapped texts and heading
    // rows rearrange when the window narrows.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The second selector reaches through the viewport to the column, so the background behind the
    // tab shows between the cards.
    m_scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    // Has no parent yet; setWidget below hands it over to the scroll area.
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(24);

    addLanguageCard(column, layout);
    addReceiveFolderCard(column, layout);
    addHostStateCard(column, layout);
    addRosterCard(column, layout);
    addAuthorCard(column, layout);
    // Takes up the spare height in a tall window, so the cards keep their own heights at the top.
    layout->addStretch(1);

    // Comes after the column has its layout: QScrollArea does not show a widget whose layout is
    // added later.
    m_scroll->setWidget(column);
    // Scrolling the tab over a device's "Default Profile" box must not reassign its profile.
    guardWheel(m_scroll);
}

void SettingsTab::addLanguageCard(QWidget *column, QVBoxLayout *layout)
{
    QVBoxLayout *languageLayout = nullptr;
    layout->addWidget(makeCard(column, QStringLiteral("languageCard"), 20, languageLayout));
    auto *languageRow = new HeadingRow(column);
    m_languageHeading = new QLabel(languageRow);
    QFont heading = AppTheme::font(TextStyle::titleMedium);
    heading.setWeight(QFont::ExtraBold);
    m_languageHeading->setFont(heading);
    m_language = new LanguageSelector(languageRow);
    languageRow->setParts(m_languageHeading, m_language);
    languageLayout->addWidget(languageRow);
    connect(m_language, &LanguageSelector::languageChosen, this, [this](AppLanguage language) {
        // Only the setting is changed here. The selector and the translated texts follow with the
        // next showSnapshot, which reads the language back, so a language that was not taken
        // leaves the selector where it was.
        if (UiSettingsState *settings = m_scope.settings(); settings && !settings->setLanguage(language))
            MessageBar::show(this, QStringLiteral("Could not store the language setting"), MessageBar::Kind::failure,
                             m_scope.timers());
    });
}

void SettingsTab::addReceiveFolderCard(QWidget *column, QVBoxLayout *layout)
{
    QVBoxLayout *folderLayout = nullptr;
    layout->addWidget(makeCard(column, QStringLiteral("receiveFolderCard"), 24, folderLayout));
    auto *folderHeader = new SectionHeader(column);
    folderHeader->setTexts(QStringLiteral("Received media"), QStringLiteral("Image / video receive folder"),
                           QStringLiteral("Choose where files sent from the mobile app are saved on this desktop."));
    folderLayout->addWidget(folderHeader);
    folderLayout->addSpacing(16);
    auto *folderRow = new QHBoxLayout;
    folderRow->setSpacing(14);
    folderRow->addWidget(new MaterialIconView("folder", 28, QColor::fromRgba(AppColors::primary), false, column));
    auto *folderTexts = new QVBoxLayout;
    m_folderTitle = new QLabel(column);
    m_folderTitle->setObjectName(QStringLiteral("receiveFolderTitle"));
    m_folderTitle->setFont(AppTheme::font(TextStyle::titleMedium));
    // The title comes from the folder setting, and a folder's name may hold characters that would
    // pass for markup.
    m_folderTitle->setTextFormat(Qt::PlainText);
    m_folderTitle->setWordWrap(true);
    folderTexts->addWidget(m_folderTitle);
    folderTexts->addWidget(
        mutedLabel(QStringLiteral("Images and future media transfers from mobile are written here."), column));
    folderRow->addLayout(folderTexts, 1);
    folderLayout->addLayout(folderRow);
    folderLayout->addSpacing(12);
    auto *folderButtons = new QHBoxLayout;
    folderButtons->setSpacing(8);
    m_chooseFolder = new QPushButton(QStringLiteral("Choose folder"), column);
    m_chooseFolder->setObjectName(QStringLiteral("chooseReceiveFolder"));
    m_chooseFolder->setAccessibleName(m_chooseFolder->text());
    m_chooseFolder->setIcon(namedIcon("folder_open", Qt::white));
    m_chooseFolder->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; }")
                                      .arg(QColor::fromRgba(AppColors::primary).name()));
    m_useDefaultFolder = new QPushButton(QStringLiteral("Use default"), column);
    m_useDefaultFolder->setObjectName(QStringLiteral("useDefaultReceiveFolder"));
    m_useDefaultFolder->setAccessibleName(m_useDefaultFolder->text());
    m_useDefaultFolder->setIcon(namedIcon("restore", QColor::fromRgba(AppColors::primary)));
    m_useDefaultFolder->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; color: %1; } QPushButton:disabled { color: %2; }")
            .arg(QColor::fromRgba(AppColors::primary).name(), QColor::fromRgba(AppColors::muted).name()));
    folderButtons->addWidget(m_chooseFolder);
    folderButtons->addWidget(m_useDefaultFolder);
    folderButtons->addStretch(1);
    // Larger uploads are refused at their start, before anything is written.
    auto *maxLabel = mutedLabel(QStringLiteral("Largest file"), column);
    m_maxUpload = new QComboBox(column);
    m_maxUpload->setObjectName(QStringLiteral("maxUploadSize"));
    m_maxUpload->setAccessibleName(QStringLiteral("Largest file"));
    // Each item carries its size as a number. showSnapshot finds the item by that number, not by
    // its text, and adds one for a stored size that is not in this list.
    for (const int gib : {1, 2, 4, 8, 16, 32, 64, 128, 256})
        m_maxUpload->addItem(QStringLiteral("%1 GiB").arg(gib), gib);
    folderLayout->addLayout(folderButtons);
    folderLayout->addSpacing(8);
    auto *maxRow = new QHBoxLayout;
    maxRow->setSpacing(8);
    maxRow->addWidget(maxLabel);
    maxRow->addWidget(m_maxUpload);
    maxRow->addStretch(1);
    folderLayout->addLayout(maxRow);
    // Comes from the user's own choice; the setCurrentIndex in showSnapshot does not lead back
    // here.
    connect(m_maxUpload, &QComboBox::activated, this, [this](int index) {
        // Held in 64 bits because of the multiplication below: 256 GiB is 274,877,906,944 bytes,
        // far beyond a 32-bit int.
        const std::int64_t gib = m_maxUpload->itemData(index).toLongLong();
        UiSettingsState *settings = m_scope.settings();
        if (settings && !settings->setHostMaxUploadGib(gib))
            MessageBar::show(this, QStringLiteral("Could not store the largest file; it applies to this run only"),
                             MessageBar::Kind::failure, m_scope.timers());
        // Runs whether or not the setting could be stored, which is why the message speaks of this
        // run only.
        if (HostDeviceControl *host = m_scope.hostDevices())
            host->setMaxUploadBytes(gib * 1024 * 1024 * 1024);
    });
    connect(m_chooseFolder, &QPushButton::clicked, this, &SettingsTab::chooseFolder);
    // An empty folder stands for the default, both in the setting and in the call to the host.
    connect(m_useDefaultFolder, &QPushButton::clicked, this, [this] { setReceiveFolder({}); });
}

void SettingsTab::addHostStateCard(QWidget *column, QVBoxLayout *layout)
{
    QVBoxLayout *hostLayout = nullptr;
    layout->addWidget(makeCard(column, QStringLiteral("hostStateCard"), 24, hostLayout));
    auto *hostRow = new QHBoxLayout;
    m_hostHeader = new SectionHeader(column);
    m_status = new StatusBadge(column);
    // Gives the pill a text and a size before the first snapshot brings the real status.
    m_status->setStatus(SyncStatus::live);
    hostRow->addWidget(m_hostHeader, 1);
    // Keeps the pill level with the top of the header when the header's description wraps over
    // several lines.
    hostRow->addWidget(m_status, 0, Qt::AlignTop);
    hostLayout->addLayout(hostRow);
    hostLayout->addSpacing(24);
    // The tiles wrap in a narrow window rather than widen the column.
    auto *facts = new FlowLayout(nullptr, 12, 12);
    m_trustedFact = new FactTile(column);
    m_trustedFact->setObjectName(QStringLiteral("fact-trustedDevices"));
    m_activeFact = new FactTile(column);
    m_activeFact->setObjectName(QStringLiteral("fact-activeProfile"));
    m_transportFact = new FactTile(column);
    m_transportFact->setObjectName(QStringLiteral("fact-transport"));
    for (FactTile *tile : {m_trustedFact, m_activeFact, m_transportFact})
        facts->addWidget(tile);
    hostLayout->addLayout(facts);
}

void SettingsTab::addRosterCard(QWidget *column, QVBoxLayout *layout)
{
    QVBoxLayout *rosterLayout = nullptr;
    layout->addWidget(makeCard(column, QStringLiteral("rosterCard"), 24, rosterLayout));
    auto *rosterHeader = new SectionHeader(column);
    rosterHeader->setTexts(QStringLiteral("Trusted devices"), QStringLiteral("Connection roster"),
                           QStringLiteral("Each phone can keep its own default profile and optional JSON override "
                                          "while the host still owns trust state."));
    rosterLayout->addWidget(rosterHeader);
    rosterLayout->addSpacing(18);
    // Holds device rows and nothing else, so an index in it is the device's place in the roster.
    // The notice for an empty roster therefore goes into the card's layout, not into this one.
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(14);
    rosterLayout->addLayout(m_rows);
    m_emptyRoster = mutedLabel(QStringLiteral("No trusted devices are currently visible."), column);
    m_emptyRoster->setObjectName(QStringLiteral("emptyRoster"));
    m_emptyRoster->setContentsMargins(0, 8, 0, 8);
    rosterLayout->addWidget(m_emptyRoster);
}

void SettingsTab::addAuthorCard(QWidget *column, QVBoxLayout *layout)
{
    // A build that names no author address shows no author card.
    const QString makerUrl = authorAddress();
    if (makerUrl.isEmpty())
        return;
    auto *author = new QPushButton(column);
    author->setObjectName(QStringLiteral("authorCard"));
    author->setAccessibleName(QStringLiteral("Author"));
    author->setToolTip(makerUrl);
    author->setCursor(Qt::PointingHandCursor);
    // The selector names the object, so the border and padding apply to this one button and to no
    // other.
    author->setStyleSheet(
        QStringLiteral("QPushButton#authorCard { background: rgba(255,255,255,240); border: 1px solid %1;"
                       " border-radius: 18px; padding: 0; text-align: left; }")
            .arg(QColor::fromRgba(AppColors::hairline).name()));
    auto *authorRow = new QHBoxLayout(author);
    authorRow->setContentsMargins(20, 16, 20, 16);
    authorRow->setSpacing(14);
    authorRow->addWidget(new MaterialIconView("person", 26, QColor::fromRgba(AppColors::primary), false, author));
    auto *authorTexts = new QVBoxLayout;
    auto *authorTitle = new QLabel(QStringLiteral("Author"), author);
    authorTitle->setFont(AppTheme::font(TextStyle::titleMedium));
    authorTexts->addWidget(authorTitle);
    authorTexts->addWidget(mutedLabel(makerUrl, author));
    authorRow->addLayout(authorTexts, 1);
    authorRow->addWidget(new MaterialIconView("open_in_new", 18, QColor::fromRgba(AppColors::muted), false, author));
    // The labels lie over the button. With this set, the mouse reaches the button through them,
    // and a click on the text is a click on the card. It must come after the last label is
    // created, as findChildren returns those that exist now.
    for (QLabel *label : author->findChildren<QLabel *>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A push button works out its size from its own text and icon and not from a layout placed on
    // it, so without this the card would be too low for its contents.
    author->setMinimumHeight(authorRow->sizeHint().height());
    layout->addWidget(author);
    // The address is captured by value, since the local is gone by the time of a click. The
    // failure message repeats it, so the user can still open it by hand.
    connect(author, &QPushButton::clicked, this, [this, makerUrl] {
        if (!m_urls.openUrl(QUrl(makerUrl)))
            MessageBar::show(this, QStringLiteral("Could not open ") + makerUrl, MessageBar::Kind::failure,
                             m_scope.timers());
    });
}

void SettingsTab::resizeEvent(QResizeEvent *)
{
    // The tab has no layout of its own, so the scroll area is fitted to it here on each resize.
    m_scroll->setGeometry(rect());
}

// Looks a row up without creating one and gives null for an unknown id; rowFor is the one that
// creates.
DeviceRow *SettingsTab::deviceRow(const std::string &deviceId) const
{
    const auto found = m_rowsById.find(deviceId);
    return found == m_rowsById.end() ? nullptr : found->second;
}

// Brings the cards up to date from the snapshot, the settings and the host reading. Widgets are
// reused, and many of the setters skip equal values, so it can be called again and again.
void SettingsTab::showSnapshot(const HostDashboardSnapshot &snapshot)
{
    const AppStrings strings = AppStrings::of(m_scope);
    const UiSettingsState *settings = m_scope.settings();
    // Without settings the tab falls back to English, an empty receive folder and the default
    // upload limit.
    const AppLanguage language = settings ? settings->language() : AppLanguage::english;
    setTextIfChanged(m_languageHeading, strings.t(QStringLiteral("Language"), QStringLiteral("言語")));
    m_language->setLanguage(language, strings.t(QStringLiteral("English"), QStringLiteral("英語")),
                            strings.t(QStringLiteral("Japanese"), QStringLiteral("日本語")));

    const ReceiveFolderView folder =
        receiveFolderView(settings ? settings->hostMediaReceiveDirectory() : std::string());
    setTextIfChanged(m_folderTitle, folder.title);
    m_useDefaultFolder->setEnabled(folder.canUseDefault);
    const std::int64_t maxGib = settings ? settings->hostMaxUploadGib() : UiSettingsState::maxUploadGibDefault;
    // A stored size outside the built list, say 12, would find no item and leave the box blank. It
    // is appended as "12 GiB" after the others, and later refreshes find it there instead of
    // adding it again.
    if (m_maxUpload->findData(int(maxGib)) < 0)
        m_maxUpload->addItem(QStringLiteral("%1 GiB").arg(maxGib), int(maxGib));
    m_maxUpload->setCurrentIndex(m_maxUpload->findData(int(maxGib)));

    m_hostHeader->setTexts(QStringLiteral("Host state"), QString::fromStdString(snapshot.hostName),
                           QStringLiteral("The desktop remains the source of truth for pairing, profiles, and "
                                          "command execution."));
    m_status->setStatus(snapshot.syncStatus);
    // The roster: rows kept per device id, in the host's order.
    const HostReading *host = m_scope.hostReading();
    // The facts are worked out from devices(), while the rows below come from visibleDevices(), so
    // the two need not cover the same phones.
    const HostFactsView facts = hostFactsView(snapshot, host ? host->devices() : std::vector<Device>{});
    m_trustedFact->setTexts(QStringLiteral("Trusted devices"), facts.trustedDevices);
    m_activeFact->setTexts(QStringLiteral("Active profile"), facts.activeProfile);
    m_transportFact->setTexts(QStringLiteral("Transport"), facts.transport);

    // Without a host reading the list is empty. The loop below, which uses host unchecked, then
    // does not run, the remaining rows are deleted and the empty notice appears.
    const std::vector<Device> devices = host ? host->visibleDevices() : std::vector<Device>{};
    // Taken once, so all rows are worked out for the same moment.
    const TimePoint now = m_scope.timers().now();
    std::set<std::string> shown;
    int position = 0;
    for (const Device &device : devices) {
        DeviceRow *row = rowFor(device.id);
        row->showView(deviceRowView(device, host->profileOptionsForDevice(device.id), now));
        row->setRemoveText(strings.t(QStringLiteral("Remove"), QStringLiteral("削除")));
        // Moves a row only when it is out of place. With rows A, B, C and the host's order C, A,
        // B, row C is found at 2 and put at 0; A and B are then already at 1 and 2. removeWidget
        // takes the row out of the layout but does not delete it.
        if (m_rows->indexOf(row) != position) {
            m_rows->removeWidget(row);
            m_rows->insertWidget(position, row);
        }
        shown.insert(device.id);
        ++position;
    }
    // Drops the rows whose device is no longer listed. erase returns the next entry, so the
    // iterator is advanced by hand only for a row that stays.
    for (auto it = m_rowsById.begin(); it != m_rowsById.end();) {
        if (shown.contains(it->first)) {
            ++it;
            continue;
        }
        // The map holds plain pointers, so the row has to be deleted before its entry goes.
        // Deleting the widget also takes it out of the layout and ends its connections.
        delete it->second;
        it = m_rowsById.erase(it);
    }
    m_emptyRoster->setVisible(devices.empty());
    // The column's height depends on its width (wrapped texts); the scroll area only works it
    // out again when asked.
    QCoreApplication::postEvent(m_scroll, new QEvent(QEvent::LayoutRequest));
}

// Returns the row for this id, creating and connecting it the first time. The signals are
// connected in that case only, so a click is not handled twice after many refreshes.
DeviceRow *SettingsTab::rowFor(const std::string &deviceId)
{
    if (DeviceRow *row = deviceRow(deviceId))
        return row;
    // Created without a parent; adding it to m_rows puts it under the card that holds that layout.
    // It goes in at the end, and showSnapshot moves it to its place.
    auto *row = new DeviceRow(deviceId);
    m_rowsById.emplace(deviceId, row);
    m_rows->addWidget(row);
    // Named with its id's end and code, so two phones of one name are told apart.
    connect(row, &DeviceRow::revokeRequested, this, [this, row, deviceId] {
        // The name and identity are read from the row at the click, so the question shows the
        // latest ones. The id is captured by value, as it stays the same for the life of the row.
        revoke(row, deviceId, row->view().name + QStringLiteral(" (") + row->view().identity + QStringLiteral(")"));
    });
    connect(row, &DeviceRow::removeRequested, this, [this, row, deviceId] {
        remove(row, deviceId, row->view().name + QStringLiteral(" (") + row->view().identity + QStringLiteral(")"));
    });
    connect(row, &DeviceRow::importRequested, this,
            [this, row, deviceId] { importBundle(deviceId, row->view().name); });
    // The row is not touched here: the button disappears when a later snapshot reports that the
    // override is gone.
    connect(row, &DeviceRow::useHostDefaultRequested, this, [this, deviceId] {
        if (HostDeviceControl *host = m_scope.hostDevices())
            startForWidget(this, host->clearProfileBundleOverride(deviceId), m_scope.timers());
    });
    // The new choice goes to the host only. The next view shows the profile the host reports, so a
    // choice the host did not take is set back in the box.
    connect(row, &DeviceRow::profileChosen, this, [this, deviceId](const std::string &profileId) {
        if (HostDeviceControl *host = m_scope.hostDevices())
            startForWidget(this, host->setDeviceAssignedProfile(deviceId, profileId), m_scope.timers());
    });
    return row;
}

void SettingsTab::chooseFolder()
{
    m_fileDialogs.chooseFolder(this, QStringLiteral("Select receive folder"), [this](std::optional<QString> path) {
        // A dialog closed without a folder gives no path and changes nothing. A blank path has to
        // be stopped too, because setReceiveFolder would take an empty one as the wish to return
        // to the default.
        if (path && !path->trimmed().isEmpty())
            setReceiveFolder(*path);
    });
}

// The setting first, then the host, so the stored folder and the host's change in that order.
void SettingsTab::setReceiveFolder(const QString &folder)
{
    UiSettingsState *settings = m_scope.settings();
    const std::string path = folder.toStdString();
    if (settings && !settings->setHostMediaReceiveDirectory(path))
        MessageBar::show(this, QStringLiteral("Could not store the receive folder; it applies to this run only"),
                         MessageBar::Kind::failure, m_scope.timers());
    // Reached even after a failed store, so the host uses the chosen folder for the rest of this
    // run.
    if (HostDeviceControl *host = m_scope.hostDevices())
        host->setMediaReceiveDirectoryPath(path);
}

// Works in three steps, each started by the one before: the user picks a file, it is read away
// from the window's thread, and its text is parsed and given to the host. The id and path are
// captured by value because this call has returned long before the last step.
void SettingsTab::importBundle(const std::string &deviceId, const QString &deviceName)
{
    m_fileDialogs.openFile(
        this, QStringLiteral("Import JSON for ") + deviceName, {QStringLiteral("*.json")},
        [this, deviceId](std::optional<QString> path) {
            // No path or an empty one means nothing was picked, and the import ends without a
            // message.
            if (!path || path->isEmpty())
                return;
            const QString file = *path;
            // Reading goes through offThreadThen so that a slow disk or a large file does not hold
            // up the window.
            offThreadThen(
                this, [file] { return readImportFile(file); },
                [this, deviceId, file](ReadFile read) {
                    if (!read.failure.empty()) {
                        logLine(kTag, "Import for " + deviceId + " not read: " + read.failure);
                        return;
                    }
                    // Fetched only now, after the dialog and the reading, since the host may have
                    // gone in the meantime.
                    HostDeviceControl *host = m_scope.hostDevices();
                    if (!host)
                        return;
                    // Text that is no valid bundle makes fromJsonString throw. The host is called
                    // after parsing has succeeded, so it is not handed half a bundle.
                    try {
                        ProfileBundle bundle = ProfileBundle::fromJsonString(read.text, m_scope.timers().now());
                        startForWidget(this,
                                       host->assignProfileBundleToDevice(deviceId, std::move(bundle),
                                                                         importLabelForPath(file).toStdString()),
                                       m_scope.timers());
                    } catch (const std::exception &error) {
                        // The device and its chip stay as they were.
                        logLine(kTag, "Import for " + deviceId + " is no profile bundle: " + error.what());
                    }
                },
                kTag);
        });
}

// Asks first and removes only on a yes. The name is built into each translation separately, so
// either language can place it where its sentence needs it.
void SettingsTab::remove(DeviceRow *row, const std::string &deviceId, const QString &deviceName)
{
    const AppStrings strings = AppStrings::of(m_scope);
    // The row is passed for the question itself, but the callback captures only the tab and the
    // id: a refresh may delete the row while the question is still open.
    askYesNo(
        row,
        {.title = strings.t(QStringLiteral("Remove device?"), QStringLiteral("デバイスを削除しますか？")),
         .text = strings.t(deviceName
                               + QStringLiteral(" has not paired with this computer. It is removed from the list; "
                                                "to use it here, pair it again."),
                           deviceName
                               + QStringLiteral(" はこのコンピューターとペアリングしていません。一覧から削除します。"
                                                "ここで使うには、もう一度ペアリングしてください。")),
         .cancel = strings.t(QStringLiteral("Cancel"), QStringLiteral("キャンセル")),
         .confirm = strings.t(QStringLiteral("Remove"), QStringLiteral("削除")),
         .destructive = true},
        [this, deviceId](bool remove) {
            // Looked up when the answer comes, not when the question is asked. A no, or a host
            // that is gone by then, changes nothing.
            HostDeviceControl *host = m_scope.hostDevices();
            if (remove && host)
                startForWidget(this, host->removeDevice(deviceId), m_scope.timers());
        });
}

// Follows the same path as remove, but for a trusted phone: ask, then let the host act on the id.
// The row stays until a later snapshot shows what became of the device.
void SettingsTab::revoke(DeviceRow *row, const std::string &deviceId, const QString &deviceName)
{
    askYesNo(row,
             {.title = QStringLiteral("Revoke device?"),
              .text = deviceName + QStringLiteral(" will be disconnected and must re-pair to connect again."),
              .cancel = QStringLiteral("Cancel"),
              .confirm = QStringLiteral("Revoke"),
              .destructive = true},
             [this, deviceId](bool revoke) {
                 HostDeviceControl *host = m_scope.hostDevices();
                 // Both must hold: the user confirmed, and there is still a host to carry it out.
                 if (revoke && host)
                     startForWidget(this, host->revokeDevice(deviceId), m_scope.timers());
             });
}

} // namespace bruneld

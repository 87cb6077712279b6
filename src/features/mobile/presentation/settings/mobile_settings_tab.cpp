/*
 * Builds the settings page once, as a scrolling column of cards, and afterwards only updates it in
 * place. Controls write to the settings store and then call refresh(), which reads the store, the
 * last snapshot and the session's state back into the widgets, so they follow what is held there
 * and not what was tapped. The build step leaves rows, switches and headings without text; the
 * refresh functions supply it, which lets a language change work without a rebuild. The store and
 * the session controls are looked up at each use and may be null, in which case the step that
 * needs them is skipped.
 */
#include "features/mobile/presentation/settings/mobile_settings_tab.h"

#include "app/app_strings.h"
#include "app/app_theme.h"
#include "app/wheel_guard.h"
#include "features/mobile/presentation/deck/profile_switch.h"
#include "features/mobile/presentation/settings/profile_settings_card.h"
#include "features/mobile/presentation/settings/settings_controls.h"
#include "features/mobile/presentation/settings/settings_slider_tile.h"
#include "features/mobile/presentation/settings/settings_text_field.h"
#include "features/mobile/presentation/settings/transfer_feedback.h"
#include "features/mobile/presentation/widgets/glyph_icon.h"
#include "features/mobile/view_models/build_addresses.h"
#include "features/mobile/view_models/settings_tab_model.h"
#include "platform/phone/phone_services.h"
#include "shared/runtime/detached_task.h"
#include "shared/runtime/log.h"
#include "shared/runtime/timer_source.h"
#include "state/app_state_scope.h"
#include "state/mobile_views.h"
#include "state/settings/ui_settings_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QUrl>
#include <QVBoxLayout>

namespace bruneld {

namespace {

// The row comes back without texts or a parent: the caller adds it to a card, and the refresh
// functions fill in its texts in the current language.
SettingsRow *makeRow(const char *name, std::string_view icon, bool interactive = false)
{
    auto *row = new SettingsRow(icon);
    row->setObjectName(QString::fromLatin1(name));
    row->setInteractive(interactive);
    return row;
}

ToggleSwitch *addSwitch(SettingsRow *row, const char *name)
{
    auto *toggle = new ToggleSwitch;
    toggle->setObjectName(QString::fromLatin1(name));
    row->setTrailing(toggle);
    return toggle;
}

SegmentRow *addSegments(SettingsRow *row, const char *prefix)
{
    auto *segments = new SegmentRow(prefix);
    row->setBelow(segments);
    return segments;
}

QPushButton *linkButton(const char *name)
{
    auto *button = new QPushButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setFont(AppTheme::font(TextStyle::labelLarge));
    button->setIcon(glyphIcon("open_in_new", QColor::fromRgba(AppColors::secondary), 16));
    // The right-to-left direction puts the icon after the text, where an "opens elsewhere" mark
    // belongs; the default direction would put it in front.
    button->setLayoutDirection(Qt::RightToLeft);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                         " padding: 6px 8px; font-weight: 700; text-align: left; }")
                              .arg(QColor::fromRgba(AppColors::secondary).name()));
    return button;
}

// Shows a stored value without acting like a tap. Signals are blocked during the change, so
// nothing connected to the switch takes it for the user's choice, and an equal value leaves the
// switch untouched.
void setChecked(ToggleSwitch *toggle, bool checked)
{
    if (toggle->isChecked() != checked) {
        const QSignalBlocker quiet(toggle);
        toggle->setChecked(checked);
    }
}

// The store's strings are read as UTF-8, which matches the toStdString() calls that write them, so
// non-ASCII input survives the round trip.
QString settingText(const std::string &value)
{
    return QString::fromStdString(value);
}

} // namespace

// The order matters: buildTransferCard() connects its rows to m_transfers, so that object must
// exist before build(), and refresh() uses the widgets build() creates. This first refresh runs on
// a default snapshot, until setSnapshot() brings a real one.
MobileSettingsTab::MobileSettingsTab(AppStateScope &scope, ControllerTabHooks hooks, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("mobileSettingsTab"));
    m_transfers = new TransferFeedback(scope, this);
    build();
    refresh();
}

void MobileSettingsTab::setSnapshot(const MobileDashboardSnapshot &snapshot)
{
    // Kept as a copy because refreshes that start from a tap need the profiles, host name and
    // status again, without a new snapshot at hand.
    m_snapshot = snapshot;
    refresh();
}

void MobileSettingsTab::setShown(bool shown)
{
    // The shown state lives in m_transfers alone, so there is no second flag to keep in step. A
    // repeated call with the same value ends here.
    if (shown == m_transfers->isShown())
        return;
    m_transfers->setShown(shown);
    // Leaving the tab folds the profile list, so it is closed on the next visit. The refresh is
    // needed only if the list was open.
    if (!shown && m_profilesExpanded) {
        m_profilesExpanded = false;
        refresh();
    }
}

QLabel *MobileSettingsTab::heading(const char *name) const
{
    // Gives null for a name addSection() has not registered. setHeading() accepts that, while
    // refreshProfiles() uses the result directly and so depends on build() having run.
    const auto found = m_headings.find(name);
    return found == m_headings.end() ? nullptr : found->second;
}

void MobileSettingsTab::setHeading(const char *name, const QString &english, const QString &japanese)
{
    QLabel *label = heading(name);
    const QString text = AppStrings::of(m_scope).t(english, japanese);
    // The comparison spares the label a text change, and the layout pass that can follow, on the
    // many refreshes where the language is the same.
    if (label && label->text() != text)
        label->setText(text);
}

void MobileSettingsTab::addSection(const char *headingName, QWidget *body)
{
    // The cast is valid because buildScroll() gives m_content a QVBoxLayout, so that must run
    // before the first section is added. Each call appends a heading and then its body, so the
    // order of calls is the order on the page.
    auto *layout = static_cast<QVBoxLayout *>(m_content->layout());
    QLabel *label = sectionHeading(m_content, headingName);
    m_headings[headingName] = label;
    layout->addWidget(label);
    body->setParent(m_content);
    layout->addWidget(body);
}

void MobileSettingsTab::build()
{
    // Creates m_content and its layout, which the addSection() calls below fill.
    buildScroll();
    addSection("settingsProfilesHeading", buildProfilesCard());
    addSection("settingsAppHeading", buildAppCard());
    addSection("settingsMarketHeading", buildMarketCard());
    addSection("settingsHostHeading", buildHostCard());
    addSection("settingsConnectionHeading", buildConnectionCard());
    addSection("settingsTransferHeading", buildTransferCard());
    addSection("settingsAboutHeading", buildAboutCard());
    // The stretch takes up spare height at the end. Without it, a page shorter than the viewport
    // would spread that height among the cards.
    static_cast<QVBoxLayout *>(m_content->layout())->addStretch(1);
}

void MobileSettingsTab::buildScroll()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("settingsScroll"));
    // The content follows the viewport's width, so the cards fit the phone and long texts can
    // wrap. Both scroll bars are off, so a content widget wider than the viewport would show no
    // sign of its hidden part.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A phone scrolls by touch; a bar would only narrow the cards.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The wheel scrolls the list; a slider it passes over keeps its value until pressed.
    guardWheel(m_scroll);
    // The child selectors reach the scroll area, its viewport and the content widget, and stop
    // there. A plain QWidget rule would also strip the backgrounds of the cards inside.
    m_scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    outer->addWidget(m_scroll);
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("settingsContent"));
    m_scroll->setWidget(m_content);
    auto *layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(16, 12, 16, 28);
    layout->setSpacing(8);
}

QWidget *MobileSettingsTab::buildProfilesCard()
{
    m_profileCard = new ProfileSettingsCard;
    // Whether the list is open is held in this tab and not asked of the card: a tap flips the
    // flag, and refreshProfiles() builds a matching view from it. That is how setShown() can fold
    // the list too.
    m_profileCard->setOnToggle([this] {
        m_profilesExpanded = !m_profilesExpanded;
        refresh();
    });
    // There is no refresh here because the card is drawn from m_snapshot, which a tap does not
    // change. A new active profile appears once setSnapshot() delivers it, while the toast names
    // the chosen one at once.
    m_profileCard->setOnSelect([this](const ProfileCardRow &row) {
        if (MobileProfileControl *profiles = m_scope.mobileProfiles())
            profiles->switchProfile(row.id);
        showProfileToast(m_hooks, row.name);
    });
    return m_profileCard;
}

QWidget *MobileSettingsTab::buildAppCard()
{
    auto *app = new SettingsCard;
    m_languageRow = makeRow("settingsLanguageRow", "");
    m_language = addSegments(m_languageRow, "settingsLanguage-");
    // The numbers are those refreshApp() gives the segments: 1 is Japanese and anything else is
    // taken as English. The refresh covers the whole page because each card has texts in the
    // chosen language.
    connect(m_language, &SegmentRow::chosen, this, [this](std::int64_t value) {
        if (UiSettingsState *settings = m_scope.settings())
            settings->setLanguage(value == 1 ? AppLanguage::japanese : AppLanguage::english);
        refresh();
    });
    app->addRow(m_languageRow);
    addSettingSwitch(app, m_fullscreenRow, m_fullscreen, "settingsFullscreenRow", "settingsFullscreen",
                     &UiSettingsState::setMobileControllerFullscreen);
    addSettingSwitch(app, m_pageSwipeRow, m_pageSwipe, "settingsPageSwipeRow", "settingsPageSwipe",
                     &UiSettingsState::setMobileSwipePageSwitchEnabled);
    addSettingSwitch(app, m_profileSwipeRow, m_profileSwipe, "settingsProfileSwipeRow", "settingsProfileSwipe",
                     &UiSettingsState::setMobileSwipeProfileSwitchEnabled);
    addDeckLayoutRows(app);
    m_keepAliveRow = makeRow("settingsKeepAliveRow", "");
    m_keepAlive = addSegments(m_keepAliveRow, "settingsKeepAlive-");
    // Here the segment's value is the number of minutes itself, so a choice of 5 would be stored
    // as 5. A new entry in keepAliveChoices() therefore needs no change in this handler.
    connect(m_keepAlive, &SegmentRow::chosen, this, [this](std::int64_t minutes) {
        if (UiSettingsState *settings = m_scope.settings())
            settings->setBackgroundKeepAliveMinutes(minutes);
        refresh();
    });
    app->addRow(m_keepAliveRow);
    return app;
}

// Makes one on/off row and writes the row and switch into the caller's members, through which
// refreshApp() later sets texts and state. The setter is a pointer to a store method, so one
// handler serves every row made here.
void MobileSettingsTab::addSettingSwitch(SettingsCard *card, SettingsRow *&row, ToggleSwitch *&toggle,
                                         const char *rowName, const char *name, bool (UiSettingsState::*setter)(bool))
{
    row = makeRow(rowName, "");
    toggle = addSwitch(row, name);
    // The handler captures the setter by value and not the row or toggle references, so it stays
    // valid after this call returns. The setter's result is not used: refresh() reads the store
    // back, and a value the store did not take returns the switch to its old position.
    connect(toggle, &ToggleSwitch::clicked, this, [this, setter](bool on) {
        if (UiSettingsState *settings = m_scope.settings())
            (settings->*setter)(on);
        refresh();
    });
    card->addRow(row);
}

// How the deck's tiles sit: their shape, alignment, spacing and height.
void MobileSettingsTab::addDeckLayoutRows(SettingsCard *app)
{
    m_shapeRow = makeRow("settingsIconShapeRow", "");
    m_shape = addSegments(m_shapeRow, "settingsIconShape-");
    // Value 1 is square and every other value is circle, the same numbering refreshApp() uses for
    // the segments and for the current mark.
    connect(m_shape, &SegmentRow::chosen, this, [this](std::int64_t value) {
        if (UiSettingsState *settings = m_scope.settings())
            settings->setMobileControllerIconShape(value == 1 ? MobileControllerIconShape::square
                                                              : MobileControllerIconShape::circle);
        refresh();
    });
    app->addRow(m_shapeRow);
    m_alignmentRow = makeRow("settingsAlignmentRow", "");
    m_alignment = addSegments(m_alignmentRow, "settingsAlignment-");
    // Values 2 and 1 are bottom and center, and the rest fall to top. For example, tapping the
    // segment numbered 2 in refreshApp() stores bottom, and the refresh then marks segment 2
    // again.
    connect(m_alignment, &SegmentRow::chosen, this, [this](std::int64_t value) {
        if (UiSettingsState *settings = m_scope.settings())
            settings->setMobileControllerGridAlignment(value == 2   ? MobileControllerGridAlignment::bottom
                                                       : value == 1 ? MobileControllerGridAlignment::center
                                                                    : MobileControllerGridAlignment::top);
        refresh();
    });
    app->addRow(m_alignmentRow);
    addSettingSwitch(app, m_fillRow, m_fill, "settingsFillRow", "settingsFill",
                     &UiSettingsState::setMobileControllerFillAvailableSpace);
    m_spacing = new SettingsSliderTile(iconSpacingSlider, "settingsIconSpacing");
    // The refresh after each change returns the stored scale to the tile together with its percent
    // text, so the number beside the slider follows the store and is not computed in the tile's
    // handler.
    m_spacing->setOnChanged([this](double value) {
        if (UiSettingsState *settings = m_scope.settings())
            settings->setMobileControllerIconSpacingScale(value);
        refresh();
    });
    app->addRow(m_spacing);
    m_height = new SettingsSliderTile(iconHeightSlider, "settingsIconHeight");
    m_height->setOnChanged([this](double value) {
        if (UiSettingsState *settings = m_scope.settings())
            settings->setMobileControllerIconHeightScale(value);
        refresh();
    });
    app->addRow(m_height);
}

QWidget *MobileSettingsTab::buildMarketCard()
{
    auto *market = new SettingsCard;
    m_marketInfo = makeRow("settingsMarketInfo", "show_chart");
    market->addRow(m_marketInfo);
    m_acknowledgeRow = makeRow("settingsMarketAcknowledgeRow", "");
    m_acknowledge = addSwitch(m_acknowledgeRow, "settingsMarketAcknowledge");
    // This only records the answer. The fields below stay editable either way, so an address or
    // key can be entered before or after the switch is turned on.
    connect(m_acknowledge, &ToggleSwitch::clicked, this, [this](bool on) {
        if (UiSettingsState *settings = m_scope.settings())
            settings->setMarketDataAcknowledged(on);
        refresh();
    });
    market->addRow(m_acknowledgeRow);
    market->addRow(buildMarketFields());
    return market;
}

// The provider's address, key header and key, with links to its documents and terms.
QWidget *MobileSettingsTab::buildMarketFields()
{
    auto *fields = new QWidget;
    auto *fieldsLayout = new QVBoxLayout(fields);
    fieldsLayout->setContentsMargins(0, 0, 0, 0);
    fieldsLayout->setSpacing(0);
    m_endpoint = new SettingsTextField("settingsMarketEndpoint", false, fields);
    // The text goes to the store as submitted, and the refresh then hands the field the stored
    // value. The other two fields work the same way, each with its own setter.
    m_endpoint->setOnSubmitted([this](const QString &text) {
        if (UiSettingsState *settings = m_scope.settings())
            settings->setMarketDataEndpoint(text.toStdString());
        refresh();
    });
    fieldsLayout->addWidget(m_endpoint);
    m_keyHeader = new SettingsTextField("settingsMarketKeyHeader", false, fields);
    m_keyHeader->setOnSubmitted([this](const QString &text) {
        if (UiSettingsState *settings = m_scope.settings())
            settings->setMarketDataApiKeyHeader(text.toStdString());
        refresh();
    });
    fieldsLayout->addWidget(m_keyHeader);
    m_apiKey = new SettingsTextField("settingsMarketApiKey", true, fields);
    m_apiKey->setOnSubmitted([this](const QString &text) {
        if (UiSettingsState *settings = m_scope.settings())
            settings->setMarketDataApiKey(text.toStdString());
        refresh();
    });
    fieldsLayout->addWidget(m_apiKey);
    auto *links = new QWidget(fields);
    auto *linksLayout = new QHBoxLayout(links);
    linksLayout->setContentsMargins(4, 0, 4, 6);
    m_docsLink = linkButton("settingsMarketDocs");
    // The address is fetched at the click, so the button holds no copy, and openAddress() deals
    // with an empty one.
    connect(m_docsLink, &QPushButton::clicked, this, [this] { openAddress(quoteProviderDocsAddress()); });
    linksLayout->addWidget(m_docsLink);
    m_termsLink = linkButton("settingsMarketTerms");
    connect(m_termsLink, &QPushButton::clicked, this, [this] { openAddress(quoteProviderTermsAddress()); });
    linksLayout->addWidget(m_termsLink);
    linksLayout->addStretch(1);
    fieldsLayout->addWidget(links);
    return fields;
}

QWidget *MobileSettingsTab::buildHostCard()
{
    auto *host = new SettingsCard;
    m_hostRow = makeRow("settingsHostRow", "computer");
    // The warning has no text or visibility of its own yet. refreshHost() fills and shows it only
    // while the storage reports that secrets last for this run.
    m_pairingRunOnly = new QLabel;
    m_pairingRunOnly->setObjectName(QStringLiteral("settingsPairingRunOnly"));
    m_pairingRunOnly->setWordWrap(true);
    m_pairingRunOnly->setFont(AppTheme::font(TextStyle::bodyMedium));
    m_pairingRunOnly->setStyleSheet(QStringLiteral("QLabel { color: %1; padding: 0px 12px 0px 46px; }")
                                        .arg(QColor::fromRgba(AppColors::error).name()));
    m_hostRow->setBelow(m_pairingRunOnly);
    host->addRow(m_hostRow);
    return host;
}

QWidget *MobileSettingsTab::buildConnectionCard()
{
    auto *connection = new SettingsCard;
    // Both rows in this card stay tappable whatever the connection state. A tap on this one
    // without a connection is answered with a message by resync().
    m_resyncRow = makeRow("settingsResyncRow", "sync", true);
    connect(m_resyncRow, &SettingsRow::clicked, this, &MobileSettingsTab::resync);
    connection->addRow(m_resyncRow);
    m_disconnectRow = makeRow("settingsDisconnectRow", "link_off", true);
    // makeRow() takes no colour, so the icon is set a second time to get the error colour that
    // marks this row as the one ending the session.
    m_disconnectRow->setIcon("link_off", AppColors::error);
    connect(m_disconnectRow, &SettingsRow::clicked, this, &MobileSettingsTab::disconnectHost);
    connection->addRow(m_disconnectRow);
    return connection;
}

QWidget *MobileSettingsTab::buildTransferCard()
{
    auto *transfer = new SettingsCard;
    // The lambda captures by reference, which is fine because it is called only inside this
    // function. The connection it makes does not depend on it: the receiver is m_transfers, so a
    // tap goes straight to the given send method without passing through this tab.
    const auto transferRow = [&](SettingsRow *&row, const char *name, std::string_view icon,
                                 void (TransferFeedback::*send)()) {
        row = makeRow(name, icon, true);
        connect(row, &SettingsRow::clicked, m_transfers, send);
        transfer->addRow(row);
    };
    transferRow(m_sendImageRow, "settingsSendImageRow", "image", &TransferFeedback::sendImage);
    transferRow(m_sendVideoRow, "settingsSendVideoRow", "videocam", &TransferFeedback::sendVideo);
    transferRow(m_sendFilesRow, "settingsSendFilesRow", "collections", &TransferFeedback::sendMediaFiles);
    transferRow(m_sendClipboardRow, "settingsSendClipboardRow", "content_paste", &TransferFeedback::sendClipboard);
    return transfer;
}

QWidget *MobileSettingsTab::buildAboutCard()
{
    auto *about = new SettingsCard;
    // The card is kept in a member because refreshHost() hides it, along with its heading, when
    // there is no author address.
    m_aboutCard = about;
    m_authorRow = makeRow("settingsAuthorRow", "person");
    auto *authorLink = new QLabel;
    authorLink->setObjectName(QStringLiteral("settingsAuthorLinkIcon"));
    authorLink->setPixmap(glyphIcon("open_in_new", QColor::fromRgba(AppColors::muted), 18).pixmap(18, 18));
    m_authorRow->setTrailing(authorLink);
    connect(m_authorRow, &SettingsRow::clicked, this, [this] { openAddress(authorAddress()); });
    about->addRow(m_authorRow);
    return about;
}

void MobileSettingsTab::refresh()
{
    // A setter's own notification can arrive while the controls are being set.
    if (m_refreshing)
        return;
    // While this is set, a nested call is dropped, not queued, so changing a control cannot start
    // the pass over from inside itself. It has to be cleared at the end, or the page would stay as
    // it is from then on.
    m_refreshing = true;
    refreshProfiles();
    refreshApp();
    refreshMarketData();
    refreshHost();
    m_refreshing = false;
}

// Without profiles both the heading and the card are hidden, so no empty section remains. The card
// still gets its view, which keeps its contents in step with the snapshot for when it is shown
// again.
void MobileSettingsTab::refreshProfiles()
{
    const AppStrings strings = AppStrings::of(m_scope);
    const bool any = !m_snapshot.profiles.empty();
    heading("settingsProfilesHeading")->setVisible(any);
    m_profileCard->setVisible(any);
    setHeading("settingsProfilesHeading", QStringLiteral("PROFILES"), QStringLiteral("プロファイル"));
    // The time is read once per refresh from the scope's timer source, so anything in the view
    // that depends on it stands still until the next refresh.
    m_profileCard->setView(profileCardView(m_snapshot.profiles, m_profilesExpanded, m_scope.timers().now(), strings),
                           strings.t(QStringLiteral("Active"), QStringLiteral("使用中")));
}

// Sets all texts first and the stored values after them. Texts need no settings store, so without
// one the rows are still labelled and only their states are left alone.
void MobileSettingsTab::refreshApp()
{
    const AppStrings strings = AppStrings::of(m_scope);
    const auto t = [&](const char *english, const char *japanese) {
        return strings.t(QString::fromUtf8(english), QString::fromUtf8(japanese));
    };
    const UiSettingsState *settings = m_scope.settings();
    setHeading("settingsAppHeading", QStringLiteral("APP"), QStringLiteral("アプリ"));

    m_languageRow->setTexts(t("Language", "言語"),
                            t("Switch the interface language", "インターフェース言語を切り替えます"));
    // Segments come before setCurrent() because the mark refers to one of them by number. These
    // numbers must match the ones the handlers in buildAppCard() and addDeckLayoutRows() test for,
    // or a tap would store a different choice from the one it shows.
    m_language->setSegments({{0, t("English", "英語")}, {1, t("Japanese", "日本語")}});
    m_fullscreenRow->setTexts(t("Controller fullscreen", "コントローラー全画面"),
                              t("Hide system chrome while controlling", "操作中にシステム UI を隠します"));
    m_pageSwipeRow->setTexts(
        t("Swipe pages horizontally", "左右スワイプでページ切替"),
        t("Switch controller pages with left/right swipes", "左右スワイプでコントローラーのページを切り替えます"));
    m_profileSwipeRow->setTexts(t("Swipe profiles vertically", "上下スワイプでプロファイル切替"),
                                t("Switch profiles with up/down swipes", "上下スワイプでプロファイルを切り替えます"));
    m_shapeRow->setTexts(t("App icon shape", "アプリアイコン形状"),
                         t("Choose round or square controller buttons", "丸型または四角型のボタンを選びます"));
    m_shape->setSegments({{0, t("Round", "丸"), "circle"}, {1, t("Square", "四角"), "crop_square"}});
    m_alignmentRow->setTexts(t("Icon alignment", "アイコン配置"),
                             t("Align the controller grid vertically", "ボタン全体の上下位置を揃えます"));
    m_alignment->setSegments({{0, t("Top", "上"), "vertical_align_top"},
                              {1, t("Center", "中央"), "vertical_align_center"},
                              {2, t("Bottom", "下"), "vertical_align_bottom"}});
    m_fillRow->setTexts(
        t("Fill empty vertical space", "空きスペースに広げる"),
        t("Stretch icons to use the available controller height", "コントローラーの高さに合わせてボタンを広げます"));
    m_keepAliveRow->setTexts(t("Background keep-alive", "バックグラウンド接続維持"),
                             t("How long to keep the connection when the app is in the background",
                               "アプリがバックグラウンドにあるとき接続を維持する時間"));
    // The list is rebuilt at each refresh because its labels depend on the language, while the
    // minutes behind them serve as the segment values.
    std::vector<SegmentRow::Segment> keepAlive;
    for (const KeepAliveChoice &choice : keepAliveChoices(strings))
        keepAlive.push_back({choice.minutes, choice.label});
    m_keepAlive->setSegments(keepAlive);
    if (!settings)
        return;

    // The reverse of the handler's mapping: Japanese is stored by segment 1 and marks segment 1,
    // and any other language marks 0.
    m_language->setCurrent(settings->language() == AppLanguage::japanese ? 1 : 0);
    setChecked(m_fullscreen, settings->mobileControllerFullscreen());
    setChecked(m_pageSwipe, settings->mobileSwipePageSwitchEnabled());
    setChecked(m_profileSwipe, settings->mobileSwipeProfileSwitchEnabled());
    m_shape->setCurrent(settings->mobileControllerIconShape() == MobileControllerIconShape::square ? 1 : 0);
    // The enum is cast straight to a segment number, so this relies on top, center and bottom
    // having the values 0, 1 and 2. Reordering the enumerators would mark the wrong segment,
    // although the handler would still store the right one.
    m_alignment->setCurrent(std::int64_t(settings->mobileControllerGridAlignment()));
    setChecked(m_fill, settings->mobileControllerFillAvailableSpace());
    const double spacing = settings->mobileControllerIconSpacingScale();
    m_spacing->setState(
        {.label = t("Icon spacing", "アイコン間隔"), .valueText = scalePercentText(spacing), .value = spacing});
    const double height = settings->mobileControllerIconHeightScale();
    // While fill is on, the tile is disabled and gets a hint that says why, but it still receives
    // the stored height. Turning fill off therefore brings the earlier setting back into use.
    m_height->setState(
        {.label = t("Icon height", "アイコン高さ"),
         .valueText = scalePercentText(height),
         .value = height,
         .enabled = !settings->mobileControllerFillAvailableSpace(),
         .disabledHint = t("Automatic while fill is enabled", "空きスペースに広げる設定が有効な間は自動")});
    // A stored value no segment has (the store allows up to 60) marks none.
    m_keepAlive->setCurrent(settings->backgroundKeepAliveMinutes());
}

// As in refreshApp(), the texts are set before the check for a store, so the card can be read even
// when there are no values to put in its fields.
void MobileSettingsTab::refreshMarketData()
{
    const AppStrings strings = AppStrings::of(m_scope);
    const auto t = [&](const char *english, const char *japanese) {
        return strings.t(QString::fromUtf8(english), QString::fromUtf8(japanese));
    };
    setHeading("settingsMarketHeading", QStringLiteral("MARKET DATA"), QStringLiteral("市場データ"));
    m_marketInfo->setTexts(
        t("User-managed yFinance integration", "ユーザー管理の yFinance 連携"),
        t("No API key is bundled. Configure your own endpoint, header, and key if you want to use "
          "market tape keys.",
          "API キーは同梱していません。市場テープ表示を使う場合は、接続先・ヘッダー名・キーを自分で設定"
          "してください。"));
    m_acknowledgeRow->setTexts(t("I will use my own endpoint/key and accept responsibility",
                                 "自分の接続先/キーを使い、利用責任を負うことに同意します"),
                               t("Keep this off for commercial builds or if you have not reviewed the provider terms.",
                                 "提供元の規約を確認していない場合や商用ビルドでは OFF のままにしてください。"));
    m_endpoint->setTexts(t("Endpoint URL", "接続先 URL"), quoteEndpointHint());
    m_keyHeader->setTexts(t("API Key Header", "API キーヘッダー"), QStringLiteral("X-API-KEY"));
    m_apiKey->setTexts(t("API Key (Optional)", "API キー (任意)"),
                       t("Only if your endpoint requires one", "接続先で必要な場合のみ"));
    // The fields take the language as well as their translated texts, since setTexts() carries
    // only the label and the hint.
    for (SettingsTextField *field : {m_endpoint, m_keyHeader, m_apiKey})
        field->setLanguage(strings.language());
    // Each pair holds a button and its new text. The accessible name changes together with the
    // visible one, so a screen reader does not keep the old language after a switch.
    for (auto [button, text] : {std::pair{m_docsLink, t("yFinance docs", "yFinance ドキュメント")},
                                std::pair{m_termsLink, t("Yahoo terms", "Yahoo 利用規約")}})
        if (button->text() != text) {
            button->setText(text);
            button->setAccessibleName(text);
        }
    const UiSettingsState *settings = m_scope.settings();
    if (!settings)
        return;
    setChecked(m_acknowledge, settings->marketDataAcknowledged());
    m_endpoint->setValue(settingText(settings->marketDataEndpoint()));
    m_keyHeader->setValue(settingText(settings->marketDataApiKeyHeader()));
    m_apiKey->setValue(settingText(settings->marketDataApiKey()));
    // An empty note clears the earlier one. The note about this run appears whenever the store
    // reports that the key is not stored, so it can come and go between refreshes.
    m_apiKey->setNote(settings->isMarketDataApiKeyStored() ? QString()
                                                           : t("Kept for this run only", "この実行中のみ保持"));
}

// Covers more than the host card: the connection, transfer and about sections are updated here
// too, as their texts depend on little beyond the language.
void MobileSettingsTab::refreshHost()
{
    const AppStrings strings = AppStrings::of(m_scope);
    const auto t = [&](const char *english, const char *japanese) {
        return strings.t(QString::fromUtf8(english), QString::fromUtf8(japanese));
    };
    setHeading("settingsHostHeading", QStringLiteral("PAIRED HOST"), QStringLiteral("ペアリング済みホスト"));
    // The host Reconnect goes to: the session's, else the last one stored.
    const MobileReading *mobile = m_scope.mobileReading();
    const std::optional<HostIdentity> recent = mobile ? mobile->recentHost() : std::nullopt;
    m_hostRow->setTexts(
        pairedHostTitle(recent ? recent->name : m_snapshot.hostName, strings),
        pairedHostStatusText(m_snapshot.status, mobile ? mobile->pairRejection() : PairRejection::declined, strings));
    // With no storage facts to ask, the pairing is not reported as temporary and the warning stays
    // hidden.
    const MobileStorageFacts *storage = m_scope.mobileStorage();
    const bool runOnly = storage && storage->secretsKeptForThisRunOnly();
    m_pairingRunOnly->setText(runOnly ? t("Pairing is kept for this run only: no secure store answered.",
                                          "安全な保存先がないため、ペアリングはこの実行中のみ有効です。")
                                      : QString());
    m_pairingRunOnly->setVisible(runOnly);

    setHeading("settingsConnectionHeading", QStringLiteral("CONNECTION"), QStringLiteral("接続"));
    m_resyncRow->setTexts(t("Re-sync profiles", "プロファイルを再同期"),
                          t("Request latest data from host", "ホストから最新データを取得"));
    m_disconnectRow->setTexts(t("Disconnect", "切断"),
                              t("End the current session with the host", "ホストとの現在のセッションを終了します"));

    setHeading("settingsTransferHeading", QStringLiteral("TRANSFER"), QStringLiteral("転送"));
    m_sendImageRow->setTexts(t("Send image", "画像を送信"),
                             t("Photo/screenshot to host PC", "写真やスクリーンショットをホスト PC へ送信"));
    m_sendVideoRow->setTexts(t("Send video", "動画を送信"),
                             t("Video file to host PC", "動画ファイルをホスト PC へ送信"));
    m_sendFilesRow->setTexts(t("Send multiple media files", "画像/動画をまとめて送信"),
                             t("Send several images or videos with progress", "複数の画像や動画を進捗付きで送信"));
    m_sendClipboardRow->setTexts(t("Send clipboard text", "クリップボード文字列を送信"),
                                 t("Copy text to host clipboard", "テキストをホストのクリップボードへ送信"));

    setHeading("settingsAboutHeading", QStringLiteral("ABOUT"), QStringLiteral("このアプリについて"));
    // Read once, so the text, the tap behaviour and the visibility of the whole section are
    // decided from the same value.
    const QString author = authorAddress();
    m_authorRow->setTexts(t("Author", "作者"), author);
    // A build without an author address has nothing to show there: the row and its section go.
    m_authorRow->setInteractive(!author.isEmpty());
    m_authorRow->setVisible(!author.isEmpty());
    m_aboutCard->setVisible(!author.isEmpty());
    if (QLabel *about = heading("settingsAboutHeading"))
        about->setVisible(!author.isEmpty());
}

// Hands an address to the phone's opener. An empty address is ignored without a trace, since it
// means there is nothing to open, while a missing opener or a refused address leaves a line in the
// log and no message on the page.
void MobileSettingsTab::openAddress(const QString &address)
{
    if (address.isEmpty())
        return;
    UrlOpener *urls = m_scope.phoneServices().urls;
    // The null test must come first, because the second half calls through the pointer.
    if (!urls || !urls->openUrl(QUrl(address)))
        logLine("Mobile", "Could not open " + address.toStdString());
}

void MobileSettingsTab::resync()
{
    const MobileReading *mobile = m_scope.mobileReading();
    const AppStrings strings = AppStrings::of(m_scope);
    // Taken from the live reading, not from m_snapshot, and before the request is made, so the
    // message describes the connection as it was at the tap. With no reading the phone counts as
    // not connected.
    const bool connected = mobile && mobile->status() == ConnectionStatus::connected;
    // The request is passed on even without a connection; only the message below depends on it.
    if (MobileProfileControl *profiles = m_scope.mobileProfiles())
        profiles->requestResync();
    // Nothing reaches a host the phone is not connected to: saying "requested" would mislead.
    if (connected)
        m_transfers->showMessage(strings.t(QStringLiteral("Profile re-sync requested"),
                                           QStringLiteral("プロファイルの再同期を要求しました")),
                                 resyncMessageDuration);
    else
        m_transfers->showMessage(
            strings.t(QStringLiteral("Host is not connected"), QStringLiteral("ホストに接続されていません")),
            resyncMessageDuration, true);
}

// The disconnect runs as a detached task, so the tap returns at once and the page does not wait
// for the session to end. Nothing is refreshed here: the changed status appears with a later
// refresh or snapshot. Without a session control the tap does nothing.
void MobileSettingsTab::disconnectHost()
{
    if (MobileSessionControl *session = m_scope.mobileSession())
        startDetached(session->disconnect(), "Mobile");
}

} // namespace bruneld

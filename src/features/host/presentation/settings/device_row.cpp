/*
 * Builds one device's card for the settings roster and refreshes it in place. The constructor
 * creates all child widgets once and turns their clicks into signals, so the row itself changes
 * nothing in the host; whoever owns the row acts on them. showView pushes a complete view into the
 * existing widgets and keeps a copy in m_view to compare the next one with. The profile box is
 * refilled only when its option list differs, and its selection is then set with signals blocked.
 * The remove button's text comes through setRemoveText, outside the view and its comparison.
 */
#include "features/host/presentation/settings/device_row.h"

#include "app/app_theme.h"
#include "app/elided_label.h"
#include "app/flow_layout.h"
#include "app/paint_helpers.h"
#include "features/host/presentation/tiles/material_icon_view.h"
#include "features/host/presentation/window/section_header.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace bruneld {

namespace {

// Pixels an option's name may take, measured in the box's own font, before it is cut. A name 300
// px long stays whole; one of 400 px ends in an ellipsis.
constexpr int kProfileOptionWidth = 320;

} // namespace

// The round phone avatar in the status colour.
class DeviceRow::Avatar final : public QWidget
{
public:
    explicit Avatar(QWidget *parent) : QWidget(parent) { setFixedSize(44, 44); }
    void setColor(QRgb color)
    {
        // An equal colour asks for no repaint, so a refresh that changes only texts leaves the
        // avatar alone.
        if (color == m_color)
            return;
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // One colour gives both tones: a faint disc here, and the icon below at the colour's own
        // alpha.
        painter.setBrush(withAlpha(m_color, 0.14));
        painter.drawEllipse(rect());
        // The icon is centred by hand: 11 + 22 + 11 = 44, the fixed size from the constructor.
        // These offsets must follow if that size changes.
        paintNamedIcon(painter, QRectF(11, 11, 22, 22), "smartphone", QColor::fromRgba(m_color));
    }

private:
    // The colour until the first showView.
    QRgb m_color = SettingsColors::grey;
};

DeviceRow::DeviceRow(const std::string &deviceId, QWidget *parent) : QWidget(parent)
{
    const QString id = QString::fromStdString(deviceId);
    setObjectName(QStringLiteral("device-row-") + id);
    // Lets view() name the device before any view has been shown; the other fields keep their
    // defaults until then.
    m_view.deviceId = deviceId;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(14);

    auto *firstLine = new QHBoxLayout;
    firstLine->setSpacing(14);
    m_avatar = new Avatar(this);
    firstLine->addWidget(m_avatar);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_name = new ElidedLabel(this);
    m_name->setObjectName(QStringLiteral("device-name"));
    m_name->setFont(AppTheme::font(TextStyle::titleMedium));
    m_detail = new QLabel(this);
    m_detail->setObjectName(QStringLiteral("device-detail"));
    m_detail->setFont(AppTheme::font(TextStyle::bodyMedium));
    // Without a fixed format a QLabel guesses, and a text that looks like markup would be rendered
    // as rich text.
    m_detail->setTextFormat(Qt::PlainText);
    // Wraps in a narrow window rather than widen the column.
    m_detail->setWordWrap(true);
    m_detail->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(AppColors::muted).name()));
    m_identity = new QLabel(this);
    m_identity->setObjectName(QStringLiteral("device-identity"));
    m_identity->setFont(AppTheme::font(TextStyle::labelMedium));
    m_identity->setTextFormat(Qt::PlainText);
    // Stays left to right even when the application's layout runs right to left.
    m_identity->setLayoutDirection(Qt::LeftToRight);
    m_identity->setWordWrap(true);
    m_identity->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(AppColors::muted).name()));
    texts->addWidget(m_name);
    texts->addWidget(m_identity);
    texts->addWidget(m_detail);
    // The stretch gives the spare width to the texts, which keeps the status and the buttons at
    // the right edge.
    firstLine->addLayout(texts, 1);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("device-status"));
    m_status->setFont(AppTheme::font(TextStyle::labelLarge));
    firstLine->addWidget(m_status);
    m_revoke = new QPushButton(this);
    m_revoke->setObjectName(QStringLiteral("device-revoke-") + id);
    m_revoke->setIcon(namedIcon("block", QColor::fromRgba(SettingsColors::red), 20));
    m_revoke->setToolTip(QStringLiteral("Revoke trust"));
    m_revoke->setAccessibleName(QStringLiteral("Revoke trust"));
    m_revoke->setStyleSheet(QStringLiteral("QPushButton { background: transparent; padding: 6px; }"));
    m_revoke->setFixedSize(36, 36);
    firstLine->addWidget(m_revoke);
    // Has an icon but no text or accessible name until setRemoveText is called.
    m_remove = new QPushButton(this);
    m_remove->setObjectName(QStringLiteral("device-remove-") + id);
    m_remove->setProperty("outlined", true);
    m_remove->setIcon(namedIcon("delete_outline", QColor::fromRgba(SettingsColors::red), 18));
    firstLine->addWidget(m_remove);
    layout->addLayout(firstLine);

    // One container for what only a trusted phone gets, so showView shows or hides it all with a
    // single call.
    m_controls = new QWidget(this);
    m_controls->setObjectName(QStringLiteral("device-controls"));
    // A centred wrap: a narrow window puts the controls on more lines instead of widening the tab.
    auto *controls = new FlowLayout(m_controls, 8, 8);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setCentred(true);
    m_chip = new QLabel(m_controls);
    m_chip->setObjectName(QStringLiteral("device-json-chip"));
    m_chip->setProperty("chip", true);
    m_chip->setTextFormat(Qt::PlainText);
    controls->addWidget(m_chip);
    m_profileCaption = new QLabel(QStringLiteral("Default Profile"), m_controls);
    m_profileCaption->setFont(AppTheme::font(TextStyle::labelMedium));
    m_profileCaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    controls->addWidget(m_profileCaption);
    m_profiles = new QComboBox(m_controls);
    m_profiles->setObjectName(QStringLiteral("device-profile-") + id);
    m_profiles->setAccessibleName(QStringLiteral("Default Profile"));
    m_profiles->setToolTip(QStringLiteral("Default Profile"));
    m_profiles->setFixedWidth(260);
    // The width hint does not follow the longest option, so together with the fixed width a refill
    // leaves the box as wide as it was.
    m_profiles->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    controls->addWidget(m_profiles);
    m_import = new QPushButton(QStringLiteral("Import JSON"), m_controls);
    m_import->setObjectName(QStringLiteral("device-import-") + id);
    m_import->setAccessibleName(m_import->text());
    m_import->setProperty("outlined", true);
    m_import->setIcon(namedIcon("description", QColor::fromRgba(AppColors::ink)));
    controls->addWidget(m_import);
    m_useHostDefault = new QPushButton(QStringLiteral("Use Host Default"), m_controls);
    m_useHostDefault->setObjectName(QStringLiteral("device-host-default-") + id);
    m_useHostDefault->setAccessibleName(m_useHostDefault->text());
    m_useHostDefault->setProperty("outlined", true);
    m_useHostDefault->setIcon(namedIcon("layers_clear", QColor::fromRgba(AppColors::ink)));
    controls->addWidget(m_useHostDefault);
    layout->addWidget(m_controls);

    // The click is passed on as a signal without the device id: the receiver has to know which
    // device this row stands for.
    connect(m_revoke, &QPushButton::clicked, this, &DeviceRow::revokeRequested);
    connect(m_remove, &QPushButton::clicked, this, &DeviceRow::removeRequested);
    connect(m_import, &QPushButton::clicked, this, &DeviceRow::importRequested);
    connect(m_useHostDefault, &QPushButton::clicked, this, &DeviceRow::useHostDefaultRequested);
    // activated comes from the user's choice and not from setCurrentIndex, so a refresh cannot
    // send a profile back to the host. It also comes when the entry already selected is picked
    // again.
    connect(m_profiles, &QComboBox::activated, this, [this](int index) {
        // The id is kept in the item's data because the visible name may be cut. An item with no
        // id sends nothing.
        const std::string profileId = m_profiles->itemData(index).toString().toStdString();
        if (!profileId.empty())
            Q_EMIT profileChosen(profileId);
    });
}

// Trust and removability are separate flags: a view with trusted false and removable true shows
// the first line with the remove button, and neither the revoke button nor the controls below.
void DeviceRow::showView(const DeviceRowView &view)
{
    // Refreshes come once a second while a timer runs: an unchanged row does nothing.
    if (m_shown && view == m_view)
        return;
    // From now on an equal view may be skipped. The first view has to reach the widgets even if it
    // equals the nearly empty one left by the constructor.
    m_shown = true;
    m_view = view;
    m_name->setFullText(view.name);
    setTextIfChanged(m_identity, view.identity);
    setTextIfChanged(m_detail, view.detail);
    setTextIfChanged(m_status, view.status);
    m_status->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(view.statusColor).name()));
    m_avatar->setColor(view.statusColor);
    setAccessibleName(view.name + QStringLiteral(", ") + view.status);
    setAccessibleDescription(view.identity);
    m_revoke->setVisible(view.trusted);
    m_remove->setVisible(view.removable);
    m_controls->setVisible(view.trusted);
    setTextIfChanged(m_chip, view.chip);
    // The button sits inside m_controls, so it is seen only when the phone is trusted and has an
    // override as well.
    m_useHostDefault->setVisible(view.hasOverride);

    // Items only change when the options do, so an open popup is left alone on a timer refresh.
    if (view.profileOptions != m_shownOptions) {
        // Clearing and filling move the current index, as the first item added to an empty box
        // becomes current. Listeners must not take that for a choice.
        const QSignalBlocker blocker(m_profiles);
        m_profiles->clear();
        // Long names are cut: the box and its popup would grow past the window.
        const QFontMetrics metrics = m_profiles->fontMetrics();
        for (const ProfileOptionView &option : view.profileOptions) {
            m_profiles->addItem(metrics.elidedText(option.name, Qt::ElideRight, kProfileOptionWidth),
                                QString::fromStdString(option.id));
            // The whole name stays readable as a tooltip on the item just added, the last one.
            m_profiles->setItemData(m_profiles->count() - 1, option.name, Qt::ToolTipRole);
        }
        // Kept apart from m_view, which already holds the new view by the time the options are
        // compared.
        m_shownOptions = view.profileOptions;
    }
    // With options a, b and c and b chosen this gives 1. No chosen profile, or an id that is not
    // among the options, gives -1, and the box then shows no selection.
    const int chosen = view.chosenProfileId ? m_profiles->findData(QString::fromStdString(*view.chosenProfileId)) : -1;
    // A refill leaves the first item current, so a choice at index 2 is set again here even though
    // the choice itself did not change.
    if (m_profiles->currentIndex() != chosen) {
        const QSignalBlocker blocker(m_profiles);
        m_profiles->setCurrentIndex(chosen);
    }
    m_profiles->setEnabled(view.profileChoiceEnabled);
    // The wrap puts each item at the top of its line: the caption as tall as the box it names,
    // centred, sits on the box's middle (its height is known once the style has been applied).
    m_profileCaption->setMinimumHeight(m_profiles->sizeHint().height());
}

void DeviceRow::setRemoveText(const QString &text)
{
    // The roster calls this on each refresh, and an unchanged text needs no new layout.
    if (m_remove->text() == text)
        return;
    m_remove->setText(text);
    m_remove->setAccessibleName(text);
}

void DeviceRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(AppColors::hairline), 1));
    painter.setBrush(Qt::white);
    // The half pixel puts the 1 px outline on whole pixels: in a row 600 px wide it runs from 0.5
    // to 599.5 and fills the first and last columns. On the bare rectangle its outer half would be
    // cut off.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
}

} // namespace bruneld

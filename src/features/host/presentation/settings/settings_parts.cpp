/*
 * Provides three small widgets that are built empty and filled through a setter that can be called
 * again on every refresh. The language selector reports a choice but does not adopt it: its
 * selection moves when setLanguage is called with the new language. The fact tile and the status
 * pill paint their own rounded background behind their labels, while the selector's look comes
 * from style sheets. Where a new text or style can change a widget's size, the setter tells the
 * parent layout to measure again.
 */
#include "features/host/presentation/settings/settings_parts.h"

#include "app/app_theme.h"
#include "features/host/presentation/window/section_header.h"
#include "features/host/view_models/settings_view_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace bruneld {

namespace {

// Both forms set the radius to 0 and setLanguage appends a second rule for the same selector. The
// later rule wins, so each segment is rounded at its outer corners alone.
QString segmentStyle(bool selected)
{
    return selected ? QStringLiteral("QPushButton { background: %1; color: white; border-radius: 0; }")
                          .arg(QColor::fromRgba(AppColors::primary).name())
                    : QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                                     " border-radius: 0; }")
                          .arg(QColor::fromRgba(AppColors::ink).name(), QColor::fromRgba(AppColors::hairline).name());
}

} // namespace

LanguageSelector::LanguageSelector(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("languageSelector"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_english = new QPushButton(this);
    m_english->setObjectName(QStringLiteral("language-english"));
    m_japanese = new QPushButton(this);
    m_japanese->setObjectName(QStringLiteral("language-japanese"));
    for (QPushButton *button : {m_english, m_japanese}) {
        button->setCheckable(true);
        layout->addWidget(button);
    }
    // A checkable button has toggled itself before this runs, so its check is first put back to
    // what m_language says. With English current, a click on Japanese checks that button, its
    // handler unchecks it and then emits; the selection moves once setLanguage confirms it.
    connect(m_english, &QPushButton::clicked, this, [this] {
        m_english->setChecked(m_language == AppLanguage::english);
        if (m_language != AppLanguage::english)
            Q_EMIT languageChosen(AppLanguage::english);
    });
    connect(m_japanese, &QPushButton::clicked, this, [this] {
        m_japanese->setChecked(m_language == AppLanguage::japanese);
        if (m_language != AppLanguage::japanese)
            Q_EMIT languageChosen(AppLanguage::japanese);
    });
}

// Adds up the buttons directly, and the layout has no spacing or margins to count: segments of 90
// x 32 and 110 x 36 give 200 x 36.
QSize LanguageSelector::sizeHint() const
{
    const QSize english = m_english->sizeHint();
    const QSize japanese = m_japanese->sizeHint();
    return {english.width() + japanese.width(), std::max(english.height(), japanese.height())};
}

void LanguageSelector::setLanguage(AppLanguage language, const QString &english, const QString &japanese)
{
    // m_language starts as English and cannot tell whether a language was ever set, so m_styled
    // makes sure the first call goes through and styles the segments.
    if (m_styled && language == m_language && english == m_english->text() && japanese == m_japanese->text())
        return;
    m_styled = true;
    m_language = language;
    m_english->setText(english);
    m_english->setAccessibleName(english);
    m_japanese->setText(japanese);
    m_japanese->setAccessibleName(japanese);
    m_english->setChecked(language == AppLanguage::english);
    m_japanese->setChecked(language == AppLanguage::japanese);
    m_english->setStyleSheet(segmentStyle(language == AppLanguage::english)
                             + QStringLiteral("QPushButton { border-top-left-radius: 16px;"
                                              " border-bottom-left-radius: 16px; }"));
    m_japanese->setStyleSheet(segmentStyle(language == AppLanguage::japanese)
                              + QStringLiteral("QPushButton { border-top-right-radius: 16px;"
                                               " border-bottom-right-radius: 16px; }"));
    // The styled segments are bolder and taller: the row must hear of their new size now, not
    // keep the plain buttons' size and cut them.
    for (QPushButton *button : {m_english, m_japanese}) {
        // Applies the style even to a button that has not been shown yet, so the sizes asked for
        // next are the styled ones.
        button->ensurePolished();
        button->updateGeometry();
    }
    // The layout drops its stored sizes first, then the parent is told to ask sizeHint again.
    layout()->invalidate();
    updateGeometry();
}

FactTile::FactTile(QWidget *parent) : QWidget(parent)
{
    // The fixed width is what the height is worked out from: less the two 16 px margins, 148 px
    // are left for the text, and a longer value wraps.
    setFixedWidth(180);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("factLabel"));
    m_label->setFont(AppTheme::font(TextStyle::labelMedium));
    m_value = new QLabel(this);
    m_value->setObjectName(QStringLiteral("factValue"));
    m_value->setFont(AppTheme::font(TextStyle::titleLarge));
    m_value->setWordWrap(true);
    for (QLabel *label : {m_label, m_value}) {
        label->setTextFormat(Qt::PlainText);
        layout->addWidget(label);
    }
    // Spare height goes below the value, so both labels stay at the top of a tile taller than it
    // needs to be.
    layout->addStretch(1);
}

void FactTile::setTexts(const QString &label, const QString &value)
{
    setTextIfChanged(m_label, label);
    setTextIfChanged(m_value, value);
    setAccessibleName(label + QStringLiteral(": ") + value);
    // A new value may wrap to another line, so the parent must ask for the height again.
    updateGeometry();
}

QSize FactTile::sizeHint() const
{
    // A value on two lines ("WebRTC relay ready") makes the tile taller, never cut.
    return {width(), layout()->heightForWidth(width())};
}

// The same as the hint, so a layout that keeps to minimum sizes cannot press the tile below its
// wrapped text.
QSize FactTile::minimumSizeHint() const
{
    return sizeHint();
}

void FactTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(AppColors::hairline), 1));
    painter.setBrush(QColor(0xFB, 0xF8, 0xF3));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
}

StatusBadge::StatusBadge(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("statusBadge"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 10);
    m_text = new QLabel(this);
    m_text->setFont(AppTheme::font(TextStyle::labelLarge));
    layout->addWidget(m_text);
    // Holds the pill to the size of its text and margins when the row around it has room to spare.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Text and colour both hang on the order of the SyncStatus values, so reordering them would change
// what is shown without any compile error.
void StatusBadge::setStatus(SyncStatus status)
{
    // By position: the first value is live, the second syncing, anything later needs recovery.
    const auto position = static_cast<int>(status);
    const QString text = position == 0   ? QStringLiteral("Live")
                         : position == 1 ? QStringLiteral("Syncing")
                                         : QStringLiteral("Recovery needed");
    const QRgb color = position == 0   ? SettingsColors::green
                       : position == 1 ? SettingsColors::amber
                                       : SettingsColors::red;
    // The label starts empty, so the first call gets past this whatever the status is.
    if (color == m_color && m_text->text() == text)
        return;
    m_color = color;
    setTextIfChanged(m_text, text);
    m_text->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(m_color).name()));
    setAccessibleName(text);
    // The style sheet colours only the text; the fill is painted from m_color and needs its own
    // repaint.
    update();
}

QString StatusBadge::text() const
{
    return m_text->text();
}

void StatusBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = QColor::fromRgba(m_color);
    fill.setAlphaF(0.12f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    // A radius of half the height makes the ends full half circles: 18 for a pill 36 px high.
    painter.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
}

} // namespace bruneld

/*
 * Packs an action into drag data, reads it back, and keeps the hover level of a drop target. The
 * JSON text travels under one mime type; actionReferenceOf parses it and acceptedActionReference
 * adds the enabled check on top. DropHoverHighlight paints nothing itself: it moves a level
 * between 0 and 1 and calls repaint, and the owner reads the level while painting.
 */
#include "features/host/presentation/action_editor/action_reference/action_reference_drag.h"

#include "domain/json_text.h"
#include "shared/runtime/log.h"

#include <QMimeData>
#include <QVariantAnimation>
#include <QWidget>

namespace bruneld {

QMimeData *actionReferenceMimeData(const ActionDefinition &action)
{
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(actionReferenceMimeType), QByteArray::fromStdString(action.toJson().dump()));
    return data;
}

std::optional<ActionDefinition> actionReferenceOf(const QMimeData *data)
{
    const QString type = QString::fromLatin1(actionReferenceMimeType);
    // Tested ahead of the try block, so a null pointer or a foreign drag returns without a log
    // line.
    if (!data || !data->hasFormat(type))
        return std::nullopt;
    // The data may come from another program: anything unreadable is no reference.
    try {
        const QByteArray bytes = data->data(type);
        const Json json = parseJsonText(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        if (!json.is_object())
            return std::nullopt;
        return ActionDefinition::fromJson(json);
    } catch (const std::exception &error) {
        logLine("Host", std::string("Ignored an unreadable action reference drag: ") + error.what());
        return std::nullopt;
    }
}

std::optional<ActionDefinition> acceptedActionReference(const QMimeData *data)
{
    auto action = actionReferenceOf(data);
    if (!action || !action->isEnabled)
        return std::nullopt;
    return action;
}

// The target is also the QObject parent, so the highlight is deleted with it and m_target needs no
// guard.
DropHoverHighlight::DropHoverHighlight(QWidget *target, std::function<void()> repaint)
    : QObject(target)
    , m_target(target)
    , m_repaint(std::move(repaint))
    , m_animation(new QVariantAnimation(this))
{
    m_animation->setDuration(durationMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_level = value.toDouble();
        if (m_repaint)
            m_repaint();
    });
}

void DropHoverHighlight::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    m_animation->stop();
    const double end = hovered ? 1.0 : 0.0;
    if (!m_target->isVisible()) {
        m_level = end;
        if (m_repaint)
            m_repaint();
        return;
    }
    // A reversal starts from the level reached so far: leaving at 0.6 runs from 0.6 down to 0
    // without a jump, over the full duration.
    m_animation->setStartValue(m_level);
    m_animation->setEndValue(end);
    m_animation->start();
}

} // namespace bruneld

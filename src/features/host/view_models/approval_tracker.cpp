#include "features/host/view_models/approval_tracker.h"

#include "domain/single_line_text.h"
#include "domain/utf8_prefix.h"

namespace bruneld {

ApprovalDeviceView approvalDeviceView(const Device &pending, const std::string &address)
{
    const std::string id = singleLineText(pending.id);
    const std::string_view shownId = utf8Prefix(id, kApprovalIdCharacters);
    QString detail = QStringLiteral("ID ") + QString::fromUtf8(shownId.data(), qsizetype(shownId.size()));
    if (shownId.size() < id.size())
        detail += QChar(0x2026);
    if (!address.empty())
        detail += QStringLiteral(" · ") + QString::fromStdString(singleLineText(address));
    return {.name = QString::fromStdString(singleLineText(pending.name)), .detail = detail};
}

ApprovalStep ApprovalTracker::refresh(const std::optional<Device> &pending)
{
    using Kind = ApprovalStep::Kind;
    if (!pending) {
        m_answeredId.reset();
        if (!m_open)
            return {};
        m_open = false;
        return {.kind = Kind::close};
    }
    if (m_answeredId && *m_answeredId == pending->id)
        return {};
    m_answeredId.reset();
    if (!m_open) {
        m_open = true;
        m_shownId = pending->id;
        m_shownName = pending->name;
        return {.kind = Kind::open, .deviceId = m_shownId, .deviceName = m_shownName};
    }
    if (m_shownId == pending->id && m_shownName == pending->name)
        return {};
    m_shownId = pending->id;
    m_shownName = pending->name;
    return {.kind = Kind::update, .deviceId = m_shownId, .deviceName = m_shownName};
}

ApprovalStep ApprovalTracker::click(const std::optional<Device> &pending)
{
    if (!m_open)
        return {};
    if (pending && pending->id == m_shownId) {
        m_open = false;
        m_answeredId = m_shownId;
        return {.kind = ApprovalStep::Kind::answer, .deviceId = m_shownId, .deviceName = m_shownName};
    }
    return refresh(pending);
}

void ApprovalTracker::dialogClosed()
{
    m_open = false;
}

} // namespace bruneld
